/*
 * Drives the journal page of the main window through its own widgets and checks the grid cells,
 * labels, stored records, dialogs, chart and exported files that follow. Before each test, init
 * builds a fresh fixture with one user's files and thirteen empty journal files, then opens the
 * main window on the journal tab. Cleanup removes any entry, edit or chart windows and the main
 * window before it drops the fixture. Bookings are written straight into the month files with
 * addJournalRecords and read back with journalRecords, while queryMonth, click and the menu item
 * buttons act as a user would. Questions are answered through the fixture's scripted messages.
 */
#include "app/main_window.h"
#include "journal/booking_edit_window.h"
#include "journal/journal_chart_window.h"
#include "journal/journal_entry_window.h"
#include "journal/journal_files.h"
#include "journal/journal_page.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/select_menu.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// Builds count bookings in one month, all with the same income and expense. The day is i % 28 + 1,
// so i = 1 gives the 2nd, i = 27 the 28th and i = 28 the 1st. The descriptions are numbered from
// 1, and a count of 0 gives an empty list.
QList<QVariantList> bookings(int count, int month, double income, double expense)
{
    QList<QVariantList> list;
    for (int i = 1; i <= count; ++i)
        list.append(booking(QString("2026年%1月%2日").arg(month).arg(i % 28 + 1), QString("第%1笔").arg(i), income, expense));
    return list;
}

}  // namespace

class JournalPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The journal files are created only after the user files are prepared, and the window is
        // opened only once both exist.
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->prepareUserFiles(1));
        QVERIFY(createJournalFiles(fixture->context));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        // Group button 5 switches to the journal tab. The tab index is checked before the page is
        // looked up, so a wrong switch fails here and not as a null page later.
        menu()->groupButton(5)->click();
        QCOMPARE(window->findChild<QTabWidget *>("高级选择夹1")->currentIndex(), int(MainWindow::JournalTab));
        page = window->findChild<JournalPage *>();
        QVERIFY(page);
    }
    void cleanup()
    {
        // Entry, edit and chart windows are separate top-level widgets, so deleting the main
        // window alone would leave them behind for the next test.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<JournalEntryWindow *>(top) || qobject_cast<BookingEditWindow *>(top)
                || qobject_cast<JournalChartWindow *>(top))
                delete top;
        }
        // window is a QPointer, so data() is null if the window is already gone, and deleting null
        // does nothing.
        delete window.data();
        // Objects queued with deleteLater are destroyed here, while the fixture's context still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void tabResetLoadsTheJournalGrid()
    {
        // Right after the tab is reset, the grid has its provider, colour setting, five columns,
        // the heading row and a fixed size, before any month is queried.
        QCOMPARE(source()->providerName(), QString("通用提供者3"));
        QCOMPARE(grid()->colorSetting(), quint32(0xFF0000));
        QCOMPARE(source()->columnCount(), 5);
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(grid()->size(), QSize(577, 356));
    }

    void monthQueryShowsTheMarchExample()
    {
        // Worked figures: 3000 − 120.5 = 2879.5. The month balance shows only in column 5 of the
        // first booking row and in label 11, and labels 25 and 27 hold the income and expense
        // totals. Every figure ends in "元 ".
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0), booking("2026年3月9日", "电费", 0, 120.5)}));
        queryMonth("三月");
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), (QStringList{"2026年3月5日", "工资", "3000", "0", "2879.5元 "}));
        QCOMPARE(rowTexts(3), (QStringList{"2026年3月9日", "电费", "0", "120.5", ""}));
        QCOMPARE(rowTexts(4), QStringList(5, QString()));
        QCOMPARE(label("标签11"), QString("2879.5元 "));
        QCOMPARE(label("标签25"), QString("3000元 "));
        QCOMPARE(label("标签27"), QString("120.5元 "));
        // The month file must not stay open in the shared database after the query.
        QVERIFY(!context().database.isOpen(journalFilePath(context(), 3)));
    }

    void monthQueryShowsEveryYearOfTheMonthAndSumsDecimalsPlainly()
    {
        // Bookings from 2019 and 2026 both belong to January, and they are sorted so that 2019
        // comes first. 1e6 shows as "1000000" with no exponent. 0.1 + 0.2 must read 0.3, and the
        // balance is 0.3 − 1000000 = −999999.7.
        QVERIFY(addJournalRecords(context(), 1, {booking("2026年1月2日", "a", 0.1, 0), booking("2019年1月3日", "b", 0.2, 1e6)}));
        queryMonth("一月");
        QCOMPARE(source()->cellText(2, 1), QString("2019年1月3日"));
        QCOMPARE(source()->cellText(2, 4), QString("1000000"));
        QCOMPARE(source()->cellText(3, 1), QString("2026年1月2日"));
        QCOMPARE(label("标签25"), QString("0.3元 "));
        QCOMPARE(label("标签11"), QString("-999999.7元 "));
    }

    // Rows run by date whatever order the bookings were entered in; one
    // day's keep theirs, and a day text naming no date comes last.
    void monthRowsRunByDate()
    {
        // Worked figures: income is 3000 + 1 = 3001 and expense is 80 + 20 + 9 = 109, so the
        // balance is 2892. The two bookings on December 2 keep their entry order, 工资 and then 饭.
        QVERIFY(addJournalRecords(context(), 12, {booking("2026年12月14日", "书", 0, 80), booking("2026年12月2日", "工资", 3000, 0),
                                                  booking("十二月某日", "旧帐", 1, 0), booking("2026年12月2日", "饭", 0, 20),
                                                  booking("2025年12月31日", "茶", 0, 9)}));
        queryMonth("十二月");
        QCOMPARE(rowTexts(2), (QStringList{"2025年12月31日", "茶", "0", "9", "2892元 "}));
        QCOMPARE(rowTexts(3), (QStringList{"2026年12月2日", "工资", "3000", "0", ""}));
        QCOMPARE(rowTexts(4), (QStringList{"2026年12月2日", "饭", "0", "20", ""}));
        QCOMPARE(rowTexts(5), (QStringList{"2026年12月14日", "书", "0", "80", ""}));
        QCOMPARE(rowTexts(6), (QStringList{"十二月某日", "旧帐", "1", "0", ""}));
        QCOMPARE(rowTexts(7), QStringList(5, QString()));
    }

    // A booking stored through "记帐" shows at once in its month, in its
    // place by date, with the month's figures; a shown cumulative balance
    // follows too.
    void aStoredBookingShowsAtOnce()
    {
        QVERIFY(addJournalRecords(context(), 12, {booking("2026年12月14日", "书", 0, 80)}));
        // March is shown first so that the page has to switch to December by itself. Clicking 按钮4
        // shows the cumulative balance, so the check of label 9 below proves that it follows the
        // new booking.
        queryMonth("三月");
        click("按钮4");
        menu()->itemButton(5, 0)->click();
        JournalEntryWindow *entry = topLevel<JournalEntryWindow>();
        QVERIFY(entry);
        entry->findChild<QDateEdit *>("收支日期框")->setDate(QDate(2026, 12, 2));
        entry->findChild<QPlainTextEdit *>("摘要编辑框")->setPlainText("工资");
        entry->findChild<QLineEdit *>("收入编辑框")->setText("3000");
        entry->findChild<QPushButton *>("按钮1")->click();
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
        QCOMPARE(page->findChild<QComboBox *>("组合框3")->currentText(), QString("十二月"));
        // Worked figures: 3000 − 80 = 2920. No carry-over exists, so the cumulative balance in
        // label 9 is 2920 too.
        QCOMPARE(rowTexts(2), (QStringList{"2026年12月2日", "工资", "3000", "0", "2920元 "}));
        QCOMPARE(rowTexts(3), (QStringList{"2026年12月14日", "书", "0", "80", ""}));
        QCOMPARE(label("标签25"), QString("3000元 "));
        QCOMPARE(label("标签9"), QString("2920元 "));

        // A refused booking changes nothing.
        entry->findChild<QPlainTextEdit *>("摘要编辑框")->setPlainText("空");
        // With the description 空, the test expects a Stop message, no new row and still two stored
        // records.
        entry->findChild<QPushButton *>("按钮1")->click();
        QCOMPARE(fixture->messages.requests.last().icon, MessageIcon::Stop);
        QCOMPARE(rowTexts(4), QStringList(5, QString()));
        QCOMPARE(journalRecords(context(), 12).size(), 2);
    }

    // A month with fewer bookings leaves nothing of the longer one behind,
    // also beyond row 201.
    void shorterMonthAfterALongerOne_data()
    {
        // The 230-booking row runs past row 201. The 0 case leaves June with no bookings at all.
        QTest::addColumn<int>("longer");
        QTest::addColumn<int>("shorter");
        QTest::newRow("five then two") << 5 << 2;
        QTest::newRow("over two hundred then one") << 230 << 1;
        QTest::newRow("some then none") << 3 << 0;
    }
    void shorterMonthAfterALongerOne()
    {
        QFETCH(int, longer);
        QFETCH(int, shorter);
        // Each May booking gives 10 − 1 = 9, so the May balance is 9 × longer. Row longer + 1 is
        // the last booking row, because row 1 holds the headings.
        QVERIFY(addJournalRecords(context(), 5, bookings(longer, 5, 10, 1)));
        QVERIFY(addJournalRecords(context(), 6, bookings(shorter, 6, 2, 0)));
        queryMonth("五月");
        QVERIFY(!source()->cellText(longer + 1, 2).isEmpty());
        QCOMPARE(label("标签11"), QString("%1元 ").arg(9 * longer));

        queryMonth("六月");
        // June rows up to shorter + 1 must match the bookings helper, where booking i sits on row
        // i + 1 and so gets day (row − 1) % 28 + 1. Every row after that up to longer + 1 must be
        // blank in its first four columns.
        for (int row = 2; row <= longer + 1; ++row) {
            const QStringList expected = row <= shorter + 1
                ? QStringList{QString("2026年6月%1日").arg((row - 1) % 28 + 1), QString("第%1笔").arg(row - 1), "2", "0"}
                : QStringList(4, QString());
            QCOMPARE(rowTexts(row).mid(0, 4), expected);
        }
        // The June balance is 2 × shorter, which is "0元 " when June has no bookings.
        QCOMPARE(source()->cellText(2, 5), QString("%1元 ").arg(2 * shorter));
        // The grid shrinks back after a long month. After 230 rows and then 1, at most 16 rows may
        // remain.
        QVERIFY(source()->rowCount() <= std::max(shorter + 1, 16));
    }

    void monthQueryWithoutBookingsShowsZero_data()
    {
        // The month texts cover a month with no bookings, a text that is none of the twelve month
        // names, and an empty box.
        QTest::addColumn<QString>("monthText");
        QTest::newRow("empty month") << "七月";
        QTest::newRow("none of the twelve") << "13月";
        QTest::newRow("left empty") << "";
    }
    void monthQueryWithoutBookingsShowsZero()
    {
        QFETCH(QString, monthText);
        QVERIFY(addJournalRecords(context(), 8, bookings(3, 8, 1, 0)));
        // August is queried first, so the grid has rows that the second query must clear.
        queryMonth("八月");
        queryMonth(monthText);
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), (QStringList{"", "", "", "", "0元 "}));
        QCOMPARE(rowTexts(3), QStringList(5, QString()));
        for (const char *name : {"标签11", "标签25", "标签27"})
            QCOMPARE(label(name), QString("0元 "));
    }

    void cumulativeQuery_data()
    {
        // Each row gives the carry-over values to store, whether to store bookings, and the
        // cumulative text expected in label 9.
        QTest::addColumn<QList<double>>("carried");
        QTest::addColumn<bool>("withBookings");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing") << QList<double>{} << false << "0元 ";
        QTest::newRow("one carry-over") << QList<double>{500} << false << "500元 ";
        QTest::newRow("bookings without carry-over") << QList<double>{} << true << "2879.5元 ";
        // Worked figures: 3000 − 120.5 = 2879.5, then + 500 − 0.2 = 3379.3. The December 2025
        // booking counts in the cumulative balance even though March is the month on display.
        QTest::newRow("bookings and carry-overs") << QList<double>{500, -0.2} << true << "3379.3元 ";
    }
    void cumulativeQuery()
    {
        QFETCH(QList<double>, carried);
        QFETCH(bool, withBookings);
        QFETCH(QString, shown);
        if (withBookings) {
            QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
            QVERIFY(addJournalRecords(context(), 12, {booking("2025年12月9日", "电费", 0, 120.5)}));
        }
        // Each carry-over value is stored as its own one-field record in the carry-over file.
        for (double value : carried)
            QVERIFY(addJournalRecords(context(), carryOverFile, {{value}}));
        queryMonth("三月");
        const QString monthBalance = label("标签11");
        click("按钮4");
        QCOMPARE(label("标签9"), shown);
        // The cumulative query leaves the month balance label as it was.
        QCOMPARE(label("标签11"), monthBalance);
        QVERIFY(!context().database.isOpen(journalFilePath(context(), carryOverFile)));
    }

    void scaleChoiceReloadsTheGridAtTheChosenScale_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("scale");
        // Box indexes map to scales: 0 gives 150, 4 gives 120 and 9 gives 80.
        QTest::newRow("120") << 4 << 120;
        QTest::newRow("150") << 0 << 150;
        QTest::newRow("80") << 9 << 80;
    }
    void scaleChoiceReloadsTheGridAtTheChosenScale()
    {
        QFETCH(int, index);
        QFETCH(int, scale);
        auto *scaleBox = page->findChild<QComboBox *>("收支组合框");
        QCOMPARE(scaleBox->count(), 10);
        QCOMPARE(scaleBox->currentText(), QString("100"));
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
        queryMonth("三月");
        // The colour is zeroed so that the reload has to restore it, or the check below could not
        // tell whether the reload happened.
        grid()->setColorSetting(0);

        scaleBox->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // the signal is emitted by hand.
        Q_EMIT scaleBox->activated(index);
        QCOMPARE(grid()->scale(), scale);
        QCOMPARE(grid()->colorSetting(), quint32(0xFF0000));
        QCOMPARE(source()->providerName(), QString("通用提供者3"));
        // The grid file replaces the cells: headings stay, bookings go.
        QCOMPARE(rowTexts(1), (QStringList{"日期", "摘要", "收入", "支出", "本月余额"}));
        QCOMPARE(rowTexts(2), QStringList(5, QString()));
    }

    // Both buttons ask first; No leaves every file as it was.
    void carryOverKeepsTheCumulativeBalanceAndClearingDropsIt()
    {
        // Worked figures: 5000 of income in February and 3200 of expense in September carry over
        // as 1800.
        QVERIFY(addJournalRecords(context(), 2, {booking("2026年2月1日", "工资", 5000, 0)}));
        QVERIFY(addJournalRecords(context(), 9, {booking("2026年9月1日", "房租", 0, 3200)}));
        click("按钮2");  // answered No
        QCOMPARE(journalRecords(context(), 2).size(), 1);
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
        fixture->messages.script(MessageAnswer::Yes);
        click("按钮2");
        // A carry-over empties all twelve month files and stores their total as one value.
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{1800.0}}));
        for (int month = 1; month <= 12; ++month)
            QVERIFY(journalRecords(context(), month).isEmpty());
        click("按钮4");
        QCOMPARE(label("标签9"), QString("1800元 "));

        // 按钮3 clears the carry-over file. The cumulative balance then falls to 0.
        click("按钮3");  // answered No
        QCOMPARE(journalRecords(context(), carryOverFile).size(), 1);
        fixture->messages.script(MessageAnswer::Yes);
        click("按钮3");
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
        click("按钮4");
        QCOMPARE(label("标签9"), QString("0元 "));

        // The two buttons were each clicked twice, giving four questions, all with the same
        // caption, Yes/No buttons and question icon. Both carry-over questions have the same text,
        // and the clearing question has a different one.
        QCOMPARE(fixture->messages.requests.size(), 4);
        for (const MessageRequest &question : fixture->messages.requests) {
            QCOMPARE(question.caption, QString("询问"));
            QCOMPARE(question.buttons, MessageButtons::YesNo);
            QCOMPARE(question.icon, MessageIcon::Question);
        }
        QCOMPARE(fixture->messages.requests[0].text, fixture->messages.requests[1].text);
        QVERIFY(fixture->messages.requests[1].text != fixture->messages.requests[2].text);
    }

    void bookkeepingItemOpensTheEntryWindow()
    {
        QCOMPARE(menu()->itemText(5, 0), QString("记帐"));
        menu()->itemButton(5, 0)->click();
        JournalEntryWindow *entry = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<JournalEntryWindow *>(top))
                entry = found;
        }
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        // The entry window must block the whole application, have the main window as its parent
        // and sit centred over it.
        QCOMPARE(entry->windowModality(), Qt::ApplicationModal);
        QCOMPARE(entry->parentWidget(), window.data());
        QVERIFY(centredOver(entry, window));
    }

    void printItemPreviewsTheJournalGrid()
    {
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0)}));
        queryMonth("三月");
        // The fake preview writes its output to this path, so a non-empty file shows that the grid
        // was actually rendered.
        fixture->preview.pdfPath = fixture->program.dir() + "/journal.pdf";
        QCOMPARE(menu()->itemText(5, 1), QString("打印"));
        menu()->itemButton(5, 1)->click();
        QCOMPARE(fixture->preview.titles, QStringList{"我的收支流水帐"});
        QVERIFY(QFileInfo(fixture->preview.pdfPath).size() > 0);
    }

    void aCorrectedBookingMovesEveryFigure()
    {
        // Worked figures: 3000 − 120.5 − 80 = 2799.5 for the month, and the 100 carry-over makes
        // the cumulative balance 2899.5.
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资", 3000, 0), booking("2026年3月9日", "电费", 0, 120.5),
                                                 booking("2026年3月12日", "书", 0, 80)}));
        QVERIFY(addJournalRecords(context(), carryOverFile, {{100.0}}));
        queryMonth("三月");
        click("按钮4");
        QCOMPARE(label("标签9"), QString("2899.5元 "));

        QCOMPARE(menu()->itemText(5, 2), QString("改帐"));
        menu()->itemButton(5, 2)->click();
        BookingEditWindow *editor = topLevel<BookingEditWindow>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(centredOver(editor, window));
        auto *list = editor->findChild<ReportList *>("帐目列表");
        QCOMPARE(list->rowCount(), 3);

        // The electricity bill was 210.5, and fell on the 10th.
        clickRow(list, 1);
        // Row 1 of the list is the electricity bill, as its expense and description show.
        QCOMPARE(editor->findChild<QLineEdit *>("支出编辑框")->text(), QString("120.5"));
        QCOMPARE(editor->findChild<QPlainTextEdit *>("摘要编辑框")->toPlainText(), QString("电费"));
        editor->findChild<QDateEdit *>("改帐日期框")->setDate(QDate(2026, 3, 10));
        // The expense is typed in full-width digits and must be read as 210.5. The new balance is
        // 3000 − 210.5 − 80 = 2709.5, expense is 290.5 and the cumulative balance is 2809.5. The
        // booking moves to the 10th, which is still its third row.
        editor->findChild<QLineEdit *>("支出编辑框")->setText("２１０．５");
        editor->findChild<QPushButton *>("改帐修改按钮")->click();
        QCOMPARE(fixture->messages.texts(), QStringList{"修改成功！"});
        QCOMPARE(rowTexts(3), (QStringList{"2026年3月10日", "电费", "0", "210.5", ""}));
        QCOMPARE(label("标签11"), QString("2709.5元 "));
        QCOMPARE(label("标签27"), QString("290.5元 "));
        QCOMPARE(label("标签9"), QString("2809.5元 "));

        // The book is deleted after 是; 否, the default, keeps it.
        clickRow(list, 2);
        // Row 2 is the 80 book. The first delete meets the unscripted question and the list keeps
        // three rows.
        editor->findChild<QPushButton *>("改帐删除按钮")->click();
        QCOMPARE(fixture->messages.requests.last().buttons, MessageButtons::YesNo);
        QCOMPARE(list->rowCount(), 3);
        fixture->messages.script(MessageAnswer::Yes);
        editor->findChild<QPushButton *>("改帐删除按钮")->click();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(rowTexts(4), QStringList(5, QString()));
        // Without the book, the balance is 3000 − 210.5 = 2789.5, and the cumulative balance is
        // 2789.5 + 100 = 2889.5. The file keeps the corrected electricity bill.
        QCOMPARE(label("标签11"), QString("2789.5元 "));
        QCOMPARE(label("标签9"), QString("2889.5元 "));
        QCOMPARE(journalRecords(context(), 3),
                 (QList<QVariantList>{booking("2026年3月5日", "工资", 3000, 0), booking("2026年3月10日", "电费", 0, 210.5)}));

        // The carry-over then carries the corrected balance.
        editor->activateWindow();
        // The editor must be the active window, or the Escape key would go elsewhere and the
        // editor would stay visible.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        click("按钮2");  // answered 否: nothing carried
        fixture->messages.script(MessageAnswer::Yes);
        click("按钮2");
        // The old 100 carry-over stays as its own record, and only the month total 2789.5 is
        // appended.
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{100.0}, {2789.5}}));
    }

    void correctionAsksForAMonthFirst()
    {
        menu()->itemButton(5, 2)->click();
        // Before any month is queried, correcting shows the prompt and opens no edit window.
        QCOMPARE(fixture->messages.texts(), QStringList{"请先选择月份"});
        QVERIFY(!topLevel<BookingEditWindow>());
    }

    void chartShowsTheYearAndAMonth()
    {
        QVERIFY(addJournalRecords(context(), 1, {booking("2026年1月3日", "工资", 3000, 0), booking("2026年1月3日", "饭", 0, 20)}));
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月9日", "电费", 0, 120.5)}));
        QVERIFY(addJournalRecords(context(), carryOverFile, {{-500.0}}));
        QCOMPARE(menu()->itemText(5, 3), QString("图表"));
        menu()->itemButton(5, 3)->click();
        JournalChartWindow *chartWindow = topLevel<JournalChartWindow>();
        QVERIFY(chartWindow && chartWindow->isVisible());
        QVERIFY(centredOver(chartWindow, window));
        QChart *chart = chartWindow->chartView()->chart();
        // Worked figures: income is 3000 and expense is 20 + 120.5 = 140.5. The cumulative balance
        // is −500 + 3000 − 140.5 = 2359.5.
        QCOMPARE(chart->title(), QString("全年　收入 3000元　支出 140.5元　累积余额 2359.5元"));
        // Bar set 0 holds monthly income and bar set 1 monthly expense, one bar per month.
        QCOMPARE(barValues(chart, 0).mid(0, 4), (QList<double>{3000, 0, 0, 0}));
        QCOMPARE(barValues(chart, 1).mid(0, 4), (QList<double>{20, 0, 120.5, 0}));
        QCOMPARE(lineValues(chart).size(), 12);
        // The line starts from the carry-over. January ends at −500 + 2980 = 2480, February keeps
        // it, March falls to 2359.5, and the months after stay there.
        QCOMPARE(lineValues(chart).mid(0, 3), (QList<double>{2480, 2480, 2359.5}));
        QCOMPARE(lineValues(chart).last(), 2359.5);

        QStringList months;
        for (int month = 1; month <= 12; ++month)
            months.append(QString("%1月").arg(month));
        QVERIFY(drawsWhole(chartWindow->chartView(), months));
        QCOMPARE(chart->legend()->isVisible(), true);
        QStringList legend;
        for (QLegendMarker *marker : chart->legend()->markers())
            legend.append(marker->label());
        QCOMPARE(legend, (QStringList{"收入", "支出", "余额"}));
        auto *bars = qobject_cast<QBarSeries *>(chart->series().at(0));
        auto *line = qobject_cast<QLineSeries *>(chart->series().at(1));
        QVERIFY(bars && line);
        const QSet<QRgb> colours = {bars->barSets().at(0)->color().rgb(), bars->barSets().at(1)->color().rgb(),
                                    line->pen().color().rgb()};
        // The two bar sets and the line must each have a different colour.
        QCOMPARE(colours.size(), 3);

        // Index 1 of the range box shows January day by day: 31 bars, with the 3rd at index 2. The
        // line ends at 3000 − 20 = 2980, without the carry-over.
        chartWindow->findChild<QComboBox *>("图表范围框")->setCurrentIndex(1);
        chart = chartWindow->chartView()->chart();
        QCOMPARE(barValues(chart, 0).size(), 31);
        QCOMPARE(barValues(chart, 0).at(2), 3000.0);
        QCOMPARE(barValues(chart, 1).at(2), 20.0);
        QCOMPARE(lineValues(chart).last(), 2980.0);
        // Too many for the width: the first, every fifth and the last day.
        QVERIFY(drawsWhole(chartWindow->chartView(), {"1", "5", "10", "15", "20", "25", "31"}));

        fixture->preview.pdfPath = fixture->program.dir() + "/chart.pdf";
        chartWindow->findChild<QPushButton *>("图表打印按钮")->click();
        QCOMPARE(fixture->preview.titles, QStringList{"收支图表"});
        QVERIFY(QFileInfo(fixture->preview.pdfPath).size() > 0);

        // The save dialog's answer has no extension, and the chart is saved as a PNG the size of
        // the view.
        fixture->files.answers.enqueue(fixture->program.dir() + "/图表");
        chartWindow->findChild<QPushButton *>("图表保存按钮")->click();
        QImage saved(fixture->program.dir() + "/图表.png", "PNG");
        QCOMPARE(saved.size(), chartWindow->chartView()->size());
        QCOMPARE(fixture->messages.texts(), QStringList{"保存成功！"});
    }

    void monthExportReadsBack()
    {
        // A description with a comma must come back as a single cell.
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月5日", "工资, 三月", 3000, 0), booking("2026年3月9日", "电费", 0, 120.5)}));
        // The month is only typed into the box, not queried. The export goes by the box's text.
        page->findChild<QComboBox *>("组合框3")->setEditText("三月");
        const QString path = fixture->program.dir() + "/三月";
        fixture->files.answers.enqueue(path);
        QCOMPARE(menu()->itemText(5, 4), QString("导出本月"));
        menu()->itemButton(5, 4)->click();
        QCOMPARE(fixture->messages.texts(), QStringList{"导出成功！"});
        // The save dialog is offered a name built from the month, 收支三月.csv. The answered path gets
        // ".csv" added.
        QVERIFY(fixture->files.requests.first().contains("收支三月.csv"));
        QFile file(path + ".csv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(readCsv({path + ".csv"}),
                 (QList<QVariantList>{{QVariantList{"日期", "收入", "支出", "摘要"}, QVariantList{"date 2026-03-05", 3000.0, 0.0, "工资, 三月"},
                                       QVariantList{"date 2026-03-09", 0.0, 120.5, "电费"}}}));
    }

    // The year goes into two files, each one table as a spreadsheet reads
    // it: the bookings by date, and beside them the month totals.
    void yearExportReadsBackAsTwoTables()
    {
        QVERIFY(addJournalRecords(context(), 12, {booking("2026年12月14日", "书", 0, 80), booking("2026年12月2日", "工资", 3000, 0)}));
        // A description starting with "=" comes back with a leading apostrophe, as the read-back
        // below shows.
        QVERIFY(addJournalRecords(context(), 1, {booking("2026年1月3日", "=茶", 0, 9.5)}));
        QVERIFY(addJournalRecords(context(), carryOverFile, {{-500.0}}));
        const QString path = fixture->program.dir() + "/全年.csv";
        fixture->files.answers.enqueue(path);
        QCOMPARE(menu()->itemText(5, 5), QString("导出全年"));
        menu()->itemButton(5, 5)->click();
        QCOMPARE(fixture->messages.texts(), QStringList{"导出成功！\n每月合计在另一个文件“全年-合计.csv”中。"});
        const QList<QVariantList> tables = readCsv({path, fixture->program.dir() + "/全年-合计.csv"});
        QCOMPARE(tables.size(), 2);
        // Bookings from all months come in date order, whatever file and order they were stored
        // in.
        QCOMPARE(tables[0], (QVariantList{QVariantList{"日期", "收入", "支出", "摘要"}, QVariantList{"date 2026-01-03", 0.0, 9.5, "'=茶"},
                                          QVariantList{"date 2026-12-02", 3000.0, 0.0, "工资"},
                                          QVariantList{"date 2026-12-14", 0.0, 80.0, "书"}}));
        const QVariantList totals = tables[1];
        // Fourteen rows: the headings, the carry-over row and one row for each month.
        QCOMPARE(totals.size(), 14);
        QCOMPARE(totals[0], QVariant(QVariantList{"月份", "收入", "支出", "本月余额", "累积余额"}));
        QCOMPARE(totals[1], QVariant(QVariantList{"结转", "", "", "", -500.0}));
        // January: 0 − 9.5 = −9.5, and the cumulative balance is −500 − 9.5 = −509.5.
        QCOMPARE(totals[2], QVariant(QVariantList{1.0, 0.0, 9.5, -9.5, -509.5}));
        // December: 3000 − 80 = 2920. Months 2 to 11 are empty, so the cumulative balance is
        // −509.5 + 2920 = 2410.5.
        QCOMPARE(totals[13], QVariant(QVariantList{12.0, 3000.0, 80.0, 2920.0, 2410.5}));
    }

