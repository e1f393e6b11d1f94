/*
 * Drives the contact window through adding, deleting, the record editor and the notes viewer, then
 * checks what reached the stored contact files, the form, the title and the message fixture. Each
 * test starts from a fresh ContactWindow seeded with three contacts. Two of the seeds share a
 * category, and the third has empty notes. writeFile puts files in a temporary directory, and the
 * file-dialog fixture hands their paths back in the order they were queued. Message boxes are
 * answered from a script set before the click. Modal dialogs are handled by a callback registered
 * with whenModalOpens before the action that opens them, and each callback closes its dialog once
 * it is done.
 */
#include "platform/widgets/picture_box.h"
#include "support/contact_window.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Sets notes on top of contactNamed so that init can give each seed its own notes, including one
// with an embedded line break and one with none.
Contact withNotes(const QString &name, const QString &category, const QString &notes)
{
    Contact contact = contactNamed(name, category);
    contact.notes = notes;
    return contact;
}

// Object names of every QLineEdit on the add tab that a successful add must leave empty. The notes
// box, the two combo boxes and the photo box are not QLineEdits, so they are checked one by one
// after the loop.
const QStringList formEdits = {"姓名编辑框1", "网名编辑框1", "出生年月编辑框1", "电话编辑框1", "邮编编辑框1",
                               "呼机编辑框1", "地址编辑框1", "家庭地址编辑框", "邮件编辑框1", "主页编辑框1"};

}  // namespace

class ContactEditingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test slot. The seeds are stored in this order, so record 1 has multi-line
    // notes, record 2 is in its own category, and records 1 and 3 form the two-record category
    // view that many tests open. files must be valid because writeFile writes the picture files
    // there.
    void init()
    {
        app = std::make_unique<ContactWindow>(QList<Contact>{
            withNotes(QStringLiteral("张三"), QStringLiteral("同学"), QStringLiteral("爱好：围棋\n会计")),
            withNotes(QStringLiteral("李四"), QStringLiteral("好友"), QStringLiteral("喜欢爬山")),
            withNotes(QStringLiteral("王五"), QStringLiteral("同学"), QString()),
        });
        QVERIFY(app->isOpen());
        QVERIFY(files.isValid());
    }

    // Destroying the window after each test lets the next init build a fresh fixture. The
    // single-contact delete test relies on the same reset.
    void cleanup() { app.reset(); }

    void addStoresTheFormAndEmptiesIt()
    {
        app->selectTab(MainWindow::AddTab);
        const QByteArray photo = pictureBytes(Qt::blue);
        // The queued path answers the file request made by menu entry (1, 0), so the photo box
        // holds the blue picture before any text is entered.
        app->fixture->files.answers.enqueue(writeFile(QStringLiteral("photo.png"), photo));
        app->clickMenuItem(1, 0);
        QVERIFY(app->child<PictureBox>("像片图片框3")->hasPicture());

        // The name has inner and outer spaces and is expected stored with all of them removed. The
        // net name keeps its surrounding spaces, so trimming applies only to the name.
        edit("姓名编辑框1")->setText(QStringLiteral(" 赵 六 "));
        edit("网名编辑框1")->setText(QStringLiteral(" 小赵 "));
        edit("出生年月编辑框1")->setText(QStringLiteral("1990年"));
        edit("电话编辑框1")->setText(QStringLiteral("123 456"));
        // These two are typed key by key rather than set, so the boxes handle each key. The stored
        // postcode is 12345 from "0a12345" and the QQ number is 888 from "88x8".
        QTest::keyClicks(edit("邮编编辑框1"), QStringLiteral("0a12345"));
        QTest::keyClicks(edit("呼机编辑框1"), QStringLiteral("88x8"));
        edit("地址编辑框1")->setText(QStringLiteral("某公司"));
        edit("家庭地址编辑框")->setText(QStringLiteral("某街 3 号"));
        edit("邮件编辑框1")->setText(QStringLiteral("zhao@example.cn"));
        edit("主页编辑框1")->setText(QStringLiteral("zhao.example.cn"));
        app->child<QPlainTextEdit>("备注编辑框1")->setPlainText(QStringLiteral("职业：教师"));
        // Index 1 stores male as false. Index 0, which the emptied form returns to, stores male as
        // true, as emptyDigitBoxesStoreZero shows.
        app->child<QComboBox>("性别组合框1")->setCurrentIndex(1);
        app->child<QComboBox>("组合框5")->setEditText(QStringLiteral("邻居"));
        // The window is activated and awaited before the click so that the later focusWidget
        // comparison can see the name box.
        app->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->window));

        app->clickButton("加入");

        Contact expected;
        expected.name = QStringLiteral("赵六");
        expected.netName = QStringLiteral(" 小赵 ");
        expected.male = false;
        expected.postcode = 12345;
        expected.phone = QStringLiteral("123 456");
        expected.employer = QStringLiteral("某公司");
        expected.qq = 888;
        expected.born = QStringLiteral("1990年");
        expected.email = QStringLiteral("zhao@example.cn");
        expected.homepage = QStringLiteral("zhao.example.cn");
        expected.notes = QStringLiteral("职业：教师");
        expected.photo = photo;
        expected.homeAddress = QStringLiteral("某街 3 号");
        expected.category = QStringLiteral("邻居");
        // The add appends a fourth record to the friend file and leaves that file as the
        // database's current path.
        const QList<Contact> stored = storedContacts(app->context.database, app->context.dataPath("friend"));
        QCOMPARE(stored.size(), 4);
        QVERIFY(stored.last() == expected);
        QCOMPARE(app->context.database.currentPath(), app->context.dataPath("friend"));

        // The box name doubles as the failure message, so a box left filled is named in the test
        // output.
        for (const QString &name : formEdits)
            QVERIFY2(edit(name.toUtf8().constData())->text().isEmpty(), qPrintable(name));
        QVERIFY(app->child<QPlainTextEdit>("备注编辑框1")->toPlainText().isEmpty());
        QCOMPARE(app->child<QComboBox>("性别组合框1")->currentIndex(), 0);
        QVERIFY(app->child<QComboBox>("组合框5")->currentText().isEmpty());
        QVERIFY(!app->child<PictureBox>("像片图片框3")->hasPicture());
        // Focus is expected back in the name box after the form is emptied.
        QCOMPARE(QApplication::focusWidget(), edit("姓名编辑框1"));
        // The new contact is shown and counted.
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 4 / 4 )__加入好友"));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("赵六"));
        QCOMPARE(app->context.contactCount, 4);
        // A successful add shows no message box.
        QVERIFY(app->fixture->messages.requests.isEmpty());
    }

    // Only the name is filled. The empty postcode and QQ boxes store 0, the untouched sex combo
    // stores male, and the photo and category stay empty.
    void emptyDigitBoxesStoreZero()
    {
        app->selectTab(MainWindow::AddTab);
        edit("姓名编辑框1")->setText(QStringLiteral("孙八"));
        app->clickButton("加入");
        const Contact added = storedContacts(app->context.database, app->context.dataPath("friend")).last();
        QCOMPARE(added.name, QStringLiteral("孙八"));
        QCOMPARE(added.postcode, 0.0);
        QCOMPARE(added.qq, 0.0);
        QVERIFY(added.male);
        QVERIFY(added.photo.isEmpty());
        QVERIFY(added.category.isEmpty());
    }

    // Two rows fail on the name, which counts as missing when it is empty or only spaces. The
    // third row has a valid name but sets a wrong loginKey, so the contact file will not open and
    // the add reports its own failure message.
    void addRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "" << "" << "姓名未输入！";
        QTest::newRow("name of spaces") << "   " << "" << "姓名未输入！";
        QTest::newRow("contact file will not open") << "孙八" << "wrong" << "加入好友失败！";
    }

    void addRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        app->selectTab(MainWindow::AddTab);
        edit("姓名编辑框1")->setText(name);
        edit("电话编辑框1")->setText(QStringLiteral("123"));
        // The add uses this key when it opens the contact file, so a bad key turns an otherwise
        // valid add into the failure message.
        app->context.loginKey = password;
        app->clickButton("加入");

        const QList<MessageRequest> &shown = app->fixture->messages.requests;
        // Exactly one stop-icon error box appears. The form keeps what was typed, and the friend
        // file still holds its three seeds.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].caption, QStringLiteral("错误"));
        QCOMPARE(shown[0].icon, MessageIcon::Stop);
        QCOMPARE(edit("姓名编辑框1")->text(), name);  // kept for correction
        QCOMPARE(edit("电话编辑框1")->text(), QStringLiteral("123"));
        QCOMPARE(app->storedNames("friend").size(), 3);
    }

    // A cancelled choice keeps the photo; bytes that are no picture are
    // kept and stored as they are, shown as an empty box.
    void photoChoice()
    {
        app->selectTab(MainWindow::AddTab);
        auto *photo = app->child<PictureBox>("像片图片框3");
        const QByteArray notAPicture("no picture here");
        // Two answers for two clicks. The first is a file of text bytes. The second is an empty
        // path, the cancelled choice, which must leave the first bytes in the box.
        app->fixture->files.answers.enqueue(writeFile(QStringLiteral("notes.txt"), notAPicture));
        app->fixture->files.answers.enqueue(QString());
        app->clickMenuItem(1, 0);
        app->clickMenuItem(1, 0);
        // Both clicks reached the file fixture. The box holds the text bytes but reports no
        // picture, and those bytes are stored unchanged on the add.
        QCOMPARE(app->fixture->files.requests.size(), 2);
        QVERIFY(!photo->hasPicture());
        QCOMPARE(photo->pictureBytes(), notAPicture);

        edit("姓名编辑框1")->setText(QStringLiteral("孙八"));
        app->clickButton("加入");
        const Contact added = storedContacts(app->context.database, app->context.dataPath("friend")).last();
        QCOMPARE(added.photo, notAPicture);
    }

    // Record 2 is current when delete is asked. Yes removes it and shows record 1, while No keeps
    // all three records and stays on record 2. The count must follow the stored names.
    void deleteAsks_data()
    {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yes") << MessageAnswer::Yes << QStringList{"张三", "王五"} << "张三";
        QTest::newRow("no") << MessageAnswer::No << QStringList{"张三", "李四", "王五"} << "李四";
    }

    void deleteAsks()
    {
        QFETCH(MessageAnswer, answer);
        QFETCH(QStringList, names);
        QFETCH(QString, shown);
        showAllAndStepTo(2);
        // The answer is scripted before menu entry (0, 2) is clicked, because that delete asks one
        // yes/no question before acting.
        app->fixture->messages.script(answer);
        app->clickMenuItem(0, 2);

        const QList<MessageRequest> &asked = app->fixture->messages.requests;
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QStringLiteral("你真的要删除当前好友吗？"));
        QCOMPARE(asked[0].caption, QStringLiteral("询问"));
        QCOMPARE(asked[0].icon, MessageIcon::Question);
        QCOMPARE(asked[0].buttons, MessageButtons::YesNo);
        QCOMPARE(app->storedNames("friend"), names);
        QCOMPARE(app->labelText("姓名标签"), shown);
        QCOMPARE(app->context.contactCount, names.size());
    }

    void deleteWithoutRecordDoesNothing()
    {
        // A category that no contact has leaves no current record, so the delete entry asks
        // nothing.
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("工作"));  // no contact has it
        app->clickMenuItem(0, 2);
        QVERIFY(app->fixture->messages.requests.isEmpty());
    }

    void deletingTheLastContactLeavesNothingToShow()
    {
        app.reset();  // a fixture closes every window left open, so the old one goes first
        app = std::make_unique<ContactWindow>(QList<Contact>{contactNamed(QStringLiteral("张三"))});
        QVERIFY(app->isOpen());
        // With a single record, a confirmed delete empties the friend file, blanks the name label
        // and sets the count to zero.
        showAllAndStepTo(1);
        app->fixture->messages.script(MessageAnswer::Yes);
        app->clickMenuItem(0, 2);
        QVERIFY(app->storedNames("friend").isEmpty());
        QVERIFY(app->labelText("姓名标签").isEmpty());
        QCOMPARE(app->context.contactCount, 0);
    }

    // Deleting a contact shown in a category removes it from the contact
    // file too, so it does not come back when the view is emptied.
    void deleteInACategoryReachesTheContactFile()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        // Next moves from the first record of the category view to the second, which is the one
        // deleted.
        app->clickButton("下一位按钮");
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("王五"));
        app->fixture->messages.script(MessageAnswer::Yes);
        app->clickMenuItem(0, 2);

        // friend0 holds the category view and becomes the current path. Both friend0 and friend
        // lose the record, and the title shows 1 / 1 for the one left in the view.
        QCOMPARE(app->storedNames("friend0"), QStringList{"张三"});
        QCOMPARE(app->storedNames("friend"), (QStringList{"张三", "李四"}));
        QCOMPARE(app->context.database.currentPath(), app->context.dataPath("friend0"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 1 )__查找好友"));
    }

    void modifyInTheRecordEditor_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("row");
        // row is where the third seed sits in the editor's table: 2 over the full file and 1 over
        // the two-record category view. Either way, stored[2] in the friend file is the record
        // that must change.
        QTest::newRow("contact file") << "全部" << 2;
        QTest::newRow("category view") << "同学" << 1;
    }

    // The editor opens over the current file; a change made in a category
    // reaches the contact file as well.
    void modifyInTheRecordEditor()
    {
        QFETCH(QString, category);
        QFETCH(int, row);
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(category);
        const QByteArray photo = pictureBytes(Qt::green);
        app->fixture->files.answers.enqueue(writeFile(QStringLiteral("photo.png"), photo));
        QString title;
        QStringList shown;
        bool centred = false;
        // Runs while the editor is modal. It records the title, the centring and three header or
        // cell texts. It then changes sex, name and phone in the chosen row, loads the queued
        // picture through 读入字节集, and closes the editor.
        ContactWindow::whenModalOpens([&](QWidget *editor) {
            title = editor->windowTitle();
            centred = centredOver(editor, app->window);
            auto *table = editor->findChild<QTableWidget *>(QStringLiteral("记录表"));
            shown = QStringList{table->horizontalHeaderItem(2)->text(), table->item(row, 2)->text(),
                                table->horizontalHeaderItem(6)->text()};
            table->item(row, 2)->setText(QStringLiteral("女"));
            table->item(row, 0)->setText(QStringLiteral("王小五"));
            table->item(row, 4)->setText(QStringLiteral("555"));
            // Column 11 is made current before 读入字节集 is pressed, and the loaded bytes end up as
            // that record's photo.
            table->setCurrentCell(row, 11);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("读入字节集")), Qt::LeftButton);
            editor->close();
        });
        // Menu entry (0, 3) opens the editor, so the callback above has to be registered before
        // this click.
        app->clickMenuItem(0, 3);

        QCOMPARE(title, QStringLiteral("通信记录编辑"));
        // Column 2 shows sex as text, 男 for the still-unchanged seed, and column 6 is headed QQ号码.
        QCOMPARE(shown, (QStringList{"性别", "男", "QQ号码"}));
        QVERIFY(centred);
        const QList<Contact> stored = storedContacts(app->context.database, app->context.dataPath("friend"));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[2].name, QStringLiteral("王小五"));
        QCOMPARE(stored[2].phone, QStringLiteral("555"));
        QVERIFY(!stored[2].male);
        QCOMPARE(stored[2].photo, photo);
        // Editing other cells leaves the empty notes of the third seed empty.
        QCOMPARE(stored[2].notes, QString());
        QCOMPARE(stored[0].name, QStringLiteral("张三"));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));  // the first record is shown
        // After the editor closes, the database is back on record 1 whichever view it was opened
        // over.
        QCOMPARE(app->context.database.recordNumber(), 1);
    }

    void photoChangedAloneInACategoryReachesTheContactFile()
    {
        // Only the photo cell of row 0 changes in the category view. The change must still reach
        // record 1 of the friend file, not only the view's copy.
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        const QByteArray photo = pictureBytes(Qt::yellow);
        app->fixture->files.answers.enqueue(writeFile(QStringLiteral("photo.png"), photo));
        ContactWindow::whenModalOpens([](QWidget *editor) {
            editor->findChild<QTableWidget *>(QStringLiteral("记录表"))->setCurrentCell(0, 11);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("读入字节集")), Qt::LeftButton);
            editor->close();
        });
        app->clickMenuItem(0, 3);
        QCOMPARE(storedContacts(app->context.database, app->context.dataPath("friend"))[0].photo, photo);
    }

    void deleteInTheEditorReachesTheContactFile()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        // Row 0 of the category editor is deleted. Afterwards friend0 keeps only the other record,
        // friend loses the first seed, and the count follows the view's single remaining record.
        ContactWindow::whenModalOpens([](QWidget *editor) {
            auto *table = editor->findChild<QTableWidget *>(QStringLiteral("记录表"));
            table->setCurrentCell(0, 0);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("删除记录")), Qt::LeftButton);
            editor->close();
        });
        // The Yes answer is scripted before the editor opens, because the delete inside the editor
        // asks its question while the editor is still open.
        app->fixture->messages.script(MessageAnswer::Yes);
        app->clickMenuItem(0, 3);
        QCOMPARE(app->storedNames("friend0"), QStringList{"王五"});
        QCOMPARE(app->storedNames("friend"), (QStringList{"李四", "王五"}));
        QCOMPARE(app->context.contactCount, 1);
    }

    // A record added in a category becomes a contact, and its copy stays
    // linked to it for later changes.
    void addInTheEditorBecomesAContact()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        // Two passes. The first finds the view's two rows and adds an empty third row. The second
        // finds three rows and only renames row 2, so the rename must reach the same contact in
        // friend rather than add another.
        for (const QString &name : {QStringLiteral("新人"), QStringLiteral("新人甲")}) {
            ContactWindow::whenModalOpens([name](QWidget *editor) {
                auto *table = editor->findChild<QTableWidget *>(QStringLiteral("记录表"));
                if (table->rowCount() == 2)
                    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("增加空记录")), Qt::LeftButton);
                table->item(2, 0)->setText(name);
                editor->close();
            });
            app->clickMenuItem(0, 3);
            QCOMPARE(app->storedNames("friend0"), (QStringList{"张三", "王五", name}));
            QCOMPARE(app->storedNames("friend"), (QStringList{"张三", "李四", "王五", name}));
        }
        // Afterwards record 1 is shown, and the count is the three records of the category view.
        QCOMPARE(app->context.database.recordNumber(), 1);
        QCOMPARE(app->context.contactCount, 3);
    }

    // The viewer reads the notes of the record last displayed and takes no
    // typing: notes are changed through 修改.
    void noteViewer()
    {
        showAllAndStepTo(1);
        QString caption;
        QString notes;
        QSize size;
        bool filled = false;
        bool centred = false;
        // The notes box is expected to fill the viewer's client rect. Focus and typing are tried
        // so that the text read back shows that typed keys did not change it.
        ContactWindow::whenModalOpens([&](QWidget *viewer) {
            caption = viewer->windowTitle();
            size = viewer->size();
            auto *box = viewer->findChild<QPlainTextEdit *>(QStringLiteral("备注编辑框"));
            filled = box->geometry() == viewer->rect();
            centred = centredOver(viewer, app->window);
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("typed"));
            notes = box->toPlainText();
            viewer->close();
        });
        // 按钮1 opens the notes viewer for the record currently displayed.
        app->clickButton("按钮1");
        QCOMPARE(caption, QStringLiteral("备注查看"));
        // The viewer is expected at this fixed size.
        QCOMPARE(size, QSize(571, 425));
        QVERIFY(filled);
        QVERIFY(centred);
        QCOMPARE(notes, QStringLiteral("爱好：围棋\n会计"));
    }

    // Choosing a category shows its first contact, and the viewer the notes
    // of the contact shown.
    void noteViewerAfterAnotherCategory()
    {
        // Record 2 is displayed before the category change, so a viewer still reading that record
        // would show its notes instead of record 1's.
        showAllAndStepTo(2);
        app->chooseCategory(QStringLiteral("同学"));
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        QString notes;
        ContactWindow::whenModalOpens([&](QWidget *viewer) {
            notes = viewer->findChild<QPlainTextEdit *>(QStringLiteral("备注编辑框"))->toPlainText();
            viewer->close();
        });
        app->clickButton("按钮1");
        QCOMPARE(notes, QStringLiteral("爱好：围棋\n会计"));
        QCOMPARE(app->context.database.recordNumber(), 1);
    }

private:
    // Finds a line edit on the window by object name through the window's child helper.
    QLineEdit *edit(const char *name) const { return app->child<QLineEdit>(name); }

    // Writes the bytes into the temporary directory and returns the full path, which tests queue
    // as a file-dialog answer. The QFile closes when it goes out of scope, so the bytes are on
    // disk before the path is used.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // "全部" on the find tab, then next until record `number` is shown.
    void showAllAndStepTo(int number)
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("全部"));
        // The next/previous pair returns to the starting record, which the loop counts as record
        // 1. For number 2, the loop then clicks next once more.
        app->clickButton("下一位按钮");
        app->clickButton("上一位按钮");
        for (int step = 1; step < number; ++step)
            app->clickButton("下一位按钮");
    }

    // The window under test. It is replaced in init and released in cleanup and in the
    // single-contact delete test.
    std::unique_ptr<ContactWindow> app;
    // Lives as long as the test object, so the files it holds stay readable across each test's
    // clicks.
    QTemporaryDir files;
};

// Creates the application object and runs each private slot, with init before and cleanup after
// every one.
QTEST_MAIN(ContactEditingTest)
#include "contact_editing_test.moc"
