/*
 * Drives login through the password window against a fresh fixture holding three contacts, and
 * checks either that the main window opens or that exactly one failure message and one quit
 * request follow. `init` builds the fixture and `cleanup` deletes any named top-level windows
 * before dropping it, because the windows are built from the fixture's context. Windows close
 * themselves with deferred deletion, so each test flushes deferred deletes before checking that
 * they are gone. The rekeying tests snapshot every data folder file before login and compare it
 * afterwards. They also run the external key tool against the folder.
 */
#include "app/main_window.h"
#include "app/password_window.h"
#include "shell/login_key.h"
#include "shell/password_change.h"
#include "support/busy_line_watch.h"
#include "support/fake_services.h"
#include "support/file_contents.h"
#include "support/window_checks.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include "platform/widgets/graphic_button.h"

using namespace qm;
using namespace qm::test;

namespace {

// Returns the first top-level widget with this object name, or null, so tests can reach windows
// that the code under test creates itself.
QWidget *topLevel(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

void flushDeletes()
{
    // No event loop runs between test steps, so `deleteLater` targets die only here; QPointer
    // checks after this call then read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A fresh fixture per test keeps files and recorded requests from leaking between rows;
        // three contacts give the later "( 1 / 3 )" title and `contactCount` of 3.
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(3));
    }

    void cleanup()
    {
        // Deleting null is a no-op, so a test that opened neither window still cleans up.
        delete topLevel(QStringLiteral("主窗口"));
        delete topLevel(QStringLiteral("密码窗口"));
        flushDeletes();
        fixture.reset();
    }

