/*
 * Drives the whole application through a login to check the birthday reminder. Each test starts
 * from a fresh ShellFixture. Its contact files hold four contacts with differently written
 * birthdays, and its clock reads 9:00 on 5 March 2026. login() opens a MainWindow on the fixture's
 * context. The helpers find the reminder by object name, count it only while it is visible, and
 * click menu items and check boxes as a user would. The tests cover the reminder's contents and
 * placement, its absence when no birthday is near, an on/off switch kept as a file in the data
 * directory, and birthday notes in the calendar.
 */
#include "app/main_window.h"
#include "platform/widgets/lunar_month_calendar.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/select_menu.h"
#include "support/contact_files.h"
#include "support/controls.h"

#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace qm;
using namespace qm::test;

namespace {

// Builds a contact whose born field holds the text exactly as given, so tests can feed readable
// and unreadable birthday texts alike.
Contact bornOn(const QString &name, const QString &born)
{
    Contact contact = contactNamed(name);
    contact.born = born;
    return contact;
}

}  // namespace

class BirthdayReminderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        // Four ways of writing a birthday: a full solar date, a lunar date, a solar month and day
        // without a year, and free text that cannot be read; only the last is reported at login.
        QVERIFY(prepareContactFiles(*fixture, {bornOn(QStringLiteral("甲"), QStringLiteral("1990-03-05")),
                                               bornOn(QStringLiteral("乙"), QStringLiteral("农历正月十九")),
                                               bornOn(QStringLiteral("丙"), QStringLiteral("3月20日")),
                                               bornOn(QStringLiteral("丁"), QStringLiteral("小时候"))}));
        // The clock is set before any login. With today 5 March 2026, 甲 is due today and 乙's 正月十九
        // falls on 7 March, while 丙's 20 March is fifteen days off, outside the seven-day window.
        fixture->clock.time = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
    }
    void cleanup()
    {
        // The window is deleted before the fixture it was opened on; QPointer gives null if it is
        // already gone, and deleting null does nothing. Flushing deferred deletions lets pending
        // widget deletions finish before the fixture is reset.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void loginShowsTheBirthdaysOfTheNextSevenDays()
    {
        login();
        // 丁's text is named once, before the list of those that were read.
        QCOMPARE(fixture->messages.texts(),
                 QStringList{"无法识别的生日：丁“小时候”\n以上生日不会提醒。请把出生年月写成“1990-05-03”“5月3日”或“农历三月初八”这样的形式。"});
        QWidget *reminder = reminderWindow();
        QVERIFY(reminder);
        QVERIFY(reminder->isVisible());
        QCOMPARE(reminder->windowTitle(), QStringLiteral("生日提醒"));
        // Centred on the main window, allowing two pixels of rounding over both axes together.
        QVERIFY((reminder->geometry().center() - window->geometry().center()).manhattanLength() <= 2);
        QCOMPARE(control<QLabel>(reminder, "生日提醒标题")->text(), QStringLiteral("生日提醒：七天之内有 2 位好友过生日。"));
        ReportList *list = control<ReportList>(reminder, "生日列表");
        QCOMPARE(list->rowCount(), 2);
        // Columns are name, solar date, lunar date, days left and age; 36 is 2026 − 1990, and 乙's
        // age is empty because its text gives no year.
        QCOMPARE(rowTexts(list, 0), (QStringList{"甲", "3月5日", "正月十七", "今天", "36 岁"}));
        QCOMPARE(rowTexts(list, 1), (QStringList{"乙", "3月7日", "正月十九", "2 天后", ""}));
        // The contact file stays as the login test left it.
        QCOMPARE(fixture->context.database.currentPath(), fixture->context.dataPath(QStringLiteral("friend")));
        QCOMPARE(fixture->context.database.recordNumber(), 1);
    }

    void noWindowWhenNoBirthdayIsNear()
    {
        // On 1 June none of 3月5日, 3月20日 or 乙's lunar date lies within seven days, so login opens
        // no reminder.
        fixture->clock.time = QDateTime(QDate(2026, 6, 1), QTime(9, 0));
        login();
        QVERIFY(!reminderWindow());
    }

    void turnedOffItStaysOffUntilTurnedOnAgain()
    {
        login();
        // In a fresh fixture the switch starts checked.
        QCheckBox *reminderSwitch = control<QCheckBox>(reminderWindow(), "生日提醒开关");
        QVERIFY(reminderSwitch->isChecked());
        clickBox(reminderSwitch);
        // Turning the switch off is recorded at once as the birthday_reminder_off file, before the
        // window closes.
        QVERIFY(QFile::exists(fixture->context.dataPath(QStringLiteral("birthday_reminder_off"))));
        closeReminder();
        // Deleting the main window ends the session so the next login starts from scratch; the
        // QPointer then reads null.
        delete window.data();

        // The earlier notice about 丁 is cleared so the next check sees only what this login
        // produced.
        fixture->messages.requests.clear();
        login();
        QVERIFY(!reminderWindow());
        QCOMPARE(fixture->messages.texts(), QStringList());  // nothing at login while the reminder is off
        clickMenu(6, 6);  // "生日提醒" opens it whatever the setting
        QWidget *reminder = reminderWindow();
        QVERIFY(reminder);
        QCOMPARE(control<ReportList>(reminder, "生日列表")->rowCount(), 2);
        reminderSwitch = control<QCheckBox>(reminder, "生日提醒开关");
        QVERIFY(!reminderSwitch->isChecked());
        // Checking it again removes the marker file, so the third login opens the reminder once
        // more.
        clickBox(reminderSwitch);
        QVERIFY(!QFile::exists(fixture->context.dataPath(QStringLiteral("birthday_reminder_off"))));
        closeReminder();
        delete window.data();

        login();
        QVERIFY(reminderWindow());
    }

    void theCalendarMarksBirthdaysWithTheNamesAsToolTips()
    {
        login();
        closeReminder();
        clickMenu(6, 1);
        QWidget *calendarWindow = window->findChild<QWidget *>(QStringLiteral("日历窗口"));
        QVERIFY(calendarWindow);
        auto *calendar = control<LunarMonthCalendar>(calendarWindow, "农历月历1");
        QHash<QDate, QString> notes;
        // Index of the 5 March cell, needed to aim the tool-tip event at it.
        int fifth = -1;
        for (int i = 0; i < 42; ++i) {
            const auto &cell = calendar->cells()[size_t(i)];
            if (!cell.note.isEmpty())
                notes.insert(cell.date, cell.note);
            if (cell.date == QDate(2026, 3, 5))
                fifth = i;
        }
        // 丙's 20 March is marked too, though it lies outside the reminder's seven days; 丁's
        // unreadable text gives no mark.
        QCOMPARE(notes, (QHash<QDate, QString>{{QDate(2026, 3, 5), QStringLiteral("生日：甲")},
                                               {QDate(2026, 3, 7), QStringLiteral("生日：乙")},
                                               {QDate(2026, 3, 20), QStringLiteral("生日：丙")}}));
        const QPoint at = calendar->cellRect(fifth).center();
        // Sending a ToolTip help event at the cell's centre makes the calendar show that cell's
        // note as its tool tip.
        QHelpEvent toolTip(QEvent::ToolTip, at, calendar->mapToGlobal(at));
        QCoreApplication::sendEvent(calendar, &toolTip);
        QCOMPARE(QToolTip::text(), QStringLiteral("生日：甲"));
        calendarWindow->close();
    }

private:
    void login()
    {
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
    }
    // Returns null both when the reminder was never created and when it exists but is hidden, so a
    // closed reminder not yet deleted counts as absent.
    QWidget *reminderWindow() const
    {
        QWidget *reminder = window->findChild<QWidget *>(QStringLiteral("生日提醒窗口"));
        return reminder && reminder->isVisible() ? reminder : nullptr;
    }
    void closeReminder()
    {
        // Callers need a visible reminder here. Posted deletions are flushed so the closed
        // reminder is destroyed before the next lookup.
        reminderWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void clickMenu(int group, int item)
    {
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(group, item), Qt::LeftButton);
    }
    static void clickBox(QCheckBox *box)  // on its indicator
    {
        // Clicking at x = 6, half way down, hits the indicator so the state toggles.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    static QStringList rowTexts(const ReportList *list, int row)
    {
        QStringList texts;
        // The reminder list has five columns, compared row by row as whole lists.
        for (int column = 0; column < 5; ++column)
            texts.append(list->cellText(row, column));
        return texts;
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
};

QTEST_MAIN(BirthdayReminderTest)
#include "birthday_reminder_test.moc"