private:
    template <typename T>
    static T *topLevel()
    {
        // Returns the first visible top-level widget of type T. A window that is hidden is passed
        // over, so it counts as absent.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(top); found && found->isVisible())
                return found;
        }
        return nullptr;
    }
    // The chart, laid out in its view, draws every one of labels as an axis
    // label, and no text of it is cut short ("..." or "…"). Read from the
    // texts the chart's items hold, not from pixels.
    static bool drawsWhole(QChartView *view, const QStringList &labels)
    {
        QStringList drawn;
        // Gathers the text of every visible text item in the scene and succeeds once all the
        // wanted labels are among them.
        const auto collect = [&] {
            drawn.clear();
            for (QGraphicsItem *item : view->scene()->items()) {
                if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                    drawn.append(text->toPlainText());
            }
            return std::all_of(labels.begin(), labels.end(), [&](const QString &label) { return drawn.contains(label); });
        };
        // qWaitFor processes events between tries, so labels laid out later still count. It gives
        // up after five seconds and logs what was drawn.
        if (!QTest::qWaitFor(collect, 5000)) {
            qWarning() << "drawn:" << drawn;
            return false;
        }
        // Even when every label is present, any drawn text that is cut short fails the check.
        for (const QString &text : std::as_const(drawn)) {
            if (text.contains(QChar(0x2026)) || text.contains("...")) {
                qWarning() << "cut short:" << text;
                return false;
            }
        }
        return true;
    }
    static QList<double> barValues(QChart *chart, int set)
    {
        QList<double> values;
        // Collects the values of the given set from each bar series in the chart. The set index
        // must exist in every such series.
        for (QAbstractSeries *series : chart->series()) {
            if (auto *bars = qobject_cast<QBarSeries *>(series)) {
                for (int index = 0; index < bars->barSets().at(set)->count(); ++index)
                    values.append(bars->barSets().at(set)->at(index));
            }
        }
        return values;
    }
    static QList<double> lineValues(QChart *chart)
    {
        QList<double> values;
        // Collects the y values of all points in each line series of the chart.
        for (QAbstractSeries *series : chart->series()) {
            if (auto *line = qobject_cast<QLineSeries *>(series)) {
                for (const QPointF &point : line->points())
                    values.append(point.y());
            }
        }
        return values;
    }

    // The tables of the CSV files as Python's csv module reads them (see
    // read_csv.py): per file its rows, per row its cells.
    static QList<QVariantList> readCsv(const QStringList &paths)
    {
        QProcess python;
        // Runs python3 on the reading script with every path as an argument and waits up to 30
        // seconds.
        python.start("python3", QStringList{QM_TEST_SOURCE_DIR "/journal/read_csv.py"} + paths);
        // If the script fails to run or exits with an error, the result is an empty list, so the
        // caller's comparison fails.
        if (!python.waitForFinished(30000) || python.exitCode() != 0) {
            qWarning() << "read_csv.py did not run:" << python.errorString() << python.readAllStandardError();
            return {};
        }
        QList<QVariantList> tables;
        // The script prints one JSON array with one table per file, and each table is converted to
        // nested variant lists.
        for (const QJsonValue &table : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            tables.append(table.toArray().toVariantList());
        return tables;
    }

    AppContext &context() { return fixture->context; }
    // The menu and the widgets below are looked up by object name at each call, so they always
    // come from the window that is open now.
    SelectMenu *menu() const { return window->findChild<SelectMenu *>("选择菜单"); }
    Grid *grid() const { return page->journalGrid(); }
    GridDataSource *source() const { return page->journalSource(); }
    QString label(const char *name) const { return page->findChild<QLabel *>(QString::fromUtf8(name))->text(); }
    void click(const char *name) { QTest::mouseClick(page->findChild<QPushButton *>(QString::fromUtf8(name)), Qt::LeftButton); }
    void queryMonth(const QString &monthText)
    {
        // Puts the text into the month box and clicks the query button. The text need not be one
        // of the twelve month names.
        page->findChild<QComboBox *>("组合框3")->setEditText(monthText);
        click("按钮5");
    }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        // Cells are 1-based, and row 1 holds the headings.
        for (int column = 1; column <= 5; ++column)
            texts.append(source()->cellText(row, column));
        return texts;
    }

    // Made again in init for each test and reset last in cleanup.
    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
    // Owned by the window and found again in each init.
    JournalPage *page = nullptr;
};

// QTEST_MAIN creates the application object the widgets need. The moc include supplies the
// meta-object code for the Q_OBJECT class in this file.
QTEST_MAIN(JournalPageTest)
#include "journal_page_test.moc"
