#include "app/main_window.h"
#include "app/password_window.h"
#include "support/fake_services.h"
#include "support/window_checks.h"

#include <QApplication>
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class LoginTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(3));
    }

    void cleanup()
    {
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
        if (!filePassword.isEmpty()) {
            const QString contacts = context.dataPath(QStringLiteral("friend"));
            QVERIFY(context.database.open(contacts, QString()));
            context.database.makeCurrent(contacts);
            context.database.setPassword(filePassword);
            context.database.closeAll();
        }

        QPointer<PasswordWindow> passwordWindow = new PasswordWindow(context);
        passwordWindow->show();
        auto *edit = passwordWindow->findChild<QLineEdit *>(QStringLiteral("编辑框1"));
        QTest::keyClicks(edit, typed);
        if (pressEnter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(passwordWindow->findChild<QPushButton *>(QStringLiteral("按钮1")), Qt::LeftButton);
        flushDeletes();

        QCOMPARE(context.loginPassword, typed);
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

    void loginWithEmptyContactFile()
    {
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
    std::unique_ptr<ShellFixture> fixture;
};

QTEST_MAIN(LoginTest)
#include "login_test.moc"
