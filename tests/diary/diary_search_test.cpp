/*
 * Tests the diary text search at two levels. First it calls DiaryTextIndex and markedSnippet
 * directly, with no window. Then it uses the main window's search box and button, which either
 * report no hit in a message or open a modal DiarySearchWindow listing day, title and marked
 * snippet. Choosing a result by click, Enter or Space should open exactly one editor named 日记窗口 on
 * that very entry. Closing the editor should leave the main window visible. Only the window test
 * builds a fixture, so cleanup also runs with a null fixture and window.
 */
#include "app/main_window.h"
#include "diary/diary_search.h"
#include "diary/diary_search_window.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/rich_edit_box.h"
#include "platform/widgets/select_menu.h"
#include "support/controls.h"
#include "support/diary_file.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::test;

namespace {

// Unlike the page test, this sets the number, because search hits are compared by
// hit.entry.number.
DiaryEntry entry(int number, const QString &title, const QString &text, const QString &day)
{
    return {number, title, text, day};
}

// Five entries out of day order, as a diary grows when old days are added.
QList<DiaryEntry> diary()
{
    return {entry(1, "春游", "今天是雨天，没去成。", "2026年3月5日"),
            entry(2, "Reading", "读了 Qt 的书，很有意思。", "2025年12月31日"),
            entry(3, "雨天", "在家。", "2026年3月1日"),
            entry(4, "晚上", "又是雨天", "2026年3月5日"),
            entry(5, "旧事", "QT 与 qt 都算", "没有日期")};
}

}  // namespace

class DiarySearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Result windows are separate top-level widgets, so they are found and deleted apart from the
    // main window.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<DiarySearchWindow *>(top))
                delete top;
        }
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    void findsByTitleAndText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<QStringList>("snippets");
        // Entries 4 and 1 share 5 March and come later number first, then entry 3 of 1 March. Each
        // snippet wraps the hit in 【】 inside its surrounding text.
        QTest::newRow("Chinese substring, newest first, later entry of a day first")
            << "雨天" << QList<int>{4, 1, 3}
            << QStringList{"又是【雨天】", "今天是【雨天】，没去成。", "【雨天】"};
        // qt finds Qt in entry 2 and QT in entry 5, and only the first occurrence in entry 5 is
        // marked. Entry 5 comes last because 没有日期 names no date.
        QTest::newRow("Latin letters in any case") << "qt" << QList<int>{2, 5}
                                                   << QStringList{"读了 【Qt】 的书，很有意思。", "【QT】 与 qt 都算"};
        // Entry 2's text has no reading, so the snippet is its title, marked.
        QTest::newRow("a hit in a title only") << "reading" << QList<int>{2} << QStringList{"【Reading】"};
        QTest::newRow("no hit") << "下雪" << QList<int>{} << QStringList{};
        QTest::newRow("empty query") << "" << QList<int>{} << QStringList{};
    }
    void findsByTitleAndText()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, found);
        QFETCH(QStringList, snippets);
        // The index is built from the list in memory, with no file involved.
        const QList<DiaryHit> hits = DiaryTextIndex(diary()).find(query);
        QList<int> numbers;
        QStringList texts;
        for (const DiaryHit &hit : hits) {
            numbers.append(hit.entry.number);
            texts.append(hit.snippet);
        }
        QCOMPARE(numbers, found);
        QCOMPARE(texts, snippets);
    }

    void snippetsAreCutAroundTheHit()
    {
        // The hit starts at index 30 and spans three characters, including the line break, which
        // the expected snippet shows as a space. The text runs on past snippetReach on both sides,
        // so each cut gets an ellipsis.
        const QString text = QString(30, u'甲') + QStringLiteral("雨\n天") + QString(30, u'乙');
        QCOMPARE(markedSnippet(text, 30, 3),
                 QStringLiteral("…") + QString(snippetReach, u'甲') + QStringLiteral("【雨 天】") + QString(snippetReach, u'乙')
                     + QStringLiteral("…"));
    }

    // One click, Enter or Space on a result opens that entry itself (not
    // another of its day) in one editor; arrow keys only move.
    void aChosenResultOpensItsEntryInOneEditor()
    {
        // Here the diary file is written before the main window opens.
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->prepareUserFiles(3));
        QVERIFY(writeDiaryFile(*fixture, diary()));
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        QTest::mouseClick(control<SelectMenu>(window, "选择菜单")->groupButton(4), Qt::LeftButton);

        // A search with no hit gives a message naming the query instead of a result window.
        search(QStringLiteral("下雪"));
        QCOMPARE(fixture->messages.texts(), QStringList{"没有找到含“下雪”的日记"});

        // The entry written since the last search is found too.
        QVERIFY(writeDiaryFile(*fixture, diary() << entry(6, "后来", "雨天又来了", "2026年4月1日")));
        QPointer<DiarySearchWindow> results = searchWindow(QStringLiteral("雨天"));
        QVERIFY(results);
        // centredOver, from the shared window checks, tests the result window's placement against
        // the main window.
        QVERIFY(centredOver(results, window));
        auto *list = control<ReportList>(results, "日记搜索结果");
        // Four hits: 后来 of 1 April, 晚上 and 春游 of 5 March, and 雨天 of 1 March.
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE((QStringList{list->cellText(0, 0), list->cellText(0, 1), list->cellText(0, 2)}),
                 (QStringList{"2026年4月1日", "后来", "【雨天】又来了"}));
        QCOMPARE(list->cellText(3, 0), QStringLiteral("2026年3月1日"));

        // The earlier of the two entries of 5 March.
        QCOMPARE(list->cellText(2, 1), QStringLiteral("春游"));
        // The click must open 春游 itself, not 晚上 of the same day. Afterwards the result window is
        // either hidden or destroyed.
        clickRow(list, 2);
        verifyOneEditorOn("2026年3月5日", "春游", "今天是雨天，没去成。");
        QVERIFY(!results || !results->isVisible());
        closeEditor();

        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            results = searchWindow(QStringLiteral("雨天"));
            QVERIFY(results);
            list = control<ReportList>(results, "日记搜索结果");
            // Starting at row 0, three Down presses land on row 3, 雨天 of 1 March, and must not
            // open an editor on the way.
            list->setCurrentItem(list->topLevelItem(0));
            for (int down = 0; down < 3; ++down)
                QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(editors().size(), 0);
            QTest::keyClick(list, key);
            verifyOneEditorOn("2026年3月1日", "雨天", "在家。");
            closeEditor();
        }
    }