    void passwordWindowLayout()
    {
        PasswordWindow window(fixture->context);
        QCOMPARE(window.windowTitle(), QStringLiteral("密码输入"));
        QCOMPARE(window.size(), QSize(206, 123));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // The outline is cut before the window is shown: corners lie outside.
        QVERIFY(cutAtEveryCorner(&window));
        auto *edit = window.findChild<QLineEdit *>(QStringLiteral("编辑框1"));
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // Four typed characters must show as four mask characters; 32767 is QLineEdit's default
        // length limit.
        QTest::keyClicks(edit, QStringLiteral("pw12"));
        QCOMPARE(edit->displayText(), QStringLiteral("****"));
        QCOMPARE(edit->maxLength(), 32767);
        auto *confirm = window.findChild<QPushButton *>(QStringLiteral("按钮1"));
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("按钮"));
        auto *close = window.findChild<GraphicButton *>(QStringLiteral("图形按钮1"));
        QVERIFY(close);
        QCOMPARE(close->size(), QSize(16, 16));
    }

    void login_data()
    {
        // An empty `filePassword` leaves the contact file unkeyed; `typed` is compared exactly, so
        // the leading-space row must fail.
        QTest::addColumn<QString>("filePassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pressEnter");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("empty password, empty file key") << "" << "" << false << true;
        QTest::newRow("right password by Enter") << "s3cret" << "s3cret" << true << true;
        QTest::newRow("right password by button") << "s3cret" << "s3cret" << false << true;
        QTest::newRow("password is not trimmed") << "s3cret" << " s3cret" << false << false;
        QTest::newRow("wrong password") << "s3cret" << "guess" << false << false;
        QTest::newRow("empty password on a keyed file") << "s3cret" << "" << true << false;
        QTest::newRow("a password on a plain file") << "" << "guess" << false << false;
    }

    void login()
    {
        QFETCH(QString, filePassword);
        QFETCH(QString, typed);
        QFETCH(bool, pressEnter);
        QFETCH(bool, loggedIn);
        AppContext &context = fixture->context;
        // Keys only the contact file, then closes everything so login starts with no file open.
        if (!filePassword.isEmpty()) {
            const QString contacts = context.dataPath(QStringLiteral("friend"));
            QVERIFY(context.database.open(contacts, QString()));
            context.database.makeCurrent(contacts);
            context.database.setPassword(filePassword);
            context.database.closeAll();
        }

        QPointer<PasswordWindow> passwordWindow = new PasswordWindow(context);
        passwordWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(passwordWindow));
        // The watch must exist before the click so it can record what the label showed during the
        // check.
        const BusyLineWatch busy(passwordWindow->findChild<QLabel *>(QStringLiteral("等待提示")));
        auto *edit = passwordWindow->findChild<QLineEdit *>(QStringLiteral("编辑框1"));
        QTest::keyClicks(edit, typed);
        if (pressEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(passwordWindow->findChild<QPushButton *>(QStringLiteral("按钮1")), Qt::LeftButton);
        // While the password was tried, the line said so under the wait
        // cursor; the cursor is the ordinary one again afterwards.
        QVERIFY(busy.showed(QStringLiteral("正在验证密码…")));
        QVERIFY(!QGuiApplication::overrideCursor());
        flushDeletes();

        QVERIFY(!passwordWindow);
        auto *mainWindow = topLevel(QStringLiteral("主窗口"));
        if (loggedIn) {
            QVERIFY(fixture->messages.requests.isEmpty());
            QCOMPARE(fixture->exit.quitCount, 0);
            QVERIFY(mainWindow && mainWindow->isVisible());
            QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Quillmere"));
            QCOMPARE(mainWindow->findChild<QLabel *>(QStringLiteral("透明标签2"))->text(),
                     QStringLiteral("Quillmere ( 1 / 3 )__启动界面"));
            QCOMPARE(context.contactCount, 3);
            QCOMPARE(context.database.currentPath(), context.dataPath(QStringLiteral("friend")));
            QVERIFY(mainWindow->findChild<QTimer *>(QStringLiteral("时钟1"))->isActive());
        } else {
            // Failure means one plain OK message with no caption or icon and exactly one quit,
            // with no main window left.
            QCOMPARE(fixture->messages.requests.size(), 1);
            const MessageRequest shown = fixture->messages.requests.first();
            QCOMPARE(shown.text, QStringLiteral("登录失败"));
            QCOMPARE(shown.caption, QString());
            QCOMPARE(shown.icon, MessageIcon::None);
            QCOMPARE(shown.buttons, MessageButtons::Ok);
            QCOMPARE(fixture->exit.quitCount, 1);
            QVERIFY(!mainWindow);
        }
    }

    // A folder keyed the old way is moved at login: afterwards every file
    // opens with the one derived key, which the key tool prints, and none
    // with the password as a passphrase; the next login keeps that keying.
    void folderKeyedTheOldWayMovesToOneDerivedKey()
    {
        AppContext &context = fixture->context;
        const QString password = QStringLiteral("pass word");
        // Keys the folder from an empty password to `password` in the old way; `std::nullopt` is
        // passed through unchanged to `rekeyDataFolder`.
        QCOMPARE(rekeyDataFolder(context.database, context.dataFolder(), QString(), password, std::nullopt).outcome,
                 PasswordChangeResult::Changed);

        logIn(password);
        QVERIFY(topLevel(QStringLiteral("主窗口")));
        QCOMPARE(context.contactCount, 3);
        QVERIFY(isRawRecordKey(context.loginKey));
        const QString derivation = context.dataFolder() + QLatin1Char('/') + keyDerivationFileName();
        const QByteArray derivationText = readFile(derivation);
        QVERIFY(KeyDerivation::fromText(derivationText));
        // Each login-keyed file must open with the derived key and refuse the password itself.
        for (const QString &name : loginKeyedFiles()) {
            const QString path = context.dataPath(name);
            QVERIFY2(RecordDatabase().open(path, context.loginKey), qPrintable(name));
            QVERIFY2(!RecordDatabase().open(path, password), qPrintable(name));
        }
        // The tool reads the password from stdin and prints the key plus a newline; a wrong
        // password gives status 1 and prints nothing.
        QCOMPARE(runKeyTool(password + QLatin1Char('\n')), (KeyToolRun{0, context.loginKey + QLatin1Char('\n')}));
        QCOMPARE(runKeyTool(QStringLiteral("错\n")).status, 1);
        QVERIFY(runKeyTool(QStringLiteral("错\n")).printed.isEmpty());

        delete topLevel(QStringLiteral("主窗口"));
        const QString key = context.loginKey;
        // A second login must neither change the key nor rewrite the derivation file.
        QVERIFY(MainWindow::open(context, password));
        QCOMPARE(context.loginKey, key);
        QCOMPARE(readFile(derivation), derivationText);
    }

    // A wrong password is refused at the contact file under either keying,
    // and no file of the data folder changes.
    void wrongPasswordWritesNothing_data()
    {
        QTest::addColumn<bool>("derived");
        QTest::newRow("keyed the old way") << false;
        QTest::newRow("derived key") << true;
    }

    void wrongPasswordWritesNothing()
    {
        QFETCH(bool, derived);
        AppContext &context = fixture->context;
        // `derived` picks the keying path: `changeDataPassword` for the derived key,
        // `rekeyDataFolder` for the old one.
        const PasswordChangeResult keyed =
            derived ? changeDataPassword(context.database, context.dataFolder(), QString(), QStringLiteral("right"))
                    : rekeyDataFolder(context.database, context.dataFolder(), QString(), QStringLiteral("right"),
                                      std::nullopt);
        QCOMPARE(keyed.outcome, PasswordChangeResult::Changed);
        const QMap<QString, QByteArray> before = dataFolderFiles();

        logIn(QStringLiteral("wrong"));
        QCOMPARE(fixture->messages.texts(), QStringList{QStringLiteral("登录失败")});
        QVERIFY(!topLevel(QStringLiteral("主窗口")));
        QCOMPARE(dataFolderFiles(), before);
    }

    // What keeps the derivation from giving the key is named instead of
    // "登录失败", before any derivation runs, and nothing is written.
    void derivationProblemsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("derivation");  // the file's new content; empty: the file is lost
        QTest::addColumn<QString>("text");
        // Builds a fresh derivation's text with only passes and memory replaced. For example, 192
        // << 20 bytes is 192 MiB, and 5 << 30 bytes is 5 GiB, which the message shows as 5120 MiB.
        const auto costs = [](quint64 passes, quint64 memoryBytes) {
            KeyDerivation derivation = KeyDerivation::fresh();
            derivation.passes = passes;
            derivation.memoryBytes = memoryBytes;
            return derivation.toText();
        };
        const QString costly =
            QStringLiteral("密钥参数文件“key-derivation”要求的计算量过大（%1 MiB内存，%2遍），不是本程序写的，拒绝使用。");
        QTest::newRow("lost") << QByteArray()
                              << QStringLiteral("密钥参数文件丢失：数据文件夹中没有“key-derivation”，"
                                                "加密的数据文件需要它才能用密码打开。请从备份中找回这个文件。");
        QTest::newRow("hours of passes") << costs(4294967295u, quint64(192) << 20) << costly.arg(192).arg(4294967295u);
        QTest::newRow("more than 4 GiB") << costs(1, quint64(5) << 30) << costly.arg(5120).arg(1);
        QTest::newRow("not ours") << QByteArray("argon2id13\nsalt 00\n")
                                  << QStringLiteral("密钥参数文件“key-derivation”无法读取或已损坏，数据文件无法打开。");
    }

    void derivationProblemsAreNamed()
    {
        QFETCH(QByteArray, derivation);
        QFETCH(QString, text);
        AppContext &context = fixture->context;
        QCOMPARE(changeDataPassword(context.database, context.dataFolder(), QString(), QStringLiteral("right")).outcome,
                 PasswordChangeResult::Changed);
        const QString file = context.dataFolder() + QLatin1Char('/') + keyDerivationFileName();
        // An empty row removes the file; any other row overwrites it.
        QVERIFY(derivation.isEmpty() ? QFile::remove(file) : writeFile(file, derivation));
        const QMap<QString, QByteArray> before = dataFolderFiles();

        logIn(QStringLiteral("right"));
        QCOMPARE(fixture->messages.texts(), QStringList{text});
        QVERIFY(!topLevel(QStringLiteral("主窗口")));
        QCOMPARE(fixture->exit.quitCount, 1);
        QCOMPARE(dataFolderFiles(), before);
    }

    void loginWithEmptyContactFile()
    {
        // A stack fixture with no contacts, separate from the member fixture. The title uses
        // `recordNumber()` because the expected position is not fixed for an empty file.
        ShellFixture empty;
        QVERIFY(empty.prepareUserFiles(0));
        MainWindow *window = MainWindow::open(empty.context);
        QVERIFY(window);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("透明标签2"))->text(),
                 QStringLiteral("Quillmere ( %1 / 0 )__启动界面").arg(empty.context.database.recordNumber()));
        delete window;
    }

    void missingContactFileFailsLogin()
    {
        // Deleting the file on disk, extension included, makes `open` fail with the ordinary
        // failure message.
        QVERIFY(QFile::remove(fixture->context.dataPath(QStringLiteral("friend.edb"))));
        QVERIFY(!MainWindow::open(fixture->context));
        QCOMPARE(fixture->messages.texts(), QStringList{QStringLiteral("登录失败")});
        QCOMPARE(fixture->exit.quitCount, 1);
    }

    void closeButtonEndsWithoutLogin()
    {
        PasswordWindow window(fixture->context);
        window.show();
        QTest::mouseClick(window.findChild<GraphicButton *>(QStringLiteral("图形按钮1")), Qt::LeftButton);
        QCOMPARE(fixture->exit.quitCount, 1);
        QVERIFY(fixture->messages.requests.isEmpty());
        QVERIFY(!topLevel(QStringLiteral("主窗口")));
        QVERIFY(fixture->context.database.currentPath().isEmpty());
    }

