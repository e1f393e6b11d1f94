/*
 * Drives the mail tab of MainWindow against a Pop3TestServer, a ScriptedPeer and an external
 * stalling server. Each test clicks the receive button, waits for the message boxes recorded by
 * the fixture, and checks the report list and the record stores for messages and attachments.
 * initTestCase loads the server once. init resets which authority is trusted, builds a fresh
 * ShellFixture and opens the mail tab. cleanup deletes the window, runs deferred deletions and
 * only then drops the fixture. Protocol-level tests use Pop3Client directly, without the window.
 */
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "mail/mailbox_view.h"
#include "mail/pop3_test_server.h"
#include "platform/mail/pop3_client.h"
#include "platform/widgets/report_list.h"
#include "app/main_window.h"
#include "support/controls.h"
#include "support/fake_services.h"
#include "support/scripted_peer.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Builds one part under boundary "b1", with the name in both the name and the filename parameters
// and the bytes base64-encoded. The caller appends the closing "--b1--".
QByteArray attachmentPart(const QByteArray &name, const QByteArray &bytes)
{
    return "--b1\nContent-Type: application/octet-stream; name=\"" + name
        + "\"\nContent-Disposition: attachment; filename=\"" + name + "\"\nContent-Transfer-Encoding: base64\n\n"
        + bytes.toBase64() + "\n";
}

// Dated in the order they are delivered, so that the list shows them in
// reverse.
QList<QByteArray> threeMessages()
{
    // Only the second message has attachments, two of them, which is why the attachment store is
    // expected to hold 2 records.
    return {mailMessage("From: \"Zhang San\" <zhang@example.com>\nReply-To: reply@example.com\nSubject: first\n"
                        "Date: Thu, 05 Mar 2026 09:05:07 +0800",
                        "one"),
            mailMessage("From: li@example.com\nSubject: second\nDate: Fri, 06 Mar 2026 10:00:00 +0800\nMIME-Version: 1.0\n"
                        "Content-Type: multipart/mixed; boundary=\"b1\"",
                        "--b1\nContent-Type: text/plain\n\ntwo\n" + attachmentPart("a.txt", "alpha")
                            + attachmentPart("b.bin", QByteArray("\x00\x01\x02", 3)) + "--b1--\n"),
            mailMessage("From: wang@example.com\nSubject: third\nDate: Sat, 07 Mar 2026 10:00:00 +0800", "three")};
}

}  // namespace

