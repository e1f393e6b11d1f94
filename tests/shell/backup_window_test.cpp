/*
 * Drives the backup and restore window through a ContactWindow fixture whose message boxes and
 * file dialogs are scripted. init makes a program folder with data, data1, a hidden ".cache"
 * folder and an empty folder. Each test opens the window from a menu item, presses buttons by
 * object name, and checks the two archives "backup" and "backup1", the restored contents, the
 * messages shown and leftover "*.part" files. A restore is answered "是" by pressRestore before the
 * press, because the question box runs inside it. The password dialog is answered by a polling
 * timer, since it is modal and blocks the press.
 */
#include "shell/password_change.h"
#include "shell/login_key.h"
#include "support/busy_line_watch.h"
#include "support/contact_window.h"
#include "support/controls.h"
#include "support/file_contents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

class BackupWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Each test gets a new window holding one contact; cleanup destroys it, so no state passes
        // between tests.
        app = std::make_unique<ContactWindow>(QList<Contact>{contactNamed(QStringLiteral("张三"))});
        QVERIFY(app->isOpen());
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "notes"));
        // The file in the hidden ".cache" folder is neither backed up nor touched by a restore.
        QVERIFY(writeFile(programPath("data/.cache/skipped.txt"), "not backed up"));
        QVERIFY(writeFile(programPath("data1/notes.txt"), "strokes"));
        QVERIFY(QDir().mkpath(programPath("data/empty")));
    }

    void cleanup() { app.reset(); }

    void windowClosesEveryRecordFile()
    {
        // Opening the backup window closes the current record database, so currentPath goes from
        // non-empty to empty.
        QVERIFY(!app->context.database.currentPath().isEmpty());
        QWidget *window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("数据备份和恢复"));
        QCOMPARE(window->size(), QSize(193, 160));
        QCOMPARE(control<QPushButton>(window, "按钮1")->text(), QStringLiteral("备 份"));
        QCOMPARE(control<QPushButton>(window, "按钮2")->text(), QStringLiteral("恢 复"));
        // The tooltip shows the archive folder, which by default is folders.user in native
        // separators.
        QCOMPARE(control<QLabel>(window, "备份位置")->toolTip(), QDir::toNativeSeparators(app->context.folders.user));
        QVERIFY(app->context.database.currentPath().isEmpty());
        window->close();
    }

    void restorePutsBackWhatWasBackedUp()
    {
        QWidget *window = openWindow();
        addDiaryEntries(1);
        press(window, "按钮1");
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("备份成功")});
        QVERIFY(QFileInfo(programPath("backup")).isFile());
        QVERIFY(QFileInfo(programPath("backup1")).isFile());

        // Changes after the backup: some undone by the restore, some not.
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        // Of these changes, the restore brings back the edited and the removed file, keeps the
        // file added later and does not recreate the removed empty folder.
        QVERIFY(QFile::remove(programPath("data1/notes.txt")));
        QVERIFY(writeFile(programPath("data/later.txt"), "added later"));
        QVERIFY(writeFile(programPath("data/.cache/skipped.txt"), "changed, not restored"));
        QVERIFY(QDir(programPath("data/empty")).removeRecursively());
        addDiaryEntries(2);
        // The diary file is made read-only, so the restore must replace a file it cannot write in
        // place.
        QVERIFY(QFile::setPermissions(programPath("data/riji.edb"), QFileDevice::ReadOwner));
        // One entry from before the backup plus two added after it.
        QCOMPARE(diaryCount(), 3);

        pressRestore(window);
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("恢复成功"));
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("notes"));
        QCOMPARE(readFile(programPath("data1/notes.txt")), QByteArray("strokes"));
        QCOMPARE(readFile(programPath("data/later.txt")), QByteArray("added later"));
        QCOMPARE(readFile(programPath("data/.cache/skipped.txt")), QByteArray("changed, not restored"));
        QVERIFY(!QFileInfo::exists(programPath("data/empty")));
        // Read back through the record database: no records of its cache.
        QCOMPARE(diaryCount(), 1);
        // A finished restore leaves no "*.part" files in any folder it wrote.
        QCOMPARE(scratchFiles(), QStringList());
    }

    // After "恢复成功" the title counts the contacts restored.
    void titleFollowsTheRestore()
    {
        QWidget *window = openWindow();
        press(window, "按钮1");
        RecordDatabase &database = app->context.database;
        // Two blank records are added to the contacts file after the backup, and contactCount is
        // set to 3.
        const QString contacts = app->context.dataPath(QStringLiteral("friend"));
        QVERIFY(database.open(contacts, QString()));
        database.makeCurrent(contacts);
        for (int added = 0; added < 2; ++added)
            QVERIFY(database.addRecord({}));
        database.closeAll();
        app->context.contactCount = 3;
        pressRestore(window);
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("恢复成功"));
        // The title shows 1 of 1, so it is computed from the restored contacts and not from the
        // count set above.
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 1 )__启动界面"));
        window->close();
    }

    void secondBackupReplacesTheFirst()
    {
        QWidget *window = openWindow();
        press(window, "按钮1");
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "second"));
        QVERIFY(writeFile(programPath("data1/notes.txt"), "second strokes"));
        press(window, "按钮1");
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "third"));
        QVERIFY(writeFile(programPath("data1/notes.txt"), "third strokes"));
        pressRestore(window);
        // Only the restore asks a question; each backup just reports success.
        QCOMPARE(app->fixture->messages.texts(),
                 (QStringList{QStringLiteral("备份成功"), QStringLiteral("备份成功"), restoreQuestion(), QStringLiteral("恢复成功")}));
        // The restore gives the second backup's contents, so the second backup overwrote the first
        // archives.
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("second"));
        QCOMPARE(readFile(programPath("data1/notes.txt")), QByteArray("second strokes"));
        QCOMPARE(scratchFiles(), QStringList());
    }

    void missingArchiveIsNamed()
    {
        // init makes no archive, so the restore stops at once and names the expected "backup"
        // path.
        press(openWindow(), "按钮2");
        QCOMPARE(app->fixture->messages.texts(),
                 QStringList{QStringLiteral("找不到备份文件%1，请先备份。").arg(QDir::toNativeSeparators(programPath("backup")))});
    }

    // A damaged archive, the data archive or the content one, stops the
    // restore before any file of either is written.
    void damagedArchiveWritesNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("truncate");
        QTest::newRow("data archive cut short") << "backup" << true;
        QTest::newRow("content archive with a flipped bit") << "backup1" << false;
    }

    void damagedArchiveWritesNothing()
    {
        QFETCH(QString, archive);
        QFETCH(bool, truncate);
        QWidget *window = openWindow();
        press(window, "按钮1");
        QByteArray bytes = readFile(programPath(archive));
        // Truncating drops the last byte; otherwise the lowest bit of the fourth byte from the end
        // is flipped.
        if (truncate)
            bytes.chop(1);
        else
            bytes[bytes.size() - 4] = char(bytes[bytes.size() - 4] ^ 0x01);
        QVERIFY(writeFile(programPath(archive), bytes));
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        QVERIFY(writeFile(programPath("data1/notes.txt"), "changed"));

        pressRestore(window);
        QCOMPARE(app->fixture->messages.texts().last(),
                 QStringLiteral("备份文件%1已损坏，无法恢复。").arg(QDir::toNativeSeparators(programPath(archive))));
        // Files belonging to both archives keep their changed contents, so neither archive was
        // partly applied.
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("changed"));
        QCOMPARE(readFile(programPath("data1/notes.txt")), QByteArray("changed"));
    }

    // The question comes first, with the time of the backup; "否" (the
    // default) changes nothing.
    void restoreAsksFirst()
    {
        QWidget *window = openWindow();
        press(window, "按钮1");
        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        press(window, "按钮2");
        const MessageRequest asked = app->fixture->messages.requests.last();
        QCOMPARE(asked.text, restoreQuestion());
        QVERIFY(asked.buttons == MessageButtons::YesNo);
        // No answer was scripted, so the question got the default "否": only the success message
        // and the question were shown, and no restore ran.
        QCOMPARE(app->fixture->messages.texts().size(), 2);
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("changed"));
    }

    // The archives go to the folder chosen, which is remembered; a folder
    // inside the data folder is refused.
    void archivesLiveInTheFolderChosen()
    {
        QTemporaryDir elsewhere;
        QWidget *window = openWindow();
        // The first answer lies inside the data folder and is refused with a message.
        app->fixture->files.answers.enqueue(programPath("data/sub/backup"));
        press(window, "位置按钮");
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("备份文件不能放在数据文件夹或内容文件夹中。"));
        app->fixture->files.answers.enqueue(elsewhere.path() + QStringLiteral("/backup"));
        press(window, "位置按钮");
        // Only the folder of the chosen path is kept as the location; the file name "backup" is
        // dropped.
        QCOMPARE(control<QLabel>(window, "备份位置")->toolTip(), QDir::toNativeSeparators(elsewhere.path()));
        press(window, "按钮1");
        QVERIFY(QFileInfo(elsewhere.path() + QStringLiteral("/backup")).isFile());
        QVERIFY(QFileInfo(elsewhere.path() + QStringLiteral("/backup1")).isFile());
        // Nothing was written to the default location once another folder was chosen.
        QVERIFY(!QFileInfo::exists(programPath("backup")));
        window->close();

        QVERIFY(writeFile(programPath("data/sub/notes.txt"), "changed"));
        window = openWindow();
        // Reopening the window shows the same folder, so the choice is remembered.
        QCOMPARE(control<QLabel>(window, "备份位置")->toolTip(), QDir::toNativeSeparators(elsewhere.path()));
        app->fixture->messages.script(MessageAnswer::Yes);
        press(window, "按钮2");
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("恢复成功"));
        QCOMPARE(readFile(programPath("data/sub/notes.txt")), QByteArray("notes"));
        // The dialog request joins kind, caption, suggested path and filter with "|". The
        // suggestion is still the default folder because the first answer was refused.
        QCOMPARE(app->fixture->files.requests.last(),
                 QStringLiteral("save|选择备份文件的位置|%1/backup|备份文件 (backup)").arg(app->context.folders.user));
    }

    // A backup made under another password asks for it and re-keys the
    // restored files to the current one. The restore shows the busy sign,
    // but not while the password is asked for.
    void backupUnderAnotherPasswordAsksForIt()
    {
        QWidget *window = openWindow();
        addDiaryEntries(1);
        press(window, "按钮1");
        window->close();
        // The password is changed after the backup, so the archives hold files keyed to the empty
        // password.
        QCOMPARE(changeDataPassword(app->context.database, programPath("data"), QString(), QStringLiteral("新")).outcome,
                 PasswordChangeResult::Changed);
        // The login key is updated so the window's current key matches the new password.
        app->context.loginKey = loginKeyOf(programPath("data"), QStringLiteral("新")).value_or(QString());

        window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const BusyLineWatch busy(control<QLabel>(window, "等待提示"));
        // Starts true so that a false value proves the poll found the dialog and saw no override
        // cursor.
        bool waitCursorWhileAsked = true;
        // The empty string is the password that was in force when the backup was made.
        answerBackupPassword(QString(), &waitCursorWhileAsked);
        pressRestore(window);
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("恢复成功"));
        QVERIFY(busy.showed(QStringLiteral("正在恢复…")));
        QVERIFY(busy.showed(QStringLiteral("正在验证密码…")));
        QVERIFY(!waitCursorWhileAsked);
        QVERIFY(!QGuiApplication::overrideCursor());
        RecordDatabase &database = app->context.database;
        const QString diary = app->context.dataPath(QStringLiteral("riji"));
        // Opening the restored diary with the new login key and finding its one record shows it
        // was re-keyed.
        QVERIFY(database.open(diary, app->context.loginKey));
        database.makeCurrent(diary);
        QCOMPARE(database.recordCount(), 1);
        database.closeAll();
    }

    // Links and special files are not backed up, and the box names them.
    void backupNamesTheLinksLeftOut()
    {
        // The link is listed relative to folders.user, not as a full path.
        QVERIFY(QFile::link(programPath("data/sub/notes.txt"), programPath("data/notes-link")));
        press(openWindow(), "按钮1");
        QCOMPARE(app->fixture->messages.texts(),
                 QStringList{QStringLiteral("备份成功\n以下链接或特殊文件不是普通文件，没有备份：\n%1")
                                 .arg(QDir::toNativeSeparators(QStringLiteral("data/notes-link")))});
    }

    void failedBackupSaysWhy()
    {
        // A non-empty folder stands where "backup1" must go, so writing that archive fails and the
        // box names it.
        QVERIFY(QDir().mkpath(programPath("backup1/in the way")));
        press(openWindow(), "按钮1");
        QCOMPARE(app->fixture->messages.texts(),
                 QStringList{QStringLiteral("写出文件%1失败！").arg(QDir::toNativeSeparators(programPath("backup1")))});
    }

    // While a backup runs, window events flow but a second press and
    // closing the window are refused.
    void secondPressWhileRunningIsRefused()
    {
        // 24 MiB of seeded random data, which cannot be compressed, so the backup runs long enough
        // for the timer below to fire during it.
        QByteArray big(24 << 20, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
        QVERIFY(writeFile(programPath("data/photos.bin"), big));
        QPointer<QWidget> window = openWindow();
        bool sawRun = false;
        // The zero timer fires from the event loop that runs while the backup works, because the
        // press at the end of the test does not return until the backup ends.
        QTimer::singleShot(0, window, [&] {
            sawRun = true;
            QVERIFY(control<QProgressBar>(window, "进度条")->isVisible());
            QVERIFY(!control<QPushButton>(window, "按钮1")->isEnabled());
            QVERIFY(!control<QPushButton>(window, "按钮2")->isEnabled());
            // Both presses and the close are refused while the run lasts.
            press(window, "按钮1");
            press(window, "按钮2");
            window->close();
        });
        press(window, "按钮1");
        QVERIFY(sawRun);
        // QPointer would be null if the window had been deleted, so this shows the close was
        // refused.
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(control<QPushButton>(window, "按钮1")->isEnabled());
        QVERIFY(control<QProgressBar>(window, "进度条")->isHidden());
        // A single success message shows the second press started no second backup.
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("备份成功")});
        window->close();
    }

