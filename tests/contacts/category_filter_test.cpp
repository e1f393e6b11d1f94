/*
 * Checks the Find tab's category box on a ContactWindow of five contacts. Choosing or typing a
 * category writes the matching contacts to friend0, makes it current and shows its first contact,
 * while 全部 makes the full friend file current instead. Results are compared through the names
 * stored in each file. Leaving the tab is checked to empty friend0 and leave friend whole.
 */
#include "support/contact_window.h"

#include <QLineEdit>
#include <QTest>

using namespace qm;
using namespace qm::test;

class CategoryFilterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // 李四's category has a trailing blank and 王五's is empty, so exact matching can be told
        // apart from trimmed matching.
        app = std::make_unique<ContactWindow>(QList<Contact>{
            contactNamed(QStringLiteral("张三"), QStringLiteral("同学")),
            contactNamed(QStringLiteral("李四"), QStringLiteral("同学 ")),
            contactNamed(QStringLiteral("王五"), QString()),
            contactNamed(QStringLiteral("赵六"), QStringLiteral("好友")),
            contactNamed(QStringLiteral("钱七"), QStringLiteral("同学")),
        });
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
    }

    void cleanup() { app.reset(); }

    void choosingAnItem_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("currentFile");
        QTest::addColumn<QStringList>("names");
        // 李四 is left out of 同学 because the match is exact; a category nobody has gives an empty
        // friend0.
        QTest::newRow("offered category") << "同学" << "friend0" << QStringList{"张三", "钱七"};
        QTest::newRow("another") << "好友" << "friend0" << QStringList{"赵六"};
        QTest::newRow("nobody in it") << "亲友" << "friend0" << QStringList{};
        // 全部 takes every contact, so the friend file itself becomes current instead of a filtered
        // copy.
        QTest::newRow("every contact") << "全部" << "friend" << QStringList{"张三", "李四", "王五", "赵六", "钱七"};
    }

    void choosingAnItem()
    {
        QFETCH(QString, category);
        QFETCH(QString, currentFile);
        QFETCH(QStringList, names);
        app->chooseCategory(category);
        RecordDatabase &database = app->context.database;
        QCOMPARE(database.currentPath(), app->context.dataPath(currentFile));
        QCOMPARE(database.recordNumber(), 1);
        QCOMPARE(app->storedNames(currentFile), names);
        // The choice runs the list search: the first of them is shown, counted in its file.
        QCOMPARE(app->context.contactCount, names.size());
        // With no matches value(0) is an empty string, so the name label must be empty.
        QCOMPARE(app->labelText("姓名标签"), names.value(0));
    }

    // Editing the text by hand filters on exactly what was typed.
    void editingTheText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("trailing space") << "同学" << " " << QStringList{"李四"};
        // Backspace on x leaves an empty text, which matches only 王五, whose category is empty.
        QTest::newRow("emptied box") << "x" << "\b" << QStringList{"王五"};
        QTest::newRow("own category") << "工" << "作" << QStringList{};
    }

    void editingTheText()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        QLineEdit *edit = app->child<QComboBox>("组合框4")->lineEdit();
        edit->setText(before);
        edit->setFocus();
        // The row whose key is \b presses Backspace instead of typing.
        if (key == QLatin1String("\b"))
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            ContactWindow::typeText(edit, key);
        QCOMPARE(app->context.database.currentPath(), app->context.dataPath(QStringLiteral("friend0")));
        QCOMPARE(app->storedNames("friend0"), names);
    }

    void secondChoiceReplacesTheFirst()
    {
        app->chooseCategory(QStringLiteral("同学"));
        app->chooseCategory(QStringLiteral("好友"));
        // Each choice rewrites friend0 from scratch, so nothing from the previous category
        // remains.
        QCOMPARE(app->storedNames("friend0"), QStringList{QStringLiteral("赵六")});
        app->chooseCategory(QStringLiteral("同学"));
        QCOMPARE(app->storedNames("friend0"), (QStringList{QStringLiteral("张三"), QStringLiteral("钱七")}));
    }

    void tabChangeEmptiesTheView()
    {
        app->chooseCategory(QStringLiteral("同学"));
        app->selectTab(MainWindow::AddTab);
        app->selectTab(MainWindow::FindTab);
        // Leaving the Find tab empties friend0 but leaves all five contacts in friend.
        QVERIFY(app->storedNames("friend0").isEmpty());
        QCOMPARE(app->storedNames("friend").size(), 5);
        // The card starts again at the first contact of the contact file.
        QCOMPARE(app->context.database.currentPath(), app->context.dataPath(QStringLiteral("friend")));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
    }

private:
    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(CategoryFilterTest)
#include "category_filter_test.moc"