class Pop3RetrievalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // load returns an empty string on success and a description of what is absent otherwise.
    // Failing here aborts the whole test case.
    void initTestCase()
    {
        const QString missing = server.load();
        if (!missing.isEmpty())
            QFAIL(qPrintable(missing));
    }

    void init()
    {
        // Some tests switch trust to "other-ca.pem", so trust is reset here to keep that from
        // carrying into the next test.
        server.trustAuthority(QStringLiteral("ca.pem"));
        fixture = std::make_unique<ShellFixture>();
        QVERIFY(fixture->program.isValid());
        QVERIFY(fixture->prepareUserFiles(1));
        window = openMailTab(*fixture, server);
        QVERIFY(window);
    }

    void cleanup()
    {
        // The window is deleted through the QPointer, and pending deleteLater calls are run, so no
        // widget outlives the fixture whose context it was opened with.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture.reset();
    }

    // After three messages are received, the test checks the completion text, the hidden progress
    // bar and the closed receive box. It then checks the rows, newest first, and the records in
    // both stores.
    void threeMessagesFillStoreListAndLinks()
    {
        server.fillMailbox(threeMessages());
        receive();
        QCOMPARE(fixture->messages.texts(), (QStringList{"接收完毕，新邮件3封"}));
        QVERIFY(!control<QProgressBar>(window, "接收进度条")->isVisible());
        QTRY_VERIFY(!receiveBox());

        ReportList *list = control<ReportList>(window, "超级列表框");
        QCOMPARE(listedSubjects(), (QStringList{"third", "second", "first"}));
        // Row 1 is "second" because the list is in reverse order. Column 7 holds the unique ID
        // that the stores use as the key.
        const QString secondId = list->cellText(1, 7);
        QVERIFY(!secondId.isEmpty());
        QCOMPARE(list->cellText(2, 0), QStringLiteral("Zhang San"));
        QCOMPARE(list->cellText(2, 3), QStringLiteral("zhang@example.com"));
        QCOMPARE(list->cellText(2, 4), QStringLiteral("reply@example.com"));
        // Column 5 must equal the byte length of the raw message as built.
        QCOMPARE(list->cellText(2, 5).toLongLong(), qint64(threeMessages()[0].size()));
        // Column 6 counts attachments: 2 for "second", 0 for "third".
        QCOMPARE(list->cellText(1, 6), QStringLiteral("2"));
        QCOMPARE(list->cellText(0, 6), QStringLiteral("0"));

        RecordDatabase store;
        const QString messages = messageFilePath(fixture->context);
        QVERIFY(store.open(messages, QString()));
        store.makeCurrent(messages);
        QCOMPARE(store.recordCount(), 3);
        // Records are numbered from 1 in delivery order, so record 1 is "first".
        store.goTo(1);
        // The stored date converted to UTC is 09:05:07 at +0800 minus 8 hours, which gives
        // 01:05:07.
        QCOMPARE(store.field(DateField).toDateTime().toUTC(), QDateTime(QDate(2026, 3, 5), QTime(1, 5, 7), Qt::UTC));
        QCOMPARE(store.field(PlainBodyField).toString().trimmed(), QStringLiteral("one"));
        store.goTo(2);
        QCOMPARE(store.field(UniqueIdField).toString(), secondId);
        const QString attachments = attachmentFilePath(fixture->context);
        QVERIFY(store.open(attachments, QString()));
        store.makeCurrent(attachments);
        QCOMPARE(store.recordCount(), 2);
        store.goTo(1);
        // The size cell is the decoded length, 5 for "alpha", not the length of the base64 text.
        QCOMPARE(attachmentRowCells(store), (QStringList{"a.txt", "application/octet-stream", "5", "base64", "假"}));
        QCOMPARE(store.field(DataField).toByteArray(), QByteArray("alpha"));
        // Each attachment record points to its message through OwnerIdField, which holds the same
        // ID as list column 7.
        QCOMPARE(store.field(OwnerIdField).toString(), secondId);
        store.goTo(2);
        QCOMPARE(store.field(DataField).toByteArray(), QByteArray("\x00\x01\x02", 3));
        QCOMPARE(store.field(OwnerIdField).toString(), secondId);
    }

    // The second receive stores nothing new, and the server still holds all three messages, so
    // receiving does not delete them.
    void retrievingTwiceKeepsOneCopy()
    {
        server.fillMailbox(threeMessages());
        receive();
        receive();
        QCOMPARE(storedCount(messageFilePath(fixture->context)), 3);
        QCOMPARE(storedCount(attachmentFilePath(fixture->context)), 2);
        QCOMPARE(control<ReportList>(window, "超级列表框")->rowCount(), 3);
        QCOMPARE(server.subjectsLeft().size(), 3);
    }

    // Only what the store lacks is fetched; what the server lost stays.
    void onlyNewMailIsFetched()
    {
        server.fillMailbox(threeMessages());
        receive();
        server.addToMailbox({mailMessage("From: a@example.com\nSubject: fourth\nDate: Sun, 08 Mar 2026 10:00:00 +0800", "4"),
                             mailMessage("From: b@example.com\nSubject: fifth\nDate: Mon, 09 Mar 2026 10:00:00 +0800", "5")});
        // Only the two added messages are counted as new, and they are listed above the older
        // three.
        receive("接收完毕，新邮件2封");
        QCOMPARE(listedSubjects(), (QStringList{"fifth", "fourth", "third", "second", "first"}));
        QCOMPARE(storedCount(messageFilePath(fixture->context)), 5);
        QCOMPARE(storedCount(attachmentFilePath(fixture->context)), 2);

        // Emptying the server's mailbox leaves the five stored messages and rows in place.
        server.fillMailbox({});
        receive("接收完毕，新邮件0封");
        QCOMPARE(storedCount(messageFilePath(fixture->context)), 5);
        QCOMPARE(control<ReportList>(window, "超级列表框")->rowCount(), 5);
    }

    // After a restart the stored mail is listed before any connection, and
    // the server and port are those of the last successful one.
    void aRestartListsTheStoreAndKeepsTheServer()
    {
        server.fillMailbox(threeMessages());
        receive();
        delete window.data();
        // The window is reopened on the same context, and the mail tab is selected because the
        // list and combo boxes live there.
        window = MainWindow::open(fixture->context);
        QVERIFY(window);
        window->findChild<QTabWidget *>(QStringLiteral("高级选择夹1"))->setCurrentIndex(MainWindow::MailTab);
        QCOMPARE(listedSubjects(), (QStringList{"third", "second", "first"}));
        // 组合框2 holds the host and 组合框1 the port of the last successful connection.
        QCOMPARE(control<QComboBox>(window, "组合框2")->currentText(), QStringLiteral("127.0.0.1"));
        QCOMPARE(control<QComboBox>(window, "组合框1")->currentText(), QString::number(server.plainPort));
    }

    // Columns are the port text (empty keeps the current port), the password, the authority file
    // to trust and the expected cause.
    void connectionFailuresNameTheCauseAndKeepTheStore_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("authority");
        QTest::addColumn<QString>("cause");
        // The port text "abc" is not a number and shows up as port 0 in the cause.
        QTest::newRow("port text no number") << "abc" << "secret" << "ca.pem" << "端口号无效：0";
        QTest::newRow("wrong password") << "" << "wrong" << "ca.pem" << "用户名或密码错误";
        QTest::newRow("unknown authority") << "" << "secret" << "other-ca.pem" << "服务器的证书未通过验证，连接已拒绝";
    }

    void connectionFailuresNameTheCauseAndKeepTheStore()
    {
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(QString, authority);
        QFETCH(QString, cause);
        // A successful receive first fills the store, so the test can show that a failure keeps
        // those three messages.
        server.fillMailbox(threeMessages());
        receive();
        server.trustAuthority(authority);
        if (!port.isEmpty())
            control<QComboBox>(window, "组合框1")->setEditText(port);
        control<QLineEdit>(window, "密码1")->setText(password);
        // Clearing the requests leaves only this failed attempt's boxes to check.
        fixture->messages.requests.clear();
        receive("获取邮件信息出错:");
        // The server's own words may follow the cause.
        const QStringList texts = fixture->messages.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("与服务器连接失败"));
        // The cause is checked with startsWith because text from the server may follow it.
        QVERIFY2(texts[1].startsWith("获取邮件信息出错:" + cause), qPrintable(texts[1]));
        QCOMPARE(fixture->messages.requests.last().caption, QStringLiteral("读取邮件错误"));
        QCOMPARE(control<ReportList>(window, "超级列表框")->rowCount(), 3);
        QCOMPARE(storedCount(messageFilePath(fixture->context)), 3);
        QVERIFY(!control<QProgressBar>(window, "接收进度条")->isVisible());
    }

    // The retrieval ends while the user still reads "与服务器连接失败": its
    // cause is told once that box is closed, not on top of it.
    void theCauseFollowsTheConnectionBox()
    {
        server.fillMailbox(threeMessages());
        control<QLineEdit>(window, "密码1")->setText(QStringLiteral("wrong"));
        MailboxView *view = window->findChild<MailboxView *>();
        // The fake calls whileShown while a box is displayed. For the connection box it waits
        // until the retrieval has ended, plus 100 ms, so the cause is ready before that first box
        // closes.
        fixture->messages.whileShown = [view](const MessageRequest &request) {
            if (request.text != QStringLiteral("与服务器连接失败"))
                return;
            QTest::qWaitFor([view] { return !view->retrieval().isRunning(); }, 20000);
            QTest::qWait(100);
        };
        receive("获取邮件信息出错:");
        const QStringList texts = fixture->messages.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("与服务器连接失败"));
        QVERIFY2(texts[1].startsWith(QStringLiteral("获取邮件信息出错:用户名或密码错误")), qPrintable(texts[1]));
        QCOMPARE(fixture->messages.openBeneath, (QList<int>{0, 0}));
    }

    // A server that takes the connection and never answers: the window goes
    // on meanwhile, the receive box offers "取消", and the time-out says
    // what happened.
    void aSilentServerNeitherFreezesTheWindowNorHidesTheCause()
    {
        // The peer sends no greeting and answers nothing, so only the timeout can end the attempt.
        ScriptedPeer silent("", [](const QByteArray &) { return QByteArray(); });
        control<QComboBox>(window, "组合框1")->setEditText(QString::number(silent.port()));
        Pop3Retrieval &retrieval = window->findChild<MailboxView *>()->retrieval();
        // A click that waited for the time-out would take 3 s; a loaded
        // machine still answers well within 2.
        retrieval.setTimeout(3000);
        QElapsedTimer clicked;
        clicked.start();
        control<QPushButton>(window, "接收邮件")->click();
        // The click returns within 2000 ms, well below the 3000 ms timeout, so the connection
        // attempt does not block the event loop.
        QVERIFY(clicked.elapsed() < 2000);
        QVERIFY(receiveBox() && receiveBox()->isVisible());
        // No message box may appear while the attempt is still waiting.
        QVERIFY(fixture->messages.requests.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(fixture->messages.texts().size(), 2, 10000);
        QCOMPARE(fixture->messages.texts()[0], QStringLiteral("与服务器连接失败"));
        // The timeout of 3000 ms shows up as "3 秒" in the cause.
        QCOMPARE(fixture->messages.texts()[1], QStringLiteral("获取邮件信息出错:连接超时：服务器 127.0.0.1 在 3 秒内没有应答"));
        QTRY_VERIFY(!receiveBox());

        // "取消" ends the attempt at once, and nothing more is said.
        retrieval.setTimeout(Pop3Retrieval::kTimeoutMs);
        fixture->messages.requests.clear();
        control<QPushButton>(window, "接收邮件")->click();
        QVERIFY(receiveBox());
        // The 300 ms wait lets the connection attempt get under way before the cancel.
        QTest::qWait(300);
        QElapsedTimer cancelled;
        cancelled.start();
        QTest::mouseClick(control<QPushButton>(receiveBox(), "取消按钮"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!retrieval.isRunning(), 5000);
        QVERIFY(cancelled.elapsed() < 5000);
        QTRY_VERIFY(!receiveBox());
        // A further 200 ms wait checks that no box arrives late after the cancel.
        QTest::qWait(200);
        QVERIFY(fixture->messages.requests.isEmpty());
        QVERIFY(!control<QProgressBar>(window, "接收进度条")->isVisible());
    }

    // The last login line for user qm in the server log must mention ", TLS". That shows a receive
    // on the plain port switched to TLS before logging in.
    void upgradesThePlainPortWithStls()
    {
        server.fillMailbox(threeMessages());
        receive();
        QFile log(server.dir + QStringLiteral("/dovecot.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QByteArray lastLogin;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (line.contains("pop3-login: Info: Login: user=<qm>"))
                lastLogin = line;
        QVERIFY2(lastLogin.contains(", TLS"), lastLogin.constData());
    }

    void implicitTlsOnThePop3sPort()
    {
        server.fillMailbox(threeMessages());
        Pop3Client client;
        // The last argument is true here and false in the plain-port tests below.
        QVERIFY2(client.connect("127.0.0.1", server.tlsPort, "qm", "secret", 5000, true), qPrintable(client.lastError()));
        int count = 0;
        qint64 total = 0;
        QVERIFY(client.status(&count, &total));
        QCOMPARE(count, 3);
        std::unique_ptr<RawMessage> raw = client.retrieve(3);
        QVERIFY(raw);
        QCOMPARE(parsePop3Message(std::move(*raw)).subject, QStringLiteral("third"));
        // After trust changes, the same client connects again and is refused with the certificate
        // error.
        server.trustAuthority(QStringLiteral("other-ca.pem"));
        QVERIFY(!client.connect("127.0.0.1", server.tlsPort, "qm", "secret", 5000, true));
        QCOMPARE(client.lastError(), QStringLiteral("服务器的证书未通过验证，连接已拒绝"));
    }

    void neverSendsAPasswordUnencrypted()
    {
        // A server whose capability list leaves out STLS.
        ScriptedPeer peer("+OK ready\r\n", [](const QByteArray &line) -> QByteArray {
            if (line.startsWith("CAPA"))
                return "+OK\r\nUSER\r\nSASL PLAIN\r\n.\r\n";
            return "+OK\r\n";
        });
        Pop3Client client;
        QVERIFY(!client.connect("127.0.0.1", peer.port(), "qm", "secret", 5000, false));
        QVERIFY2(client.lastError().startsWith(QStringLiteral("服务器不支持加密连接，为保护密码未登录")), qPrintable(client.lastError()));
        QVERIFY2(client.lastError().contains(QStringLiteral("STLS")), qPrintable(client.lastError()));
        // Every line the peer received is checked, and none may start a login with AUTH, USER or
        // PASS.
        for (const QByteArray &line : peer.received())
            QVERIFY2(!line.startsWith("AUTH") && !line.startsWith("USER") && !line.startsWith("PASS"), line.constData());
        // This check keeps the loop above from passing just because the peer received nothing.
        QVERIFY(!peer.received().isEmpty());
    }

    void messagesInARowKeepTheirDotLines()
    {
        // The server sends the next message while this one is read; lines
        // that begin with a dot come back as they were written.
        const QByteArray dotted = "first\n.\n..two\n.three\n.\r.\nend\n";
        server.fillMailbox({mailMessage("Subject: one", "1"), mailMessage("Subject: dots", dotted),
                            mailMessage("Subject: three", "3")});
        Pop3Client client;
        QVERIFY2(client.connect("127.0.0.1", server.plainPort, "qm", "secret", 5000, false), qPrintable(client.lastError()));
        QStringList subjects;
        QString dottedBody;
        for (int number = 1; number <= 3; ++number) {
            std::unique_ptr<RawMessage> raw = client.retrieve(number, 0, 3);
            QVERIFY2(raw, qPrintable(client.lastError()));
            const Pop3Message message = parsePop3Message(std::move(*raw));
            subjects.append(message.subject);
            if (number == 2)
                dottedBody = message.plainBody;
        }
        QCOMPARE(subjects, (QStringList{"one", "dots", "three"}));
        // CRLF is turned into LF before comparing, since the message was written with bare LF.
        QCOMPARE(dottedBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QString::fromLatin1(dotted));
        int count = 0;
        qint64 total = 0;
        // STAT still succeeds after three retrievals, so the connection stayed in step with the
        // server.
        QVERIFY(client.status(&count, &total));
        QCOMPARE(count, 3);
    }

    // Two messages of equal size are received with progress reported at every step. The bar's
    // maximum stays at the message size, the value must drop back exactly once when the second
    // message starts, and it must end at the full size.
    void equalSizesRestartTheBar()
    {
        const QByteArray body = QByteArray(200000, 'x');
        server.fillMailbox({mailMessage("Subject: a", body), mailMessage("Subject: b", body)});
        window->findChild<MailboxView *>()->retrieval().setProgressInterval(0);
        QProgressBar *bar = control<QProgressBar>(window, "接收进度条");
        QList<QPair<int, int>> states;
        // Records a pair of maximum and value at each change of the bar.
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) { states.append({bar->maximum(), value}); });
        receive();
        const int size = int(mailMessage("Subject: a", body).size());
        int restarts = 0;
        // The loop starts at 1 so that each state is compared with the one before it.
        for (int index = 1; index < states.size(); ++index) {
            QCOMPARE(states[index].first, size);
            if (states[index].second < states[index - 1].second)
                ++restarts;
        }
        QCOMPARE(restarts, 1);
        QCOMPARE(states.last().second, size);
    }

    void writingMailWhileReceivingKeepsTheList()
    {
        startLongRetrieval();
        // A failed QVERIFY inside the helper returns only from the helper, so the test stops here
        // itself.
        if (QTest::currentTestFailed())
            return;
        auto *list = control<ReportList>(window, "超级列表框");
        // This opens a modal window while the retrieval runs, and the list behind it must still
        // reach 4 rows.
        control<QPushButton>(window, "按钮7")->click();
        QPointer<QWidget> sendWindow = QApplication::activeModalWidget();
        QVERIFY(sendWindow && sendWindow->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.texts().contains(QStringLiteral("接收完毕，新邮件4封")), 20000);
        QCOMPARE(list->rowCount(), 4);
        sendWindow->close();
    }

    // The server cuts the sessions partway through. The single box must name a message number N
    // from 2 to 4, and N − 1 messages stay stored: for example, "接收第3封" means 2 rows and 2
    // records. The server keeps all 4 messages.
    void aConnectionLostMidwaySaysSoAndKeepsWhatArrived()
    {
        startLongRetrieval();
        if (QTest::currentTestFailed())
            return;
        auto *list = control<ReportList>(window, "超级列表框");
        server.cutSessions();
        QTRY_COMPARE_WITH_TIMEOUT(fixture->messages.texts().size(), 1, 20000);
        const QString failure = fixture->messages.texts()[0];
        const QRegularExpression expected(QStringLiteral("^接收第([234])封邮件出错:与服务器的连接已中断$"));
        const QRegularExpressionMatch match = expected.match(failure);
        QVERIFY2(match.hasMatch(), qPrintable(failure));
        const int stored = match.captured(1).toInt() - 1;
        QCOMPARE(list->rowCount(), stored);
        QCOMPARE(storedCount(messageFilePath(fixture->context)), stored);
        QCOMPARE(server.subjectsLeft().size(), 4);
    }

    void secondReceiveWhileOneRunsIsRefused()
    {
        // The 3,000,000-byte message keeps the first retrieval running while the second click
        // arrives, which must be refused with a message. Only one message ends up stored.
        server.fillMailbox({mailMessage("Subject: big", QByteArray(3000000, 'y'))});
        control<QPushButton>(window, "接收邮件")->click();
        control<QPushButton>(window, "接收邮件")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.texts().contains(QStringLiteral("接收完毕，新邮件1封")), 20000);
        QVERIFY(fixture->messages.texts().contains(QStringLiteral("正在接收邮件，请等接收完毕再操作。")));
        QCOMPARE(storedCount(messageFilePath(fixture->context)), 1);
    }

    // A server that stalls in the middle of the third message: 取消 in the
    // receive box, there all along, ends the retrieval at once rather than
    // after the time-out, and the two messages received whole stay, each
    // with its attachment, in a store left whole.
    void cancellingMidMessageKeepsWhatArrivedWhole()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess stalling;
        stalling.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        const QString ready = folder.filePath(QStringLiteral("ready"));
        // Starts the stalling server script with the test CA folder and the path of a "ready"
        // file, which it writes with its port once it listens.
        stalling.start(QStringLiteral("python3"), {QStringLiteral(QM_TEST_SOURCE_DIR "/mail/servers/stalling_pop3.py"),
                                                   QStringLiteral("--certs"), server.dir + QStringLiteral("/ca"),
                                                   QStringLiteral("--ready"), ready});
        // The wait ends when the ready file appears or the process exits. If the file is missing,
        // the process's stderr goes into the failure.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready) || stalling.state() == QProcess::NotRunning, 10000);
        if (!QFile::exists(ready))
            QFAIL(qPrintable(QStringLiteral("the stalling POP3 server did not start: ") + stalling.readAllStandardError()));
        QFile portFile(ready);
        QVERIFY(portFile.open(QIODevice::ReadOnly));
        control<QComboBox>(window, "组合框1")->setEditText(QString::fromLatin1(portFile.readAll().trimmed()));

        Pop3Retrieval &retrieval = window->findChild<MailboxView *>()->retrieval();
        retrieval.setProgressInterval(0);
        int arriving = 0;
        connect(&retrieval, &Pop3Retrieval::progress, this, [&arriving](int message) { arriving = message; });
        control<QPushButton>(window, "接收邮件")->click();
        // The progress signal reaching message 3, followed by 300 ms, shows that the retrieval is
        // stuck inside the third message.
        QTRY_COMPARE_WITH_TIMEOUT(arriving, 3, 10000);
        QTest::qWait(300);
        QVERIFY(retrieval.isRunning());
        QVERIFY(receiveBox() && receiveBox()->isVisible());
        QCOMPARE(control<QLabel>(receiveBox(), "接收步骤")->text(), QStringLiteral("正在连接接收邮件,请勿其它操作！"));
        QVERIFY(fixture->messages.requests.isEmpty());

        QElapsedTimer cancelled;
        cancelled.start();
        QTest::mouseClick(control<QPushButton>(receiveBox(), "取消按钮"), Qt::LeftButton);
        // The cancel must produce exactly one box, reporting 2 saved messages, within 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(fixture->messages.texts(), QStringList{"接收已取消，已保存新邮件2封"}, 5000);
        QVERIFY2(cancelled.elapsed() < 5000, qPrintable(QString::number(cancelled.elapsed())));
        QVERIFY(!retrieval.isRunning());
        QVERIFY(!receiveBox());
        QVERIFY(!control<QProgressBar>(window, "接收进度条")->isVisible());
        QCOMPARE(listedSubjects(), (QStringList{"whole 2", "whole 1"}));

        const QString messages = messageFilePath(fixture->context);
        // No ".unfinished" file may remain next to the message store.
        QVERIFY(!QFile::exists(messages + QStringLiteral(".unfinished")));
        RecordDatabase store;
        QVERIFY(store.open(messages, QString()));
        store.makeCurrent(messages);
        QStringList ids;
        for (store.goFirst(); !store.afterLast() && store.recordCount() > 0; store.skip(1))
            ids.append(store.field(UniqueIdField).toString());
        QCOMPARE(ids, (QStringList{"stall-1", "stall-2"}));
        const QString attachments = attachmentFilePath(fixture->context);
        QVERIFY(store.open(attachments, QString()));
        store.makeCurrent(attachments);
        QStringList owners;
        for (store.goFirst(); !store.afterLast() && store.recordCount() > 0; store.skip(1)) {
            owners.append(store.field(OwnerIdField).toString());
            // Each stored attachment is 1024 bytes, as served by the stalling server.
            QCOMPARE(store.field(DataField).toByteArray().size(), 1024);
        }
        // The owners equal the IDs in the same order: one attachment per message, and none from
        // the third.
        QCOMPARE(owners, ids);
        // The stalling server never finishes on its own, so it is killed and then waited for.
        stalling.kill();
        stalling.waitForFinished();
    }

