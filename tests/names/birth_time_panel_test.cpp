/*
 * Tests a birth-time panel hosted in a plain window. Each test gets a fresh fixture with its clock
 * fixed at 2024-04-18 08:30, a 664x460 window and a panel built from the fixture's context. Tests
 * drive the panel only through child controls found by object name: they type into line edits, set
 * the date box, and click or press keys on its popup calendar. They then check the panel's values,
 * the pillar text, the moving-line label and the trigrams drawn on two canvases, which trigramOf
 * reads back by sampling fixed pixels against the theme's paper colour.
 */
#include "names/birth_time_panel.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/lunar_date_box.h"
#include "platform/widgets/theme.h"
#include "support/controls.h"
#include "support/fake_services.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace qm;
using namespace qm::test;

class BirthTimePanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        // The clock is fixed before the panel is built, so setUpShowsTodayAtMidnight can expect
        // 2024-04-18.
        fixture->clock.time = QDateTime(QDate(2024, 4, 18), QTime(8, 30));
        window = new QWidget;
        window->resize(664, 460);
        panel = new BirthTimePanel(fixture->context, window.data());
        window->show();
    }
    void cleanup()
    {
        // The window goes first and takes its child panel with it, so the panel never outlives the
        // fixture whose context it was given.
        delete window.data();
        fixture.reset();
    }

    void controlsStandAtTheirWindowPositions()
    {
        QCOMPARE(panel->geometry(), BirthTimePanel::placeInNameWindow());
        const QList<QPair<const char *, QRect>> places = {
            {"标签4", {230, 11, 53, 20}},          {"农历日期框1", {286, 11, 83, 20}}, {"公历时编辑框", {368, 10, 19, 20}},
            {"公历分", {405, 11, 19, 20}},          {"公历秒", {440, 10, 19, 20}},      {"立春编辑框3", {481, 10, 122, 20}},
            {"画板1", {605, 6, 24, 18}},            {"画板2", {605, 21, 24, 18}},      {"透明标签3", {634, 8, 17, 24}},
        };
        // Each control's origin is mapped into window coordinates, so the expected rectangles hold
        // however the controls are nested inside the panel.
        for (const auto &[name, place] : places) {
            const QWidget *widget = control<QWidget>(window.data(), name);
            QCOMPARE(QRect(widget->mapTo(window.data(), QPoint(0, 0)), widget->size()), place);
        }
        QCOMPARE(control<QLabel>(window.data(), "标签4")->text(), QStringLiteral("出生日期:"));
    }

    void setUpShowsTodayAtMidnight()
    {
        QCOMPARE(dateBox()->date(), QDate(2024, 4, 18));
        QCOMPARE(panel->values().birthMoment, QDateTime(QDate(2024, 4, 18), QTime(0, 0)));
        QCOMPARE(text("立春编辑框3"), QStringLiteral("甲辰 戊辰 壬子 庚子"));
    }

    // The longest date of a year shows whole in the narrow box; a click opens
    // the calendar, Escape leaves the date unchanged, a day chosen from the
