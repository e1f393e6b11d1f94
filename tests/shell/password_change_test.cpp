#include "shell/login.h"
#include "shell/login_key.h"
#include "shell/password_change.h"
#include "support/busy_line_watch.h"
#include "support/contact_window.h"
#include "support/controls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace qm;
using namespace qm::test;

namespace {

// The records of every login-keyed file that opens with the key text key, by name.
using Snapshot = QMap<QString, QList<QVariantList>>;

Snapshot snapshotWithKey(const QString &dataFolder, const QString &key)
{
    Snapshot files;
    for (const QString &name : loginKeyedFiles()) {
        RecordDatabase database;
        const QString path = dataFolder + QLatin1Char('/') + name;
        if (!database.open(path, key))
            continue;
        database.makeCurrent(path);
        QList<QVariantList> records;
        for (int number = 1; number <= database.recordCount(); ++number) {
            database.goTo(number);
            QVariantList values;
            for (int position = 1; position <= database.fields().size(); ++position)
                values.append(database.field(position));
            records.append(values);
        }
        files.insert(name, records);
    }
    return files;
}

// The same for the files that open with the folder's login key for password.
Snapshot snapshot(const QString &dataFolder, const QString &password)
{
    const std::optional<QString> key = loginKeyOf(dataFolder, password);
    return key ? snapshotWithKey(dataFolder, *key) : Snapshot();
}

// Gives every login-keyed file but the contact file and the category view
// one record of its own (the account files: their one record overwritten).
bool fillUserFiles(const QString &dataFolder, const QString &password)
{
    RecordDatabase database;
    bool filled = true;
    for (const QString &name : loginKeyedFiles().mid(1, loginKeyedFiles().size() - 2)) {
        const QString path = dataFolder + QLatin1Char('/') + name;
        if (!database.open(path, password))
            return false;
        database.makeCurrent(path);
        if (name == QStringLiteral("yuan13"))
            filled = database.addRecord({12.5}) && filled;
        else if (name.startsWith(QStringLiteral("yuan")))
            filled = database.addRecord({QStringLiteral("2026年3月5日"), name, 100.25, 20.0}) && filled;
        else if (name == QStringLiteral("riji"))
            filled = database.addRecord({QStringLiteral("标题"), QStringLiteral("日记内容"), QStringLiteral("2026年3月5日")}) && filled;
        else
            database.modifyRecord({name + QStringLiteral("用户"), name + QStringLiteral("口令")});
        database.closeAll();
    }
    return filled;
}

bool stageIsGone(const QString &dataFolder) { return !QFileInfo::exists(dataFolder + QStringLiteral("/.staged")); }

const QList<Contact> kContacts = {contactNamed(QStringLiteral("张三"), QStringLiteral("同学")),
                                  contactNamed(QStringLiteral("李四"), QStringLiteral("好友")),
                                  contactNamed(QStringLiteral("钱七"), QStringLiteral("同学"))};

// The child process of the kill test: changes the password of a data folder
// after telling the parent it is about to start.
int runChange(const QString &dataFolder, const QString &oldPassword, const QString &newPassword)
{
    RecordDatabase database;
    std::puts("ready");
    std::fflush(stdout);
    return changeDataPassword(database, dataFolder, oldPassword, newPassword).outcome == PasswordChangeResult::Changed
        ? 0
        : 1;
}

// The child process of the migration's kill test: moves a folder keyed the
// old way to a derived key, as the login does.
int runMove(const QString &dataFolder, const QString &password)
{
    RecordDatabase database;
    std::puts("ready");
    std::fflush(stdout);
    QString key;
    return moveToDerivedKey(database, dataFolder, password, &key).outcome == PasswordChangeResult::Changed ? 0 : 1;
}

}  // namespace

class PasswordChangeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ContactWindow>(kContacts);
        QVERIFY(app->isOpen());
        QVERIFY(fillUserFiles(dataFolder(), QString()));
        before = snapshot(dataFolder(), QString());
        QCOMPARE(before.size(), loginKeyedFiles().size());
    }

    void cleanup() { app.reset(); }

    void changesEveryFileAndTheNextLoginTakesOnlyTheNew_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("empty to set") << QString() << QStringLiteral("新密码");
        QTest::newRow("set to empty") << QStringLiteral("旧密码") << QString();
        QTest::newRow("set to set") << QStringLiteral("旧 密码'") << QStringLiteral(" 新密码 ");
    }

    void changesEveryFileAndTheNextLoginTakesOnlyTheNew()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        if (!oldPassword.isEmpty())
            relogin(oldPassword);
        const std::optional<KeyDerivation> oldDerivation = readKeyDerivation(dataFolder());

        changeThroughWindow(oldPassword, newPassword);
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("修改密码成功")});
        QCOMPARE(app->fixture->exit.quitCount, 1);
        QCOMPARE(snapshot(dataFolder(), newPassword), before);
        QVERIFY(snapshot(dataFolder(), oldPassword).isEmpty());
        QVERIFY(stageIsGone(dataFolder()));
        // A new password comes with a fresh salt; an empty one leaves plain files.
        const std::optional<KeyDerivation> newDerivation = readKeyDerivation(dataFolder());
        QCOMPARE(newDerivation.has_value(), !newPassword.isEmpty());
        if (oldDerivation && newDerivation)
            QVERIFY(oldDerivation->salt != newDerivation->salt);

        // The next start: the old password is refused, the new one logs in
        // and the category filter works on the re-keyed view.
        delete app->window.data();
        QVERIFY(!runLoginTest(app->context, oldPassword));
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("登录失败"));
        app->window = MainWindow::open(app->context, newPassword);
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("同学"));
        QCOMPARE(app->storedNames("friend0"), (QStringList{QStringLiteral("张三"), QStringLiteral("钱七")}));
    }

    void wrongOldPasswordChangesNothing()
    {
        changeThroughWindow(QStringLiteral("错的"), QStringLiteral("新密码"));
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("修改失败")});
        QCOMPARE(app->fixture->exit.quitCount, 1);
        QCOMPARE(snapshot(dataFolder(), QString()), before);
        QVERIFY(stageIsGone(dataFolder()));
    }

    // A mistyped confirmation changes nothing and leaves the window open
    // for another try, which then goes through.
    void differingNewPasswordsAreRefused()
    {
        QWidget *window = openWindow();
        typePasswords(window, QString(), QStringLiteral("新密码"), QStringLiteral("新秘码"));
        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("两次输入的新密码不一致")});
        QCOMPARE(app->fixture->exit.quitCount, 0);
        QCOMPARE(QApplication::activeModalWidget(), window);
        QVERIFY(control<QLineEdit>(window, "确认密码编辑框")->text().isEmpty());
        QCOMPARE(snapshot(dataFolder(), QString()), before);
        QVERIFY(stageIsGone(dataFolder()));

        ContactWindow::typeText(control<QLineEdit>(window, "确认密码编辑框"), QStringLiteral("新密码"));
        QTest::mouseClick(control<QPushButton>(window, "置数据库密码按钮"), Qt::LeftButton);
        QCOMPARE(app->fixture->messages.texts().last(), QStringLiteral("修改密码成功"));
        QCOMPARE(snapshot(dataFolder(), QStringLiteral("新密码")), before);
    }

    // Enter moves from box to box and, in the last, presses "确定修改".
    // Meanwhile the busy line shows under the wait cursor; both are gone
    // when the result is told.
    void enterChangesUnderABusySign()
    {
        QWidget *window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const BusyLineWatch busy(control<QLabel>(window, "等待提示"));
        bool busyDuringResult = true;
        app->fixture->messages.whileShown = [&](const MessageRequest &) {
            busyDuringResult = QGuiApplication::overrideCursor() || !control<QLabel>(window, "等待提示")->text().isEmpty();
        };
        auto *oldBox = control<QLineEdit>(window, "编辑框1");
        oldBox->setFocus();
        QTest::keyClick(oldBox, Qt::Key_Return);
        QCOMPARE(window->focusWidget(), control<QLineEdit>(window, "密码编辑框"));
        ContactWindow::typeText(window->focusWidget(), QStringLiteral("新密码"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        QCOMPARE(window->focusWidget(), control<QLineEdit>(window, "确认密码编辑框"));
        QVERIFY(app->fixture->messages.requests.isEmpty());
        ContactWindow::typeText(window->focusWidget(), QStringLiteral("新密码"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        app->fixture->messages.whileShown = nullptr;

        QCOMPARE(app->fixture->messages.texts(), QStringList{QStringLiteral("修改密码成功")});
        QVERIFY(busy.showed(QStringLiteral("正在修改密码…")));
        QVERIFY(!busyDuringResult);
        QCOMPARE(snapshot(dataFolder(), QStringLiteral("新密码")), before);
    }

    void aFileNotOpeningWithTheOldPasswordStopsTheChange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing month file") << "yuan7" << true;
        QTest::newRow("diary keyed differently") << "riji" << false;
        QTest::newRow("last account file keyed differently") << "my1" << false;
    }

    void aFileNotOpeningWithTheOldPasswordStopsTheChange()
    {
        QFETCH(QString, file);
        QFETCH(bool, missing);
        const QString path = dataFolder() + QLatin1Char('/') + file;
        if (missing) {
            QVERIFY(QFile::remove(path + QStringLiteral(".edb")));
        } else {
            RecordDatabase database;
            QVERIFY(database.open(path, QString()));
            database.makeCurrent(path);
            database.setPassword(QStringLiteral("别的"));
        }
        before.remove(file);

        changeThroughWindow(QString(), QStringLiteral("新密码"));
        const QStringList texts = app->fixture->messages.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("修改失败")) && texts[0].contains(file + QStringLiteral(".edb")),
                 qPrintable(texts[0]));
        QCOMPARE(app->fixture->exit.quitCount, 1);
        QCOMPARE(snapshot(dataFolder(), QString()), before);
        QVERIFY(snapshot(dataFolder(), QStringLiteral("新密码")).isEmpty());
        QVERIFY(stageIsGone(dataFolder()));
    }

    // A category view left on another password is made anew on the new one.
    void categoryViewOnAnotherPasswordIsMadeAnew()
    {
        const QString view = dataFolder() + QStringLiteral("/friend0");
        {
            RecordDatabase database;
            QVERIFY(database.open(view, QString()));
            database.makeCurrent(view);
            database.setPassword(QStringLiteral("更早的密码"));
        }
        QCOMPARE(changeDataPassword(app->context.database, dataFolder(), QString(), QStringLiteral("新")).outcome,
                 PasswordChangeResult::Changed);
        QCOMPARE(snapshot(dataFolder(), QStringLiteral("新")), before);
    }

    // The change runs in a child process killed at random moments, most of
    // them close to the replacement; after the recovery at the next start
    // one password opens every file, with every record intact.
    void killedAtAnyMomentLeavesOnePasswordForEveryFile()
    {
        delete app->window.data();
        app->context.database.closeAll();
        QString current;
        QString next = QStringLiteral("甲");

        int fullRun = 0;
        QVERIFY(runChild(changeArguments(current, next), -1, Moment::FromStart, &fullRun));
        std::swap(current, next);

        int kept = 0;
        int moved = 0;
        int cutAfterMarker = 0;
        for (int run = 0; run < 9; ++run) {
            // Killed anywhere in the whole change, or in the last re-keying
            // and the replacement, or right when the marker appears.
            const Moment moment = Moment(run % 3);
            QVERIFY(runChild(changeArguments(current, next), killDelay(run, fullRun), moment));
            if (QFileInfo::exists(dataFolder() + QStringLiteral("/.staged/commit")))
                ++cutAfterMarker;
            QVERIFY(finishInterruptedPasswordChange(dataFolder()).ok());
            QVERIFY(stageIsGone(dataFolder()));
            const Snapshot onCurrent = snapshot(dataFolder(), current);
            const Snapshot onNext = snapshot(dataFolder(), next);
            if (onNext.isEmpty()) {
                QCOMPARE(onCurrent, before);
                ++kept;
            } else {
                QVERIFY2(onCurrent.isEmpty(), qPrintable(QStringLiteral("run %1 left files on both passwords").arg(run)));
                QCOMPARE(onNext, before);
                ++moved;
                std::swap(current, next);
                next = QStringLiteral("密码%1").arg(run);
            }
        }
        qInfo("full change %d ms; kept the old password %d times, took the new one %d times, "
              "%d of them cut after the marker",
              fullRun, kept, moved, cutAfterMarker);
        QVERIFY(kept > 0);
        QVERIFY(moved > 0);
    }

    // The login's move of a folder keyed the old way, killed at random
    // moments: after the recovery, either every file is still keyed the old
    // way and there is no key derivation, or every file opens with the
    // derived key only; the records are intact either way.
    void killedMigrationLeavesOneKeyingWhole()
    {
        delete app->window.data();
        const QString password = QStringLiteral("甲");
        const QString derivation = dataFolder() + QLatin1Char('/') + keyDerivationFileName();
        const QStringList arguments = {QStringLiteral("--move-to-derived-key"), dataFolder(), password};
        QVERIFY(rekeyDataFolder(app->context.database, dataFolder(), QString(), password, std::nullopt).outcome
                == PasswordChangeResult::Changed);

        int fullRun = 0;
        QVERIFY(runChild(arguments, -1, Moment::FromStart, &fullRun));
        int kept = 0;
        int moved = 0;
        for (int run = 0; run < 6; ++run) {
            if (QFileInfo::exists(derivation)) {
                // Back to the old keying for the next run.
                QVERIFY(rekeyDataFolder(app->context.database, dataFolder(), *loginKeyOf(dataFolder(), password),
                                        password, std::nullopt).outcome
                        == PasswordChangeResult::Changed);
                QVERIFY(QFile::remove(derivation));
            }
            const Moment moment = Moment(run % 3);
            QVERIFY(runChild(arguments, killDelay(run, fullRun), moment));
            QVERIFY(finishInterruptedPasswordChange(dataFolder()).ok());
            QVERIFY(stageIsGone(dataFolder()));
            const Snapshot onOldKeying = snapshotWithKey(dataFolder(), password);
            if (QFileInfo::exists(derivation)) {
                QVERIFY2(onOldKeying.isEmpty(), qPrintable(QStringLiteral("run %1 left files keyed both ways").arg(run)));
                QCOMPARE(snapshot(dataFolder(), password), before);
                ++moved;
            } else {
                QCOMPARE(onOldKeying, before);
                ++kept;
            }
        }
        qInfo("full move %d ms; kept the old keying %d times, took the derived key %d times", fullRun, kept, moved);
        QVERIFY(kept > 0);
        QVERIFY(moved > 0);
    }

private:
    QString dataFolder() const { return app->context.dataFolder(); }

    void relogin(const QString &password)
    {
        delete app->window.data();
        QCOMPARE(changeDataPassword(app->context.database, dataFolder(), QString(), password).outcome,
                 PasswordChangeResult::Changed);
        app->window = MainWindow::open(app->context, password);
        QVERIFY(app->isOpen());
        before = snapshot(dataFolder(), password);
    }

    QWidget *openWindow()
    {
        app->clickMenuItem(6, 4);
        QWidget *window = QApplication::activeModalWidget();
        if (!window || window->windowTitle() != QStringLiteral("请记住修改的密码"))
            qFatal("the password change window did not open");
        return window;
    }

    // Types the old password, the new one and its confirmation, all in
    // masked boxes, and presses "确定修改".
    static void typePasswords(QWidget *window, const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation)
    {
        QCOMPARE(window->size(), QSize(259, 232));
        for (const char *name : {"编辑框1", "密码编辑框", "确认密码编辑框"})
            QCOMPARE(control<QLineEdit>(window, name)->echoMode(), QLineEdit::Password);
        ContactWindow::typeText(control<QLineEdit>(window, "编辑框1"), oldPassword);
        ContactWindow::typeText(control<QLineEdit>(window, "密码编辑框"), newPassword);
        ContactWindow::typeText(control<QLineEdit>(window, "确认密码编辑框"), confirmation);
        QTest::mouseClick(control<QPushButton>(window, "置数据库密码按钮"), Qt::LeftButton);
    }

    // Changes the password through the window, which then closes.
    void changeThroughWindow(const QString &oldPassword, const QString &newPassword)
    {
        typePasswords(openWindow(), oldPassword, newPassword, newPassword);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // When a kill's delay starts: at the child's start, when the last file
    // appears in the stage, or when the marker does.
    enum class Moment { FromStart, FromLastFile, FromMarker };

    QStringList changeArguments(const QString &from, const QString &to) const
    {
        return {QStringLiteral("--change-password"), dataFolder(), from, to};
    }

    // The kill delay of a run, in ms after its moment (run % 3). Runs from
    // the start take their delays from successive thirds of the full run,
    // so the first of them falls before the marker however fast or slow the
    // machine is; the others are random within the last file's re-keying or
    // right after the marker.
    static int killDelay(int run, int fullRun)
    {
        switch (Moment(run % 3)) {
        case Moment::FromStart: {
            const int third = fullRun / 3 + 1;
            return run / 3 * third + int(QRandomGenerator::global()->bounded(third));
        }
        case Moment::FromLastFile:
            return int(QRandomGenerator::global()->bounded(400));
        case Moment::FromMarker:
            break;
        }
        return int(QRandomGenerator::global()->bounded(3));
    }

    // Runs this program as a child with arguments (a change or a move of the
    // keying); with a delay of 0 or more ms, kills it that long after the
    // moment. A run left to finish reports in elapsed its ms from the child's
    // start of work to its end.
    bool runChild(const QStringList &arguments, int delay, Moment moment = Moment::FromStart, int *elapsed = nullptr)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForReadyRead(20000))
            return false;
        if (delay < 0) {
            QElapsedTimer clock;
            clock.start();
            const bool finished = child.waitForFinished(120000) && child.exitCode() == 0;
            if (elapsed)
                *elapsed = int(clock.elapsed());
            return finished;
        }
        const QString stage = dataFolder() + QStringLiteral("/.staged/");
        const QString awaited = moment == Moment::FromMarker
            ? stage + QStringLiteral("commit")
            : stage + QStringLiteral("files/") + loginKeyedFiles().last() + QStringLiteral(".edb");
        while (moment != Moment::FromStart && child.state() == QProcess::Running && !QFileInfo::exists(awaited))
            child.waitForFinished(1);
        if (child.waitForFinished(delay))
            return true;
        child.kill();
        return child.waitForFinished(20000);
    }

    std::unique_ptr<ContactWindow> app;
    Snapshot before;
};

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--change-password") == 0) {
        QCoreApplication app(argc, argv);
        return runChange(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--move-to-derived-key") == 0) {
        QCoreApplication app(argc, argv);
        return runMove(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
    }
    QApplication app(argc, argv);
    PasswordChangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "password_change_test.moc"