private:
    // Finds the receive dialog by its object name and returns null once it is gone, which is what
    // the QTRY checks wait for.
    QDialog *receiveBox() { return window->findChild<QDialog *>(QStringLiteral("接收框")); }

    // Reads column 1 of each row, top to bottom.
    QStringList listedSubjects()
    {
        ReportList *list = control<ReportList>(window, "超级列表框");
        QStringList subjects;
        for (int row = 0; row < list->rowCount(); ++row)
            subjects.append(list->cellText(row, 1));
        return subjects;
    }

    // Notes how many boxes have been shown, clicks receive and waits up to 20 s for a new box
    // whose text starts with lastText. It then waits for the retrieval to stop, so that a
    // following click is not refused as overlapping. The default prefix matches any completion
    // count.
    void receive(const char *lastText = "接收完毕")
    {
        const qsizetype before = fixture->messages.requests.size();
        control<QPushButton>(window, "接收邮件")->click();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->messages.requests.size() > before
                                     && fixture->messages.requests.last().text.startsWith(QString::fromUtf8(lastText)),
                                 20000);
        QTRY_VERIFY(!window->findChild<MailboxView *>()->retrieval().isRunning());
    }

    // Starts receiving a small message and three of 40 MB, and waits for
    // the first row while the retrieval still runs. Rows appear at commits,
    // the first one 100 ms into the run: each large message must take a
    // good part of that even on a fast machine.
    void startLongRetrieval()
    {
        // Each large message body is 40,000,000 bytes.
        const QByteArray big(40000000, 'y');
        server.fillMailbox({mailMessage("Subject: small", "s"), mailMessage("Subject: big 1", big),
                            mailMessage("Subject: big 2", big), mailMessage("Subject: big 3", big)});
        control<QPushButton>(window, "接收邮件")->click();
        // The first row appears after the small message is committed, while the large ones are
        // still arriving.
        QTRY_VERIFY_WITH_TIMEOUT(control<ReportList>(window, "超级列表框")->rowCount() > 0, 20000);
        QVERIFY(window->findChild<MailboxView *>()->retrieval().isRunning());
    }

    // Returns -1 when the file cannot be opened, which keeps that case apart from an empty store.
    int storedCount(const QString &path)
    {
        RecordDatabase store;
        if (!store.open(path, QString()))
            return -1;
        store.makeCurrent(path);
        return store.recordCount();
    }

    // Loaded once for the whole test case and shared by every test.
    Pop3TestServer server;
    std::unique_ptr<ShellFixture> fixture;
    // A QPointer, so it becomes null when the window is deleted in a test or in cleanup.
    QPointer<MainWindow> window;
};

QTEST_MAIN(Pop3RetrievalTest)
#include "pop3_retrieval_test.moc"