private:
    // Logs in by button without waiting for exposure; after the flush the password window is gone
    // whatever the outcome.
    void logIn(const QString &typed)
    {
        QPointer<PasswordWindow> passwordWindow = new PasswordWindow(fixture->context);
        passwordWindow->show();
        QTest::keyClicks(passwordWindow->findChild<QLineEdit *>(QStringLiteral("编辑框1")), typed);
        QTest::mouseClick(passwordWindow->findChild<QPushButton *>(QStringLiteral("按钮1")), Qt::LeftButton);
        flushDeletes();
    }

    // Maps every file path, hidden and nested ones included, to its bytes. Comparing two maps
    // catches files that were added, removed or changed.
    QMap<QString, QByteArray> dataFolderFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(fixture->context.dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readFile(path));
        }
        return files;
    }

    // A status of -1 means the tool did not finish; the defaulted `==` lets QCOMPARE compare whole
    // runs.
    struct KeyToolRun {
        int status = -1;
        QString printed;
        bool operator==(const KeyToolRun &) const = default;
    };

    KeyToolRun runKeyTool(const QString &input) const
    {
        QProcess tool;
        tool.start(QStringLiteral(QM_KEY_TOOL), {fixture->context.dataFolder()});
        tool.write(input.toUtf8());
        // Closing stdin gives the tool end of input after the one line.
        tool.closeWriteChannel();
        // After a 60-second timeout, the default run is returned: status -1 and no output.
        if (!tool.waitForFinished(60000))
            return {};
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput())};
    }

    // Held by pointer so `init` and `cleanup` can rebuild it around each test.
    std::unique_ptr<ShellFixture> fixture;
};

QTEST_MAIN(LoginTest)
#include "login_test.moc"