// keyboard sets it.
    void dateShowsWholeAndIsChosenFromTheCalendar()
    {
        LunarDateBox *box = dateBox();
        box->setDate(QDate(2026, 12, 28));
        const QString shown = box->text();
        QCOMPARE(shown, QStringLiteral("2026年12月28日"));
        const QLineEdit *edit = box->findChild<QLineEdit *>();
        // The date must fit inside the edit's content area with 4 pixels to spare, not merely fit.
        QVERIFY(edit->fontMetrics().horizontalAdvance(shown) <= edit->contentsRect().width() - 4);

        // The calendar may appear after the click returns, so visibility is polled with
        // QTRY_VERIFY.
        QTest::mouseClick(box->childAt(10, 10), Qt::LeftButton, {}, QPoint(8, 8));
        QCalendarWidget *calendar = box->lunarCalendar();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 28));
        // The popup must open below the box: its top is at or under the box's bottom edge in
        // global coordinates.
        QVERIFY(calendar->geometry().top() >= box->mapToGlobal(QPoint(0, box->height())).y());
        QTest::keyClick(calendar, Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(box->date(), QDate(2026, 12, 28));

        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(calendar->isVisible());
        // After Alt+Down the calendar's focus widget is the day grid, so Right moves the selection
        // from the 28th to the 29th and Return accepts it.
        QWidget *days = calendar->focusWidget();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(box->date(), QDate(2026, 12, 29));
        QCOMPARE(panel->values().birthMoment.date(), QDate(2026, 12, 29));
        QVERIFY(box->toolTip().startsWith(QStringLiteral("农历")));
    }

    // Year number 5 (甲辰), third month, tenth day, hour 辰.
    void castsTheWorkedExample()
    {
        setText("公历时编辑框", "8");
        const BirthTimeValues &values = panel->values();
        QCOMPARE(dateBox()->lunarMonth(), 3);
        QCOMPARE(dateBox()->lunarDay(), 10);
        QCOMPARE(values.yearNumber, 5);
        QCOMPARE(values.upperSum, 18);
        QCOMPARE(values.hourBranch, QStringLiteral("辰"));
        QCOMPARE(values.lowerSum, 23);
        QCOMPARE(text("立春编辑框3"), QStringLiteral("甲辰 戊辰 壬子 甲辰"));
        QCOMPARE(text("透明标签3"), QStringLiteral("5动"));
        QCOMPARE(trigramOn("画板1"), 2);
        QCOMPARE(trigramOn("画板2"), 7);
    }

    void everyDoubleHourHasItsNumber()
    {
        const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
        for (int hour = 0; hour < 24; ++hour) {
            setText("公历时编辑框", QByteArray::number(hour));
            // Hour 23 wraps to number 1; otherwise (hour + 1) / 2 + 1, e.g. 0 gives 1, 1 and 2
            // give 2, 8 gives 5, and 22 gives 12.
            const int expected = hour == 23 ? 1 : (hour + 1) / 2 + 1;
            QCOMPARE(panel->values().doubleHourNumber, expected);
            QCOMPARE(panel->values().hourBranch, branches.mid(expected - 1, 1));
            // 18 is the upperSum that castsTheWorkedExample checks for the fixed date, so each
            // lowerSum is that plus the hour's number.
            QCOMPARE(panel->values().lowerSum, 18 + expected);
        }
    }

    // 2020-01-25 is 正月初一 of 庚子 (year number 1) though its pillars still
    // read 己亥 until 立春; 15:00 is 申 (9).
    void sumsOf12And16_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("lowerSum");
        QTest::addColumn<QString>("movingLine");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("lower");
        QTest::newRow("12") << QDate(2020, 1, 25) << 12 << "6动" << 3 << 4;
        QTest::newRow("16") << QDate(2020, 1, 29) << 16 << "4动" << 7 << 8;
    }
    void sumsOf12And16()
    {
        QFETCH(QDate, date);
        QFETCH(int, lowerSum);
        QFETCH(QString, movingLine);
        QFETCH(int, upper);
        QFETCH(int, lower);
        // The hour is typed first so that setting the date recomputes with 15:00.
        setText("公历时编辑框", "15");
        dateBox()->setDate(date);
        QCOMPARE(panel->values().yearNumber, 1);
        QCOMPARE(panel->values().lowerSum, lowerSum);
        QCOMPARE(text("透明标签3"), movingLine);
        QCOMPARE(trigramOn("画板1"), upper);
        QCOMPARE(trigramOn("画板2"), lower);
        QVERIFY(text("立春编辑框3").startsWith(QStringLiteral("己亥 丁丑")));
    }

    void minuteAndSecondWaitForTheHourOrDate()
    {
        setText("公历时编辑框", "22");
        // A copy, not a reference, so later edits cannot change the snapshot being compared.
        const BirthTimeValues before = panel->values();
        setText("公历分", "45");
        setText("公历秒", "30");
        QCOMPARE(panel->values().birthMoment, before.birthMoment);
        QCOMPARE(text("透明标签3"), QString::number(before.movingLine) + QStringLiteral("动"));
        // Changing the date is what folds the typed minute and second into the birth moment:
        // 22:45:30.
        dateBox()->setDate(QDate(2024, 4, 19));
        QCOMPARE(panel->values().birthMoment, QDateTime(QDate(2024, 4, 19), QTime(22, 45, 30)));
    }

    // 23:00 belongs to the next day's 子 hour: its stem follows the next day,
    // while the day pillar stays.
    void lateEveningIsTheNextDaysRatHour()
    {
        setText("公历时编辑框", "23");
        QCOMPARE(text("立春编辑框3"), QStringLiteral("甲辰 戊辰 壬子 壬子"));
        QCOMPARE(panel->values().doubleHourNumber, 1);
    }

    void drawsEveryTrigramAsDesigned()
    {
        Canvas canvas;
        canvas.setSurfaceSize(QSize(24, 18));
        // 0 and 9 lie outside 1 to 8 and must leave the reused canvas blank, which also checks
        // that each draw replaces the previous trigram.
        for (int number = 0; number <= 9; ++number) {
            BirthTimePanel::drawTrigram(canvas, number);
            QCOMPARE(trigramOf(canvas), number >= 1 && number <= 8 ? number : 0);
        }
    }

