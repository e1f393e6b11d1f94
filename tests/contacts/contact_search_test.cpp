/*
 * Qt Test suite for the find tab, covering the list search that fills the result list and the
 * continue-search that steps through matching names. Names match by sound, by pinyin and pinyin
 * initials, across homophone surnames, through polyphonic and compound surnames, and with spaces
 * removed, as the data rows list. init opens a window over nine contacts, switches to the find tab
 * and caches the result list and the name box. cleanup destroys the window after each test. Tests
 * choose a category, enter a name and click a search button. They then check the result rows, the
 * name label, the title, the context's current contact number and search text, and the fixture's
 * recorded messages.
 */
#include "contacts/contact_search.h"
#include "platform/widgets/report_list.h"
#include "support/contact_window.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Category and phone default to empty strings, so most contacts here carry only a name.
Contact person(const char *name, const char *category = "", const char *phone = "")
{
    Contact contact = contactNamed(QString::fromUtf8(name), QString::fromUtf8(category));
    contact.phone = QString::fromUtf8(phone);
    return contact;
}

// Record numbers in the contact file: 1 张伟, 2 王芳, 3 章明, 4 汪洋, 5 张强,
// 6 单田芳, 7 曾小贤, 8 万俟明, 9 李四.
QList<Contact> contacts()
{
    // Only the first contact gets the employer, address and email fields, which
    // listSearchRowsAndTitle reads back in its first result row.
    Contact first = person("张伟", "同学", "010-1");
    first.employer = QStringLiteral("北京大学");
    first.homeAddress = QStringLiteral("海淀区 1 号");
    first.email = QStringLiteral("wei@example.cn");
    first.postcode = 100080;
    return {first,
            person("王芳", "好友", "010-2"),
            person("章明", "好友", "010-3"),
            person("汪洋", "同学"),
            person("张强", "同学"),
            person("单田芳"),
            person("曾小贤"),
            person("万俟明"),
            person("李四")};
}

// Reads rows 0 through rowCount minus 1, so the result list is addressed from 0, unlike the grid
// source.
QStringList column(const ReportList &list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts.append(list.cellText(row, column));
    return texts;
}

}  // namespace

class ContactSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ContactWindow>(contacts());
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
        // Both pointers are owned by the window and are looked up again after each new window is
        // built in init.
        results = app->child<ReportList>("查寻超级列表框");
        nameBox = app->child<QLineEdit>("寻找姓名编辑框");
    }

    void cleanup() { app.reset(); }

    void resultListColumns()
    {
        const QStringList headings = {"姓名", "电话号码", "工作单位", "家庭地址", "电子信箱", "记录"};
        // Expected header section sizes, in the same order as the headings.
        const QList<int> widths = {100, 150, 150, 150, 150, 50};
        QCOMPARE(results->columnCount(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(results->headerItem()->text(i), headings[i]);
            QCOMPARE(results->header()->sectionSize(i), widths[i]);
        }
    }

    void listSearchFindsBySound_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("records");
        // Data rows give the input, the expected names in record order, and their record-column
        // texts.
        QTest::newRow("surname with its homophone") << "张" << QStringList{"张伟", "章明", "张强"}
                                                    << QStringList{"1", "3", "5"};
        QTest::newRow("full name") << "张伟" << QStringList{"张伟"} << QStringList{"1"};
        QTest::newRow("full name written otherwise") << "章伟" << QStringList{"张伟"} << QStringList{"1"};
        QTest::newRow("spaces removed") << " 张 伟 " << QStringList{"张伟"} << QStringList{"1"};
        // Surnames that differ only in tone do not match each other, in either direction.
        QTest::newRow("wang2 is not wang1") << "王" << QStringList{"王芳"} << QStringList{"2"};
        QTest::newRow("wang1 is not wang2") << "汪" << QStringList{"汪洋"} << QStringList{"4"};
        QTest::newRow("surname 单 read shan4") << "善" << QStringList{"单田芳"} << QStringList{"6"};
        QTest::newRow("surname 曾 read zeng1") << "增" << QStringList{"曾小贤"} << QStringList{"7"};
        // A compound surname is found by its reading, even when the input uses other characters.
        QTest::newRow("compound surname 万俟") << "莫其" << QStringList{"万俟明"} << QStringList{"8"};
        QTest::newRow("pinyin of the surname") << "zhang" << QStringList{"张伟", "章明", "张强"}
                                               << QStringList{"1", "3", "5"};
        QTest::newRow("pinyin initials") << "zw" << QStringList{"张伟"} << QStringList{"1"};
        QTest::newRow("no match") << "赵" << QStringList{} << QStringList{};
        // Empty input matches every contact, listed in record order 1 to 9.
        QTest::newRow("empty input lists all")
            << "" << QStringList{"张伟", "王芳", "章明", "汪洋", "张强", "单田芳", "曾小贤", "万俟明", "李四"}
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    }

    void listSearchFindsBySound()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, names);
        QFETCH(QStringList, records);
        app->chooseCategory(QStringLiteral("全部"));
        nameBox->setText(input);
        app->clickButton("列表查寻按钮");

        QCOMPARE(column(*results, 0), names);
        QCOMPARE(column(*results, 5), records);
        QVERIFY(app->fixture->messages.requests.isEmpty());
        // The stored search text has every space removed. For " 张 伟 " it is the two characters
        // alone.
        QCOMPARE(app->context.searchText, QString(input).remove(QLatin1Char(' ')));
    }

    void listSearchRowsAndTitle()
    {
        app->chooseCategory(QStringLiteral("全部"));
        // The database is moved first to show that the search displays its first match, record 1,
        // regardless of the current record.
        app->context.database.goTo(4);
        ContactWindow::typeText(nameBox, QStringLiteral("张"));
        app->clickButton("列表查寻按钮");

        QCOMPARE(results->rowCount(), 3);
        const QStringList firstRow = {"张伟", "010-1", "北京大学", "海淀区 1 号", "wei@example.cn", "1"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(results->cellText(0, i), firstRow[i]);
        // The first record is shown; the title text goes into the caption too.
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张伟"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 9 )__查找好友"));
        QCOMPARE(app->window->windowTitle(), QStringLiteral("Quillmere ( 1 / 9 )__查找好友"));
        // After a search no result row is selected, although the first match is displayed.
        QCOMPARE(results->selectedRow(), -1);

        // A second search replaces the rows; the next display resets the caption.
        nameBox->setText(QStringLiteral("王"));
        app->clickButton("列表查寻按钮");
        QCOMPARE(column(*results, 0), QStringList{"王芳"});
        // Displaying another contact drops the position and tab suffix from the caption.
        app->clickButton("下一位按钮");
        QCOMPARE(app->window->windowTitle(), QStringLiteral("Quillmere"));
    }

    void listSearchUsesTheCategoryView()
    {
        app->chooseCategory(QStringLiteral("同学"));
        nameBox->setText(QStringLiteral("张"));
        app->clickButton("列表查寻按钮");
        // Record numbers are those of the category view: 张伟, 汪洋, 张强.
        QCOMPARE(column(*results, 0), (QStringList{"张伟", "张强"}));
        QCOMPARE(column(*results, 5), (QStringList{"1", "3"}));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 3 )__查找好友"));

        // Making row 1 current displays that row's contact. The context then holds its
        // view-relative number 3.
        results->setCurrentItem(results->topLevelItem(1));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张强"));
        QCOMPARE(app->context.currentContactNumber, 3);
    }

    // After a tab change the category box is empty: the search asks for a
    // category and leaves the card as it is.
    void listSearchWithoutCategoryAsksForOne()
    {
        // No category is chosen here, so the list search raises an error message instead of
        // searching.
        nameBox->setText(QStringLiteral("张"));
        app->clickButton("列表查寻按钮");
        QCOMPARE(app->fixture->messages.texts(), QStringList{"请先选择类别"});
        QCOMPARE(app->fixture->messages.requests.first().caption, QStringLiteral("错误"));
        QCOMPARE(results->rowCount(), 0);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张伟"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 9 )__查找好友"));
    }

    void choosingARowShowsItsRecord()
    {
        app->chooseCategory(QStringLiteral("全部"));
        nameBox->setText(QStringLiteral("张"));
        app->clickButton("列表查寻按钮");

        QTreeWidgetItem *second = results->topLevelItem(1);
        // A click at the centre of the second row's rectangle selects it and displays record 3.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(second).center());
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("章明"));
        QCOMPARE(app->context.currentContactNumber, 3);
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 3 / 9 )__查找好友"));

        // The Down key moves the current row, and the displayed contact follows it to record 5.
        QTest::keyClick(results, Qt::Key_Down);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张强"));
        QCOMPARE(app->context.currentContactNumber, 5);
    }

    void choosingWithoutSelectionShowsTheFirst()
    {
        app->chooseCategory(QStringLiteral("全部"));
        nameBox->setText(QStringLiteral("张"));
        app->clickButton("列表查寻按钮");
        app->context.database.goTo(5);
        // Row -1 means no selection, which falls back to the first result row. That shows record 1
        // even though the database was at 5.
        showChosenRow(app->context, *app->window, *results, -1);
        QCOMPARE(app->context.currentContactNumber, 1);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张伟"));
    }

    void nameSearchWalksThroughMatches()
    {
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("下一位按钮");
        app->clickButton("上一位按钮");  // 张伟 shown
        // The typed trailing space is later dropped from searchText.
        ContactWindow::typeText(nameBox, QStringLiteral("张 "));

        // The search starts after the displayed contact, so the first match it finds is record 3.
        app->clickButton("继续寻找按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("章明"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 3 / 9 )__查找好友"));
        app->clickButton("继续寻找按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张强"));
        QVERIFY(app->fixture->messages.requests.isEmpty());
        QCOMPARE(app->context.searchText, QStringLiteral("张"));

        // After the last match: the message, then the first record.
        app->clickButton("继续寻找按钮");
        // Past the last match, one information message with an empty caption is raised and the
        // display returns to record 1.
        QCOMPARE(app->fixture->messages.requests.size(), 1);
        const MessageRequest notFound = app->fixture->messages.requests.first();
        QCOMPARE(notFound.text, QStringLiteral("不能找到下一个指定好友！"));
        QCOMPARE(notFound.caption, QString());
        QCOMPARE(notFound.icon, MessageIcon::Information);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张伟"));
        QCOMPARE(app->context.currentContactNumber, 1);
    }

    void nameSearchSkipsTheContactShown_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("found");  // empty: not found
        // Data rows give the record displayed first, the input, and the name expected. An empty
        // name means not found, which falls back to record 1.
        QTest::newRow("only match shown") << 2 << "王" << "";
        QTest::newRow("tone differs") << 1 << "王" << "王芳";
        QTest::newRow("polyphonic surname") << 1 << "善" << "单田芳";
        QTest::newRow("compound surname") << 1 << "莫其明" << "万俟明";
        // Starting from record 4, a match found only at record 1 is reported as not found, so the
        // search does not wrap around.
        QTest::newRow("full name homophone") << 4 << "章伟" << "";
    }

    void nameSearchSkipsTheContactShown()
    {
        QFETCH(int, shown);
        QFETCH(QString, input);
        QFETCH(QString, found);
        app->chooseCategory(QStringLiteral("全部"));
        app->context.database.goTo(shown);
        nameBox->setText(input);
        app->clickButton("继续寻找按钮");
        if (found.isEmpty()) {
            QCOMPARE(app->fixture->messages.texts(), QStringList{"不能找到下一个指定好友！"});
            QCOMPARE(app->context.currentContactNumber, 1);
        } else {
            QVERIFY(app->fixture->messages.requests.isEmpty());
            QCOMPARE(app->labelText("姓名标签"), found);
        }
    }

    void nameSearchRefusesEmptyInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        // Input of spaces alone is refused like empty input, since spaces are removed before the
        // check.
        QTest::newRow("spaces only") << "   ";
    }

    void nameSearchRefusesEmptyInput()
    {
        QFETCH(QString, input);
        app->chooseCategory(QStringLiteral("全部"));
        // Moving to record 2 first lets the checks below show that a refused search moves nothing.
        app->clickButton("下一位按钮");
        nameBox->setText(input);
        app->clickButton("继续寻找按钮");
        QCOMPARE(app->fixture->messages.requests.size(), 1);
        const MessageRequest refused = app->fixture->messages.requests.first();
        QCOMPARE(refused.text, QStringLiteral("请输入欲寻找好友的姓名！"));
        QCOMPARE(refused.caption, QStringLiteral("错误"));
        QCOMPARE(refused.icon, MessageIcon::Stop);
        // Nothing moved.
        QCOMPARE(app->context.database.recordNumber(), 2);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("王芳"));
    }

    // A tab change shows the first contact; the name search goes on from it.
    void nameSearchAfterTabChangeSearchesTheContacts()
    {
        // No category is chosen, yet the name search runs over all nine contacts and starts after
        // the first one, which the tab change displayed.
        nameBox->setText(QStringLiteral("张"));
        app->clickButton("继续寻找按钮");
        QVERIFY(app->fixture->messages.texts().isEmpty());
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("章明"));
        QCOMPARE(app->context.contactCount, 9);
    }

    void tabChangeEmptiesTheResults()
    {
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("列表查寻按钮");
        QCOMPARE(results->rowCount(), 9);
        app->selectTab(MainWindow::AddTab);
        // Leaving the tab removes the result rows but keeps all six columns.
        QCOMPARE(results->rowCount(), 0);
        QCOMPARE(results->columnCount(), 6);
    }

private:
    std::unique_ptr<ContactWindow> app;
    ReportList *results = nullptr;
    QLineEdit *nameBox = nullptr;
};

QTEST_MAIN(ContactSearchTest)
#include "contact_search_test.moc"
