/*
 * Exercises Pop3Client against a scripted Python POP3 server that is started once for the whole
 * case and logs each finished session as one JSON line. initTestCase must run first: it builds a
 * test certificate authority, points the certificate bundle variable at it, starts the server and
 * reads the two ports it listens on, one offering STLS and one not. Each test connects, then
 * checks both the client's result and the commands the server recorded, read back through
 * sessions(). Those records pile up across tests, so a loop over every session also covers the
 * connections of earlier tests.
 */
#include "platform/mail/certificate_policy.h"
#include "platform/mail/pop3_client.h"
#include "support/file_contents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// A connection to the scripted server as it ended.
struct ServerSession {
    // Commands the client sent, in the order the server's record lists them.
    QStringList commands;
    // Set from the record's plain_login flag; the tests that read it require it to stay false.
    bool plainLogin = false;
};

}  // namespace

// Servers that refuse CAPA, from the test's own script
// (tests/mail/servers/pop3_capa_refused.py) on 127.0.0.1.
class Pop3ClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        const QString scripts = QStringLiteral(QM_TEST_SOURCE_DIR "/mail/servers");
        const QString certs = folder.filePath(QStringLiteral("certs"));
        QProcess authority;
        // The script writes the authority into certs, including the ca.pem the clients are told to
        // trust below; a run over 60 s or a nonzero exit stops the whole case with the script's
        // error output.
        authority.start(QStringLiteral("bash"), {scripts + QStringLiteral("/make_test_ca.sh"), certs});
        QVERIFY2(authority.waitForFinished(60000) && authority.exitCode() == 0,
                 qPrintable(QStringLiteral("the test authority could not be made: %1")
                                .arg(QString::fromUtf8(authority.readAllStandardError()))));
        // Set before any client connects so the server's certificate verifies;
        // aMissingCertificateFileIsNamedWithItsPath swaps it out and puts it back.
        qputenv(kCertificateBundleVariable, QFile::encodeName(certs + QStringLiteral("/ca.pem")));
        // Merged channels let readAll() in the failure message below show the server's error
        // output too.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral("/usr/bin/python3"),
                     {scripts + QStringLiteral("/pop3_capa_refused.py"), QStringLiteral("--certs"), certs,
                      QStringLiteral("--ready"), readyFile(), QStringLiteral("--password"), password});
        // The wait also ends when the server exits, so a script that dies at start fails at once
        // instead of after 20 s; the check below tells the two cases apart by the ready file.
        const bool ready = QTest::qWaitFor([&] { return QFile::exists(readyFile()) || server.state() == QProcess::NotRunning; },
                                           20000);
        QVERIFY2(ready && QFile::exists(readyFile()),
                 qPrintable(QStringLiteral("the scripted POP3 server could not start: %1 %2")
                                .arg(server.errorString(), QString::fromUtf8(server.readAll()))));
        const QJsonObject ports = QJsonDocument::fromJson(readFile(readyFile())).object().value(QStringLiteral("ports")).toObject();
        stlsPort = ports.value(QStringLiteral("stls")).toInt();
        noStlsPort = ports.value(QStringLiteral("nostls")).toInt();
        // toInt() gives 0 for a missing key, so a zero here means the ready file lacked that port.
        QVERIFY(stlsPort > 0 && noStlsPort > 0);
    }

    void cleanupTestCase()
    {
        server.kill();
        server.waitForFinished(5000);
    }

    void upgradesWithStlsWhenCapaIsRefused()
    {
        // Sessions from earlier tests are already in the log, so only a count above this one
        // proves this connection was recorded.
        const qsizetype earlier = sessions().size();
        Pop3Client client;
        QVERIFY2(client.connect(QStringLiteral("127.0.0.1"), stlsPort, QStringLiteral("qm"), password, 10000, false),
                 qPrintable(client.lastError()));
        int count = 0;
        qint64 size = 0;
        QVERIFY2(client.status(&count, &size), qPrintable(client.lastError()));
        QCOMPARE(count, 1);
        client.disconnect();
        // The record shows up only after the session ends, hence the wait for a new session
        // holding QUIT.
        QVERIFY(QTest::qWaitFor([&] { return sessions().size() > earlier && sessions().last().commands.contains("QUIT"); }, 5000));
        const QStringList commands = sessions().last().commands;
        // indexOf() returns -1 for a missing command, so the first test rules out a session
        // without STLS, and a missing USER gives -1, which no STLS index is below; STLS at 1 and
        // USER at 3 passes.
        QVERIFY2(commands.indexOf("STLS") >= 0 && commands.indexOf("STLS") < commands.indexOf("USER"),
                 qPrintable(commands.join(u' ')));
        for (const ServerSession &session : sessions())
            QVERIFY(!session.plainLogin);
    }

    void refusedStlsNamesTheCauseAndNeverLogsIn()
    {
        Pop3Client client;
        QVERIFY(!client.connect(QStringLiteral("127.0.0.1"), noStlsPort, QStringLiteral("qm"), password, 10000, false));
        QVERIFY2(client.lastError().contains(QStringLiteral("服务器不支持加密连接，为保护密码未登录")), qPrintable(client.lastError()));
        // The session that asked for STLS and was refused must be on record before its commands
        // are checked.
        QVERIFY(QTest::qWaitFor([&] { return !sessions().isEmpty() && sessions().last().commands.contains("STLS"); }, 5000));
        for (const ServerSession &session : sessions()) {
            QVERIFY(!session.plainLogin);
            // USER is allowed only in a session that also asked for STLS, so no session offered a
            // name without first asking for encryption.
            QVERIFY(!session.commands.contains("USER") || session.commands.contains("STLS"));
        }
    }

    void aRefusedPasswordIsNamedAndTheSessionEnds()
    {
        Pop3Client client;
        QVERIFY(!client.connect(QStringLiteral("127.0.0.1"), stlsPort, QStringLiteral("qm"), QStringLiteral("wrong"), 10000, false));
        QVERIFY2(client.lastError().contains(QStringLiteral("用户名或密码错误")) && client.lastError().contains(QStringLiteral("wrong password")),
                 qPrintable(client.lastError()));
        QVERIFY(QTest::qWaitFor([&] { return !sessions().isEmpty() && sessions().last().commands.contains("PASS"); }, 5000));
        // After the refused PASS the client must still end the session with QUIT rather than just
        // closing.
        QCOMPARE(sessions().last().commands.last(), QStringLiteral("QUIT"));
    }

    void aMissingCertificateFileIsNamedWithItsPath()
    {
        const QByteArray trusted = qgetenv(kCertificateBundleVariable);
        const QString missing = folder.filePath(QStringLiteral("no such folder/ca.pem"));
        qputenv(kCertificateBundleVariable, QFile::encodeName(missing));
        Pop3Client client;
        const bool connected = client.connect(QStringLiteral("127.0.0.1"), stlsPort, QStringLiteral("qm"), password, 10000, false);
        // Restored before any check, because a failing QVERIFY returns at once and would leave
        // later tests with the broken path.
        qputenv(kCertificateBundleVariable, trusted);
        QVERIFY(!connected);
        QVERIFY2(client.lastError().contains(missing) && !client.lastError().contains(QStringLiteral("代码")),
                 qPrintable(client.lastError()));
    }

private:
    QString readyFile() const { return folder.filePath(QStringLiteral("ready.json")); }

    // Parses sessions.jsonl one line at a time; the empty piece split() leaves after the final
    // newline is skipped, and a record missing a key gives an empty command list or false.
    QList<ServerSession> sessions() const
    {
        QList<ServerSession> found;
        for (const QByteArray &line : readFile(folder.filePath(QStringLiteral("sessions.jsonl"))).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            ServerSession session;
            for (const QJsonValue &command : record.value(QStringLiteral("commands")).toArray())
                session.commands.append(command.toString());
            session.plainLogin = record.value(QStringLiteral("plain_login")).toBool();
            found.append(session);
        }
        return found;
    }

    QTemporaryDir folder;
    QProcess server;
    // Passed to the server with --password, so this is the text it accepts.
    const QString password = QStringLiteral("capa-secret");
    // Both stay 0 until initTestCase reads them from the ready file.
    int stlsPort = 0;
    int noStlsPort = 0;
};

QTEST_GUILESS_MAIN(Pop3ClientTest)
#include "pop3_client_test.moc"