private:
    QString programPath(const QString &name) const { return app->context.folders.user + QLatin1Char('/') + name; }

    QWidget *openWindow()
    {
        app->clickMenuItem(6, 0);
        QWidget *window = QApplication::activeModalWidget();
        // A pointer cannot be returned through QVERIFY, so a missing window ends the whole run
        // with qFatal.
        if (!window || window->objectName() != QStringLiteral("数据备份和恢复"))
            qFatal("the backup window did not open");
        return window;
    }

    static void press(QWidget *window, const char *button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }

    // Types password into the window "备份时的密码" once it opens and presses
    // OK; records in waitCursor, when given, whether the wait cursor showed
    // over it.
    static void answerBackupPassword(const QString &password, bool *waitCursor = nullptr)
    {
        // The timer has no parent and deletes itself once it finds the dialog. Polling every 10 ms
        // is needed because the dialog's modal loop blocks the code that opened it.
        auto *poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, password, waitCursor] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QStringLiteral("备份时的密码"))
                return;
            poll->stop();
            poll->deleteLater();
            if (waitCursor)
                *waitCursor = QGuiApplication::overrideCursor() != nullptr;
            auto *edit = control<QLineEdit>(modal, "备份密码编辑框");
            // A failing check here returns only from the lambda, and the OK button is then never
            // clicked.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->accessibleName(), QStringLiteral("请输入备份时的密码"));
            ContactWindow::typeText(edit, password);
            modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        poll->start();
    }

    // Presses "恢 复" and answers "是" to its question.
    void pressRestore(QWidget *window)
    {
        // The answer must be scripted before the press, since the question box is shown inside it.
        app->fixture->messages.script(MessageAnswer::Yes);
        press(window, "按钮2");
    }

    QString restoreQuestion() const
    {
        // The expected question embeds the modification time of "backup" in the format given here.
        return QStringLiteral("恢复将用备份替换现有的全部数据，确定吗？\n备份时间：%1")
            .arg(QFileInfo(programPath("backup")).lastModified().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
    }

    void addDiaryEntries(int count)
    {
        RecordDatabase &database = app->context.database;
        const QString diary = app->context.dataPath(QStringLiteral("riji"));
        QVERIFY(database.open(diary, QString()));
        database.makeCurrent(diary);
        for (int entry = 0; entry < count; ++entry)
            QVERIFY(database.addRecord({QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("2026年3月5日")}));
        database.closeAll();
    }

    int diaryCount()
    {
        RecordDatabase &database = app->context.database;
        const QString diary = app->context.dataPath(QStringLiteral("riji"));
        // -1 tells a database that cannot be opened apart from an empty one.
        if (!database.open(diary, QString()))
            return -1;
        database.makeCurrent(diary);
        const int count = database.recordCount();
        database.closeAll();
        return count;
    }

    // Files a run left beside the archives or the restored files.
    QStringList scratchFiles() const
    {
        QStringList found;
        // "." is folders.user itself, where the archives are written.
        for (const QString &folder : {QStringLiteral("."), QStringLiteral("data"), QStringLiteral("data/sub"), QStringLiteral("data1")})
            found += QDir(programPath(folder)).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        return found;
    }

    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(BackupWindowTest)
#include "backup_window_test.moc"
