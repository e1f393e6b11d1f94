/*
 * Drives the calendar window opened from the main window's side menu, with the fixture's clock set
 * to 2024-02-10 09:00 so that today is fixed. Each test gets a new fixture, main window and
 * calendar window from init. Cleanup deletes the main window and runs deferred deletions before
 * the fixture is reset. The tests reach the month grid through its cells, cellRect, title, date
 * and description, and reach its header buttons by object name and through keyboard input. They
 * check the lunar names, solar terms, today's mark and the limits of the supported years.
 */
#include "platform/widgets/lunar_month_calendar.h"
#include "platform/widgets/select_menu.h"
#include "platform/widgets/theme.h"
#include "app/main_window.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

class CalendarWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->prepareUserFiles(1));
        // Fixes today: the grid opens on this day and 今天 returns to it, which the later tests
        // expect.
        fixture->clock.time = QDateTime(QDate(2024, 2, 10), QTime(9, 0));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        // Row 6, item 1 of the side menu opens the calendar window, which is then looked up by
        // object name among the main window's children.
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->itemButton(6, 1), Qt::LeftButton);
        calendarWindow = window->findChild<QWidget *>(QStringLiteral("日历窗口"));
        QVERIFY(calendarWindow);
        calendar = control<LunarMonthCalendar>(calendarWindow, "农历月历1");
    }
    void cleanup()
    {
        delete window.data();
        // Deletions queued with deleteLater run here, while the fixture still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void opensFromTheSideMenuOnToday()
    {
        QVERIFY(calendarWindow->isVisible());
        QCOMPARE(calendarWindow->windowTitle(), QStringLiteral("日历"));
        QCOMPARE(calendarWindow->windowModality(), Qt::ApplicationModal);
        QVERIFY(centredOver(calendarWindow, window));
        QTabWidget *tabs = control<QTabWidget>(calendarWindow, "高级选择夹1");
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QStringLiteral("公历农历对照表"));
        QCOMPARE(calendar->size(), QSize(365, 262));
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->date(), QDate(2024, 2, 10));
        QCOMPARE(calendar->title(), QStringLiteral("2024年2月  甲辰年"));
        calendarWindow->close();
        // Closing must destroy the window, not only hide it: once deferred deletions have run, the
        // QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!calendarWindow);
    }

    // The window opens with the focus on the day grid, so that the arrows
    // move the day at once; Tab then runs through the tab, the header's
    // buttons (Enter presses them) and back to the grid; the birthday
    // export beside the tab comes right after it.
    void keyboardReachesTheGridAndItsButtons()
    {
        calendarWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(calendarWindow));
        QCOMPARE(QApplication::focusWidget(), calendar);
        QTest::keyClick(calendar, Qt::Key_Right);
        QCOMPARE(calendar->date(), QDate(2024, 2, 11));
        QStringList reached;
        // Eight presses go once round the focus chain, from the grid back to the grid.
        for (int press = 0; press < 8; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(reached, (QStringList{"qt_tabwidget_tabbar", "导出生日日历按钮", "上一年", "上一月", "下一月", "下一年", "今天", "农历月历1"}));
        // Shift+Tab walks the same chain backwards: grid, 今天, 下一年, 下一月.
        QTest::keyClick(calendar, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("今天"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("下一月"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(calendar->title().startsWith("2024年3月"), qPrintable(calendar->title()));
    }

    // Without a window manager there is no close control: Escape closes it.
    void escapeCloses()
    {
        QVERIFY(closesOnEscape(calendarWindow));
        QVERIFY(!calendarWindow);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // February 2024: starts on a Thursday; 立春 on the 4th, the Spring
    // Festival on the 10th.
    void monthShowsLunarNamesAndTerms()
    {
        const auto &cells = calendar->cells();
        // February 2024 starts on a Thursday, so the 42-cell grid begins on the Sunday before, 28
        // January, and ends 41 days later on 9 March. A date's index is its distance from 28
        // January, so 4 February is cell 7.
        QCOMPARE(cells[0].date, QDate(2024, 1, 28));
        QCOMPARE(cells[41].date, QDate(2024, 3, 9));
        auto cellOf = [&](const QDate &date) { return cells[QDate(2024, 1, 28).daysTo(date)]; };
        QCOMPARE(cellOf(QDate(2024, 2, 4)).caption.text, QStringLiteral("立春"));
        QVERIFY(cellOf(QDate(2024, 2, 4)).caption.isTerm);
        QCOMPARE(cellOf(QDate(2024, 2, 9)).caption.text, QStringLiteral("三十"));
        QCOMPARE(cellOf(QDate(2024, 2, 10)).caption.text, QStringLiteral("正月"));
        QVERIFY(cellOf(QDate(2024, 2, 10)).caption.isMonthStart);
        QCOMPARE(cellOf(QDate(2024, 2, 11)).caption.text, QStringLiteral("初二"));
        QCOMPARE(cellOf(QDate(2024, 2, 19)).caption.text, QStringLiteral("雨水"));
        QCOMPARE(cellOf(QDate(2024, 2, 20)).caption.text, QStringLiteral("十一"));
    }

    // A month's first day keeps its name beside the solar term falling on it.
    void monthStartWithATermShowsBoth()
    {
        calendar->setDate(QDate(2025, 8, 23));
        const auto &cells = calendar->cells();
        // The August 2025 grid starts on a different Sunday, so indices are counted from the first
        // cell's own date.
        const auto cellOf = [&](const QDate &date) { return cells[cells[0].date.daysTo(date)]; };
        const auto both = cellOf(QDate(2025, 8, 23)).caption;
        QCOMPARE(both.text, QStringLiteral("七月 处暑"));
        QVERIFY(both.isTerm && both.isMonthStart);
        QCOMPARE(cellOf(QDate(2025, 8, 7)).caption.text, QStringLiteral("立秋"));
        QCOMPARE(cellOf(QDate(2025, 8, 24)).caption.text, QStringLiteral("初二"));
    }

    void browsesByMonthAndYear()
    {
        click("下一月");
        QCOMPARE(calendar->title(), QStringLiteral("2024年3月  甲辰年"));
        // Moving by month keeps the day of the month: 10 February becomes 10 March.
        QCOMPARE(calendar->date(), QDate(2024, 3, 10));
        click("下一年");
        QCOMPARE(calendar->date(), QDate(2025, 3, 10));
        click("上一年");
        click("上一年");
        QCOMPARE(calendar->date(), QDate(2023, 3, 10));
        QTest::keyClick(calendar, Qt::Key_PageDown);
        QCOMPARE(calendar->date(), QDate(2023, 4, 10));
        // March 2023 holds the leap second month's first day.
        click("上一月");
        // The March 2023 grid starts on Sunday 26 February, so 22 March is cell 24.
        QCOMPARE(calendar->cells()[QDate(2023, 2, 26).daysTo(QDate(2023, 3, 22))].caption.text, QStringLiteral("闰二月"));
        click("今天");
        QCOMPARE(calendar->date(), QDate(2024, 2, 10));
    }

    void clickingADayDescribesIt()
    {
        const int index = QDate(2024, 1, 28).daysTo(QDate(2024, 2, 4));
        // Cell 7 is 4 February; clicking it selects that day and fills the description.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(index).center());
        QCOMPARE(calendar->date(), QDate(2024, 2, 4));
        QCOMPARE(calendar->description(), QStringLiteral("2024年2月4日 星期日  农历癸卯年腊月廿五  立春 16:27"));
        // A day of the next month shown in the grid moves to that month.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(41).center());
        QCOMPARE(calendar->date(), QDate(2024, 3, 9));
        QCOMPARE(calendar->title(), QStringLiteral("2024年3月  甲辰年"));
    }

    // Today's cell has a seal-coloured outline; other days have none.
    void todayIsMarked()
    {
        const QImage painted = calendar->grab().toImage();
        auto outlined = [&](const QDate &date) {
            const QRect cell = calendar->cellRect(QDate(2024, 1, 28).daysTo(date));
            // Samples the pixel at the cell's horizontal centre, one row below its top edge, where
            // an outline in the seal colour would show.
            return QColor(painted.pixel(cell.center().x(), cell.top() + 1)) == theme::seal();
        };
        QVERIFY(outlined(QDate(2024, 2, 10)));
        // 13 February, a Tuesday, and 17 February, a Saturday, must not carry the outline.
        QVERIFY(!outlined(QDate(2024, 2, 13)));
        QVERIFY(!outlined(QDate(2024, 2, 17)));
    }

    void staysWithinTheSupportedYears()
    {
        calendar->setDate(QDate(1900, 1, 15));
        QVERIFY(!control<QToolButton>(calendar, "上一月")->isEnabled());
        QVERIFY(!control<QToolButton>(calendar, "上一年")->isEnabled());
        // With the earliest month shown, PageUp leaves the date alone, just as the disabled
        // buttons do.
        QTest::keyClick(calendar, Qt::Key_PageUp);
        QCOMPARE(calendar->date(), QDate(1900, 1, 15));
        calendar->setDate(QDate(2150, 6, 1));
        // A date past the table is clamped to its last day, 31 December 2100.
        QCOMPARE(calendar->date(), QDate(2100, 12, 31));
        QVERIFY(!control<QToolButton>(calendar, "下一月")->isEnabled());
        QCOMPARE(calendar->cells()[41].caption.text, QString());  // 2101 lies outside the table
    }

private:
    // Clicks a header button of the calendar, found by its object name.
    void click(const char *button) { QTest::mouseClick(control<QToolButton>(calendar, button), Qt::LeftButton); }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    QPointer<QWidget> calendarWindow;
    // A child of the calendar window, so it is destroyed with that window; check calendarWindow
    // before using it.
    LunarMonthCalendar *calendar = nullptr;
};

QTEST_MAIN(CalendarWindowTest)
#include "calendar_window_test.moc"
