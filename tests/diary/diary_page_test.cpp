/*
 * Drives the diary page of the main window through its widgets, found by object name. Each test
 * checks the list rows, the display box, and the message requests and printer events recorded by
 * the fixture. Every test starts from a fresh fixture and main window with an empty diary file,
 * and the page is opened by clicking group button 4 of the select menu. A test then rewrites the
 * diary file before acting, so the page shows whatever the file holds at the moment of the click.
 * Rows are compared as title, day and the entry's 1-based place in the file.
 */
#include "app/main_window.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/select_menu.h"
#include "support/controls.h"
#include "support/diary_file.h"
#include "texttools/print_format.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// Builds an entry with number 0. The expected rows show the page numbering entries by their place
// in the written file, not by this field.
DiaryEntry entry(const QString &title, const QString &text, const QString &day)
{
    return {0, title, text, day};
}

// Builds the expected display text for a chosen entry: a date line, a title line, one empty line,
// then the body. For example, shown("2026年3月5日", "郊游", "天气很好。") puts those two header lines and a
// blank line before 天气很好。.
QString shown(const QString &day, const QString &title, const QString &text)
{
    return QStringLiteral("日期：") + day + QStringLiteral("\n标题：") + title + QStringLiteral("\n\n") + text;
}

}  // namespace

class DiaryPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Writing the diary file empty means a test that writes no entries sees an empty diary. The
    // page button is clicked last, once the main window exists.
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(3));
        QVERIFY(writeDiaryFile(*fixture, {}));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        QTest::mouseClick(menu()->groupButton(4), Qt::LeftButton);
    }

    void cleanup()
    {
        // Deleting through data() does nothing when the window is already gone, since data() is
        // then null. Flushing the posted DeferredDelete events destroys widgets scheduled with
        // deleteLater before the fixture is reset.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    // Newest day first whatever the order of writing, the later of one
    // day's entries first, an entry whose day names no date last.
    void listsAllEntriesByDateWithNothingShown()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("郊游", "天气很好。", "2026年3月5日"), entry("无日期", "", "某天"),
                                          entry("读书", "", "2026年3月6日"), entry("去年", "", "2025年12月14日"),
                                          entry("晚上", "", "2026年3月5日")}));
        // Seeds the display box so the test can see that listing empties it rather than leaving
        // the old text.
        text()->setPlainText(QStringLiteral("old"));
        QTest::mouseClick(menu()->itemButton(4, 1), Qt::LeftButton);
        // The file places are 郊游 1, 无日期 2, 读书 3, 去年 4, 晚上 5. The two 5 March entries come out 晚上
        // (5) before 郊游 (1), and 某天, which names no date, goes last.
        QCOMPARE(rows(), (QList<QStringList>{{"读书", "2026年3月6日", "3"}, {"晚上", "2026年3月5日", "5"},
                                             {"郊游", "2026年3月5日", "1"}, {"去年", "2025年12月14日", "4"},
                                             {"无日期", "某天", "2"}}));
        // Listing selects no row, clears the display and leaves the database's current path empty.
        QCOMPARE(list()->selectedRow(), -1);
        QVERIFY(text()->toPlainText().isEmpty());
        QVERIFY(fixture->context.database.currentPath().isEmpty());
    }

    void emptyFileListsNothing()
    {
        text()->setPlainText(QStringLiteral("old"));
        // The button of this name lists an empty diary as no rows and still clears the display.
        button("显示日记信息")->click();
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(text()->toPlainText().isEmpty());
    }

    void choosingARowShowsItsEntry()
    {
        // The second text has a CRLF break, which the expected display holds as a single line
        // feed.
        QVERIFY(writeDiaryFile(*fixture, {entry("郊游", "天气很好。", "2026年3月5日"),
                                          entry("读书", "两行\r\n文字", "2026年3月6日")}));
        button("显示日记信息")->click();
        // Row 0 is 读书, the newer day, though it was written second.
        clickRow(0);
        QCOMPARE(text()->toPlainText(), shown("2026年3月6日", "读书", "两行\n文字"));
        clickRow(1);
        QCOMPARE(text()->toPlainText(), shown("2026年3月5日", "郊游", "天气很好。"));
    }

    void searchByDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QList<QStringList>>("found");
        QTest::addColumn<QString>("display");
        // Each row's expectations refer to the five entries written in searchByDay. When anything
        // is found, the display shows the first found row.
        QTest::newRow("two entries of one day, the later first") << QDate(2026, 3, 5)
            << QList<QStringList>{{"晚", "2026年3月5日", "3"}, {"早", "2026年3月5日", "1"}}
            << shown("2026年3月5日", "晚", "晚上");
        QTest::newRow("day without entry") << QDate(2026, 3, 7) << QList<QStringList>{} << QString();
        // The stored day 2026年04月09日 is zero-padded, while the search builds 2026年4月9日, so this
        // day finds nothing.
        QTest::newRow("padded stored date is another day") << QDate(2026, 4, 9) << QList<QStringList>{}
                                                           << QString();
        QTest::newRow("two-digit month and day") << QDate(2026, 12, 25)
            << QList<QStringList>{{"圣诞", "2026年12月25日", "5"}} << shown("2026年12月25日", "圣诞", "");
    }
    void searchByDay()
    {
        QFETCH(QDate, day);
        QFETCH(QList<QStringList>, found);
        QFETCH(QString, display);
        // The file places are 早 1, 中 2, 晚 3, 旧 4, 圣诞 5.
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", "2026年3月5日"), entry("中", "", "2026年3月6日"),
                                          entry("晚", "晚上", "2026年3月5日"), entry("旧", "", "2026年04月09日"),
                                          entry("圣诞", "", "2026年12月25日")}));
        button("显示日记信息")->click();
        // Seeded after listing, so a search that finds nothing must clear the display itself.
        text()->setPlainText(QStringLiteral("old"));
        child<QDateEdit>("日期框1")->setDate(day);
        button("按日期查寻")->click();
        // The search writes the chosen date into the query box without padding, e.g. 2026-03-05 as
        // 2026年3月5日 and 2026-12-25 as 2026年12月25日.
        QCOMPARE(child<QLineEdit>("日期查寻编辑框")->text(),
                 QString::number(day.year()) + "年" + QString::number(day.month()) + "月" + QString::number(day.day()) + "日");
        QCOMPARE(rows(), found);
        QCOMPARE(text()->toPlainText(), display);
    }

    void searchTakesTheBoxDateUnchosen()
    {
        // The box opens on today (5 March 2026 by the fixture's clock).
        QVERIFY(writeDiaryFile(*fixture, {entry("早", "早上", "2026年3月5日"), entry("晚", "晚上", "2026年3月5日")}));
        // The query box starts empty, so the search must read the date box's own date.
        QVERIFY(child<QLineEdit>("日期查寻编辑框")->text().isEmpty());
        button("按日期查寻")->click();
        QCOMPARE(list()->rowCount(), 2);
        // Row 1 is 早, the earlier of that day's two entries.
        clickRow(1);
        QCOMPARE(text()->toPlainText(), shown("2026年3月5日", "早", "早上"));
    }

    void deleteRenumbers()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("一", "", "2026年3月1日"), entry("二", "", "2026年3月2日"),
                                          entry("三", "", "2026年3月3日"), entry("四", "", "2026年3月4日"),
                                          entry("五", "", "2026年3月5日")}));
        button("显示日记信息")->click();
        // The rows run 五, 四, 三, 二, 一, so row 3 is 二.
        clickRow(3);
        QVERIFY(!text()->toPlainText().isEmpty());
        // Scripts a Yes for the confirmation asked by item button 3 of group 4.
        fixture->messages.script(MessageAnswer::Yes);
        QTest::mouseClick(menu()->itemButton(4, 3), Qt::LeftButton);
        QCOMPARE(fixture->messages.texts(), QStringList{"你真的要删除日记“二”吗？"});
        const MessageRequest &question = fixture->messages.requests.first();
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(question.icon, MessageIcon::Question);
        // The remaining entries are renumbered by their new file places: 一 keeps 1, and each of
        // the three after 二 moves down one.
        QCOMPARE(rows(), (QList<QStringList>{{"五", "2026年3月5日", "4"}, {"四", "2026年3月4日", "3"},
                                             {"三", "2026年3月3日", "2"}, {"一", "2026年3月1日", "1"}}));
        QVERIFY(text()->toPlainText().isEmpty());
        QCOMPARE(readDiaryFile(*fixture).size(), 4);

        // Row 0 is 五, the last entry in the file, so once it is deleted through 清除 the file ends
        // with 四.
        clickRow(0);
        fixture->messages.script(MessageAnswer::Yes);
        button("清除")->click();
        QCOMPARE(list()->rowCount(), 3);
        QCOMPARE(readDiaryFile(*fixture).last().title, QStringLiteral("四"));
    }

    void deleteAnsweredNoKeepsTheEntry()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("一", "", "2026年3月1日"), entry("二", "", "2026年3月2日")}));
        button("显示日记信息")->click();
        // Row 1 is 一, because 二 has the newer day.
        clickRow(1);
        button("清除")->click();  // the script is empty: answered with the default, 否
        QCOMPARE(fixture->messages.texts(), QStringList{"你真的要删除日记“一”吗？"});
        QCOMPARE(list()->rowCount(), 2);
        QCOMPARE(readDiaryFile(*fixture).size(), 2);
        // Answering no also leaves the same row selected.
        QCOMPARE(list()->selectedRow(), 1);
    }

    void deleteWithNothingSelected()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("一", "", "2026年3月1日")}));
        button("显示日记信息")->click();
        // With no row chosen, the delete asks nothing. It only shows a plain notice with no
        // caption, no icon and just an Ok button.
        button("清除")->click();
        QCOMPARE(fixture->messages.texts(), QStringList{"请选择日记标题"});
        const MessageRequest &notice = fixture->messages.requests.first();
        QVERIFY(notice.caption.isEmpty());
        QCOMPARE(notice.icon, MessageIcon::None);
        QCOMPARE(notice.buttons, MessageButtons::Ok);
        QCOMPARE(list()->rowCount(), 1);
        QCOMPARE(readDiaryFile(*fixture).size(), 1);
    }

    void printsTheShownEntry()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("郊游", "天气很好...", "2026年3月5日")}));
        button("显示日记信息")->click();
        clickRow(0);
        // Item button 2 of group 4 prints the text the display box shows.
        QTest::mouseClick(menu()->itemButton(4, 2), Qt::LeftButton);
        // The printer should record one job: start, a 宋体 14 font, the formatted text, end.
        const QString printed = formatForPrint(shown("2026年3月5日", "郊游", "天气很好..."), 68, 4);
        QCOMPARE(fixture->printer.events,
                 (QStringList{"start", "font 宋体 14", "text " + printed, "end"}));
        // The three dots typed in the entry come out as one ellipsis character after formatting.
        QVERIFY(printed.contains(QStringLiteral("天气很好…")));
    }

    void printWithNothingShown()
    {
        // With nothing shown, printing gives the same notice as a delete without selection and
        // sends nothing to the printer.
        QTest::mouseClick(menu()->itemButton(4, 2), Qt::LeftButton);
        QCOMPARE(fixture->messages.texts(), QStringList{"请选择日记标题"});
        QVERIFY(fixture->printer.events.isEmpty());
    }

    void writeClearsTheTabAndOpensTheEditor()
    {
        QVERIFY(writeDiaryFile(*fixture, {entry("一", "", "2026年3月1日")}));
        button("显示日记信息")->click();
        clickRow(0);
        // Item button 0 of group 4 empties the list and display. It then shows the editor, a
        // top-level widget named 日记窗口, as modal while the main window is hidden.
        QTest::mouseClick(menu()->itemButton(4, 0), Qt::LeftButton);
        QCOMPARE(list()->rowCount(), 0);
        QVERIFY(text()->toPlainText().isEmpty());
        QWidget *editor = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("日记窗口"))
                editor = top;
        }
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->isModal());
        QVERIFY(!window->isVisible());
    }

private:
    // Looks up a control of the main window by object name through qm::test::control.
    template <typename T>
    T *child(const char *name) const
    {
        return qm::test::control<T>(window, name);
    }
    SelectMenu *menu() const { return child<SelectMenu>("选择菜单"); }
    ReportList *list() const { return child<ReportList>("日记超级列表框"); }
    QPlainTextEdit *text() const { return child<QPlainTextEdit>("日记显示编辑框"); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }

    // Reads each row as title, day and number from cells 0, 1 and 2, the shape every expected row
    // list in this file uses.
    QList<QStringList> rows() const
    {
        QList<QStringList> all;
        for (int row = 0; row < list()->rowCount(); ++row)
            all.append({list()->cellText(row, 0), list()->cellText(row, 1), list()->cellText(row, 2)});
        return all;
    }

    void clickRow(int row) { qm::test::clickRow(list(), row); }

    std::unique_ptr<ShellFixture> fixture;
    // Held as a QPointer, so cleanup can tell when the window has already been destroyed.
    QPointer<MainWindow> window;
};

QTEST_MAIN(DiaryPageTest)
#include "diary_page_test.moc"
