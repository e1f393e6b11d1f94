/*
 * Tests the Find tab's contact card in a ContactWindow holding three contacts: a full one with a
 * photo, a woman without one whose postcode has a leading zero, and a bare one. The tests step
 * through contacts with buttons, side menu items and Alt mnemonics. They check the labels, the
 * photo, the title's position and count, and the context's current number and count. Category
 * choices make a filtered view current and move the card to its first contact. Adds, deletes and
 * tab changes are checked to keep card, title and counts in step.
 */
#include "contacts/category_filter.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/report_list.h"
#include "support/contact_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

Contact womanWithoutPhoto()
{
    Contact contact = contactNamed(QStringLiteral("李四"), QStringLiteral("好友"));
    contact.male = false;
    // The card must show it with the zero as 012345.
    contact.postcode = 12345;  // typed as 012345
    return contact;
}

}  // namespace

class ContactDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ContactWindow>(
            QList<Contact>{fullContact(), womanWithoutPhoto(), contactNamed(QStringLiteral("王五"))});
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
    }

    void cleanup() { app.reset(); }

    void showsEveryFieldAndTheTitle()
    {
        // 全部 makes all three contacts the range next and previous move in.
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("下一位按钮");
        // Stepping back after this puts the plain title back on the window, while title() carries
        // position, count and tab.
        app->window->setWindowTitle(QStringLiteral("changed"));
        app->clickButton("上一位按钮");

        const QList<QPair<const char *, QString>> shown = {
            {"姓名标签", "张三"},           {"性别标签", "男"},
            {"出生年月标签", "1980年5月"},  {"电话标签", "010-62345678"},
            {"工作单位标签", "北京大学"},   {"家庭地址标签", "海淀区 1 号"},
            {"邮编标签", "100080"},         {"网名标签", "小张 "},
            {"QQ标签", "123456789012"},     {"电子邮件标签", "zhang@example.cn"},
            {"主页地址标签", "zhang.example.cn"},
        };
        for (const auto &[label, text] : shown)
            QCOMPARE(app->labelText(label), text);
        QVERIFY(app->child<PictureBox>("图片框2")->hasPicture());
        // Position over count, 1 / 3, then the tab's name.
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 3 )__查找好友"));
        QCOMPARE(app->window->windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(app->context.currentContactNumber, 1);
        QCOMPARE(app->context.contactCount, 3);

        app->clickButton("下一位按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
        QCOMPARE(app->labelText("性别标签"), QStringLiteral("女"));
        QCOMPARE(app->labelText("邮编标签"), QStringLiteral("012345"));  // six digits, as typed
        // A missing QQ number leaves the label empty.
        QCOMPARE(app->labelText("QQ标签"), QString());                   // none, not 0
        QVERIFY(!app->child<PictureBox>("图片框2")->hasPicture());
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 2 / 3 )__查找好友"));
    }

    // Values at their input limits show what fits, end with "…" and give
    // the whole value as a tool tip; short ones show whole, without a tip.
    // Whatever changed the contacts, the card shows the contact the title
    // names, the counts are the file's and the result list offers no
    // contact that is gone.
    void theCardFollowsLoginAddDeleteAndCategory()
    {
        // Rebuilt without selecting the Find tab, so the card and title at login can be checked.
        app.reset();
        app = std::make_unique<ContactWindow>(
            QList<Contact>{fullContact(), womanWithoutPhoto(), contactNamed(QStringLiteral("王五"))});
        QVERIFY(app->isOpen());
        auto *photo = app->child<PictureBox>("图片框2");
        // True only when both the name and the whole title match, so a stale card or count fails.
        const auto shows = [&](const char *name, const char *title) {
            return app->labelText("姓名标签") == QString::fromUtf8(name) && app->title() == QString::fromUtf8(title);
        };
        QVERIFY(app->title().startsWith(QStringLiteral("Quillmere ( 1 / 3 )__")));  // at login
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        QVERIFY(photo->hasPicture());

        app->selectTab(MainWindow::AddTab);
        // After two adds the card is on the last one added, fifth of five.
        for (const char *name : {"赵六", "钱七"}) {
            app->child<QLineEdit>("姓名编辑框1")->setText(QString::fromUtf8(name));
            app->clickButton("加入");
        }
        QVERIFY(shows("钱七", "Quillmere ( 5 / 5 )__加入好友"));
        QCOMPARE(app->context.contactCount, 5);

        // Returning to Find puts the card back on the contact file's first contact.
        app->selectTab(MainWindow::FindTab);
        QVERIFY(shows("张三", "Quillmere ( 1 / 5 )__查找好友"));
        QVERIFY(photo->hasPicture());

        // Choosing a category runs the search at once.
        app->chooseCategory(QStringLiteral("好友"));
        auto *results = app->child<ReportList>("查寻超级列表框");
        QCOMPARE(results->rowCount(), 1);
        QVERIFY(shows("李四", "Quillmere ( 1 / 1 )__查找好友"));

        app->chooseCategory(QStringLiteral("全部"));
        QCOMPARE(results->rowCount(), 5);
        // Selecting a result row moves the card to that contact.
        results->setCurrentItem(results->topLevelItem(4));
        QVERIFY(shows("钱七", "Quillmere ( 5 / 5 )__查找好友"));
        // The delete confirmation is answered Yes in advance; menu item (0, 2) then deletes the
        // card's contact.
        app->fixture->messages.script(MessageAnswer::Yes);
        app->clickMenuItem(0, 2);
        QCOMPARE(results->rowCount(), 0);
        // After deleting 钱七 the result list is empty and the card returns to the first of the four
        // left.
        QVERIFY(shows("张三", "Quillmere ( 1 / 4 )__查找好友"));

        // An empty category is asked for, not searched.
        app->child<QComboBox>("组合框4")->setEditText(QString());
        // With an empty category the search button only shows a message and leaves the card as it
        // was.
        app->clickButton("列表查寻按钮");
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("请先选择类别"));
        QVERIFY(shows("张三", "Quillmere ( 1 / 4 )__查找好友"));
    }

    void longValuesEndWithAnEllipsis()
    {
        // Every value but the name is filled to its input limit, so each of those labels must be
        // cut.
        Contact longest = contactNamed(QString(10, u'名'));
        longest.netName = QString(20, u'网');
        longest.phone = QString(50, u'8');
        longest.employer = QString(60, u'单');
        longest.homeAddress = QString(80, u'址');
        longest.email = QString(40, u'm');
        longest.homepage = QString(40, u'页');
        app.reset();
        // The long contact is second, so one next after 全部 reaches it.
        app = std::make_unique<ContactWindow>(QList<Contact>{contactNamed(QStringLiteral("甲")), longest});
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("全部"));
        app->clickButton("下一位按钮");

        const QList<QPair<const char *, QString>> values = {
            {"网名标签", longest.netName},      {"电话标签", longest.phone},
            {"工作单位标签", longest.employer}, {"家庭地址标签", longest.homeAddress},
            {"电子邮件标签", longest.email},    {"主页地址标签", longest.homepage},
        };
        for (const auto &[name, value] : values) {
            const auto *label = app->child<QLabel>(name);
            const QString shown = label->text();
            // A cut text keeps at least one character before …, is a prefix of the value, fits the
            // label's content width and carries the whole value as tool tip.
            QVERIFY2(shown.endsWith(QStringLiteral("…")) && shown.size() > 1, name);
            QVERIFY2(value.startsWith(shown.chopped(1)), name);
            QCOMPARE(label->toolTip(), value);
            QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), name);
        }
        const auto *nameLabel = app->child<QLabel>("姓名标签");
        QCOMPARE(nameLabel->text(), longest.name);
        // A name at its limit still fits, so it is shown whole with no tool tip.
        QVERIFY(nameLabel->toolTip().isEmpty());
    }

    void previousAndNextStopAtBothEnds()
    {
        app->chooseCategory(QStringLiteral("全部"));
        // Previous on the first contact changes nothing; next on the last stays on record 3.
        app->clickButton("上一位按钮");  // at the first: nothing
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        QCOMPARE(app->context.database.recordNumber(), 1);

        app->clickButton("下一位按钮");
        app->clickButton("下一位按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("王五"));
        app->clickButton("下一位按钮");
        QCOMPARE(app->context.database.recordNumber(), 3);
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 3 / 3 )__查找好友"));

        app->clickButton("上一位按钮");
        app->clickButton("上一位按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        app->clickButton("上一位按钮");
        QCOMPARE(app->context.database.recordNumber(), 1);
    }

    void sideMenuAndAcceleratorsStep()
    {
        app->chooseCategory(QStringLiteral("全部"));
        // Side menu item (0, 1) steps forward and (0, 0) back, like next and previous.
        app->clickMenuItem(0, 1);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
        app->clickMenuItem(0, 0);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));

        app->window->activateWindow();
        // Mnemonics reach the buttons only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(app->window));
        // A mnemonic presses its button visibly, so the click comes a moment later.
        QTest::keyClick(app->window, Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
        QTest::keyClick(app->window, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
    }

    // Right after the login or a tab change no file is current: previous and
    // next open the contact file, or the chosen category's view, display its
    // first contact and move from there.
    void navigationReachesTheContactsFirst()
    {
        // No file is current after login, so the first next opens the contact file at 张三 and moves
        // to 李四.
        app->clickButton("下一位按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 2 / 3 )__查找好友"));

        app->selectTab(MainWindow::AddTab);
        app->selectTab(MainWindow::FindTab);
        // After the tab change, previous opens the contact file at its first contact and, already
        // there, stays on 张三.
        app->clickMenuItem(0, 0);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 3 )__查找好友"));

        app->chooseCategory(QStringLiteral("好友"));
        // Closing every file leaves the category view to reopen: next opens it instead of the
        // contact file, shows 李四, the only 好友, and cannot move on.
        app->context.database.closeAll();
        app->clickButton("下一位按钮");
        QVERIFY(categoryViewIsCurrent(app->context));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("李四"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 1 )__查找好友"));
    }

    // Choosing a category shows its first contact and takes its count, so
    // next stops at the category's last contact.
    void nextStopsAtTheEndOfTheCategory()
    {
        // 张三 is the only 同学 among the three, so the count is 1 and next stays on record 1.
        app->chooseCategory(QStringLiteral("同学"));
        QCOMPARE(app->context.contactCount, 1);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        app->clickButton("下一位按钮");
        QCOMPARE(app->context.database.recordNumber(), 1);
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 1 )__查找好友"));
    }

private:
    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(ContactDisplayTest)
#include "contact_display_test.moc"