private:
    QList<QWidget *> editors() const
    {
        QList<QWidget *> open;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("日记窗口") && top->isVisible())
                open.append(top);
        }
        return open;
    }

    void verifyOneEditorOn(const char *day, const char *title, const char *text)
    {
        // Lets pending events run first, so an editor shown through a queued call is counted.
        QCoreApplication::processEvents();
        const QList<QWidget *> open = editors();
        QCOMPARE(open.size(), 1);
        QCOMPARE(control<QLabel>(open.first(), "日记标签")->text(), QString::fromUtf8(day));
        QCOMPARE(control<QLineEdit>(open.first(), "标题编辑框")->text(), QString::fromUtf8(title));
        QCOMPARE(control<RichEditBox>(open.first(), "超级编辑框1")->toPlainText(), QString::fromUtf8(text));
    }

    void closeEditor()
    {
        // Closes each open editor and flushes deferred deletes, then expects no editor left and
        // the main window visible again.
        for (QWidget *editor : editors())
            editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editors().isEmpty());
        QVERIFY(window->isVisible());
    }

    // Returns null when there is no active modal widget or it is not a result window, as after a
    // search that finds nothing.
    DiarySearchWindow *searchWindow(const QString &query)
    {
        search(query);
        return qobject_cast<DiarySearchWindow *>(QApplication::activeModalWidget());
    }

    void search(const QString &query)
    {
        control<QLineEdit>(window, "日记搜索框")->setText(query);
        control<QPushButton>(window, "日记搜索按钮")->click();
    }

    std::unique_ptr<ShellFixture> fixture;
    QPointer<MainWindow> window;
};

QTEST_MAIN(DiarySearchTest)
#include "diary_search_test.moc"