private:
    LunarDateBox *dateBox() const { return control<LunarDateBox>(window.data(), "农历日期框1"); }
    QString text(const char *name) const
    {
        // Not every name is a line edit (透明标签3 is read as a label), so an edit is tried first and
        // a label is the fallback.
        if (auto *edit = window->findChild<QLineEdit *>(QString::fromUtf8(name)))
            return edit->text();
        return control<QLabel>(window.data(), name)->text();
    }
    void setText(const char *name, const QByteArray &value)
    {
        QLineEdit *edit = control<QLineEdit>(window.data(), name);
        // Clearing and then typing key by key sends the value through the edit's own key handling,
        // as a user's input would be.
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(value));
    }
    int trigramOn(const char *name) const { return trigramOf(*control<Canvas>(window.data(), name)); }

    // The trigram number drawn on a canvas, 0 when it is blank or not a trigram.
    static int trigramOf(const Canvas &canvas)
    {
        const QImage image = canvas.surface().toImage();
        auto inked = [&](int x, int y) { return QColor(image.pixel(x, y)) != theme::paper(); };
        // Each broken line, with paper at its middle pixel x=15, adds 1 << line. For example,
        // broken rows 3 and 11 give 1 + 1 + 4 = 6.
        int number = 1;
        int blank = 0;
        const int rows[] = {3, 7, 11};
        for (int line = 0; line < 3; ++line) {
            const int y = rows[line];
            // A row with paper at both sample ends counts as no line at all.
            if (!inked(9, y) && !inked(20, y)) {
                ++blank;
                continue;
            }
            // Ink at only some of the sample points is neither a whole nor a broken line, so -1 is
            // returned.
            if (!inked(9, y) || !inked(20, y) || !inked(5, y) || !inked(13, y) || !inked(17, y))
                return -1;
            if (!inked(15, y))
                number += 1 << line;
        }
        // Outside the three line rows the middle column must be paper, so a stray mark yields -1.
        for (int y = 0; y < 18; ++y) {
            if (y != 3 && y != 7 && y != 11 && inked(15, y))
                return -1;
        }
        // A canvas with all three rows blank gives 0 and one with all three drawn gives the
        // number; any mix gives -1.
        return blank == 3 ? 0 : blank == 0 ? number : -1;
    }

    std::unique_ptr<ShellFixture> fixture;
    // QPointer becomes null if the window is destroyed, so cleanup's delete of data() is harmless
    // in that case.
    QPointer<QWidget> window;
    // Owned by the window as its child and deleted with it.
    BirthTimePanel *panel = nullptr;
};

QTEST_MAIN(BirthTimePanelTest)
#include "birth_time_panel_test.moc"
