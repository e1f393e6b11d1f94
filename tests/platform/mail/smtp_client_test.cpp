/*
 * Tests the sending side of the mail code in two groups. The pure functions parseAddressList and
 * buildMessage are checked by reading built bytes back through parseMessage and, for attachment
 * names, through parsePop3Message as well. SmtpClient is checked against the shared SmtpSink,
 * whose listeners are picked by name (starttls, smtps, plain, login, stranger, denied), and
 * against a ScriptedPeer per test that answers each received line through a callback. The sink is
 * connected once in initTestCase and keeps every message and session across rows, so tests give
 * each row its own sender or user name to find their own traffic.
 */
#include "platform/mail/certificate_policy.h"
#include "platform/mail/outgoing_message.h"
#include "platform/mail/pop3_message.h"
#include "platform/mail/smtp_client.h"
#include "support/file_contents.h"
#include "support/scripted_peer.h"
#include "support/smtp_sink.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Renders parsed addresses as one string so a data row can state the expected result: "name
// <address>" when there is a name, the bare address otherwise, joined by " | ".
QString addressesText(const QList<MailAddress> &addresses)
{
    QStringList parts;
    for (const MailAddress &address : addresses)
        parts.append(address.name.isEmpty() ? address.address : address.name + QStringLiteral(" <") + address.address + u'>');
    return parts.join(QStringLiteral(" | "));
}

// Bytes of every value, with a CR LF and a "." line in the middle.
QByteArray binaryBytes()
{
    // Since 7 and 256 share no factor, i * 7 % 256 runs through all 256 byte values in the first
    // 256 steps; the five inserted bytes make 3005 in all, with a line holding only a dot that
    // would end an SMTP DATA section if sent unchanged.
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(static_cast<char>(i * 7 % 256));
    bytes.insert(1500, "\r\n.\r\n");
    return bytes;
}

// A server that needs no login and refuses one command with a 5xx reply.
ScriptedPeer::Answer plainServer(const QByteArray &refused)
{
    return [refused](const QByteArray &line) -> QByteArray {
        if (!refused.isEmpty() && line == refused)
            return line.startsWith("MAIL") ? "530 5.7.0 refused here\r\n" : "550 5.1.1 refused here\r\n";
        if (line.startsWith("EHLO"))
            return "250-peer\r\n250 8BITMIME\r\n";
        if (line.startsWith("MAIL") || line.startsWith("RCPT") || line == ".")
            return "250 ok\r\n";
        if (line == "DATA")
            return "354 go on\r\n";
        if (line == "QUIT")
            return "221 bye\r\n";
        return "";
    };
}

}  // namespace

class SmtpClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(files.isValid());
        QString reason;
        // Connected once and shared by every sending test, so its stored messages and sessions
        // build up across rows.
        QVERIFY2(sink.connect(reason), qPrintable(reason));
    }

    // Each row gives the typed text, the expected rendering through addressesText, and the first
    // piece the parser refuses; a non-empty bad part means the whole list is refused.
    void readsAddressLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<QString>("bad");
        QTest::newRow("empty") << "  " << "" << "";
        QTest::newRow("bare") << "a@b.cn" << "a@b.cn" << "";
        // Comma, semicolon, their full-width forms and a space all separate addresses.
        QTest::newRow("every separator") << "a@b.cn,c@d.cn;e@f.cn，g@h.cn；i@j.cn k@l.cn"
                                         << "a@b.cn | c@d.cn | e@f.cn | g@h.cn | i@j.cn | k@l.cn" << "";
        QTest::newRow("display names") << "张三 <zs@b.cn>, Li Si<ls@b.cn>；w@b.cn"
                                       << "张三 <zs@b.cn> | Li Si <ls@b.cn> | w@b.cn" << "";
        QTest::newRow("quoted name with comma") << "\"Wang, Wu\" <ww@b.cn>" << "Wang, Wu <ww@b.cn>" << "";
        QTest::newRow("name without address") << "a@b.cn, 张三" << "" << "张三";
        // A display name followed by a bare address is refused, though a name directly before
        // angle brackets, as in the rows above, is read.
        QTest::newRow("name before a bare address") << "张三 zs@b.cn" << "" << "张三";
        QTest::newRow("no domain") << "zs@" << "" << "zs@";
        QTest::newRow("empty label") << "zs@b..cn" << "" << "zs@b..cn";
        QTest::newRow("not ASCII") << "张三@b.cn" << "" << "张三@b.cn";
        // The refused piece starts at the bracket, without the name before it.
        QTest::newRow("unclosed bracket") << "张三 <zs@b.cn" << "" << "<zs@b.cn";
        QTest::newRow("bad inside brackets") << "张三 <zs b.cn>" << "" << "<zs b.cn>";
    }

    void readsAddressLists()
    {
        QFETCH(QString, text);
        QFETCH(QString, addresses);
        QFETCH(QString, bad);
        QList<MailAddress> read;
        QString badPart;
        // The return value is true exactly when nothing is refused.
        QCOMPARE(parseAddressList(text, read, badPart), bad.isEmpty());
        QCOMPARE(badPart, bad);
        // On a refused list the addresses read so far are not checked.
        if (bad.isEmpty())
            QCOMPARE(addressesText(read), addresses);
    }

    void buildsTheWholeMessage()
    {
        // Names with a space and non-ASCII characters exercise how attachment file names are
        // encoded.
        const QString picture = files.filePath(QStringLiteral("照片 一.png"));
        const QString data = files.filePath(QStringLiteral("数据.bin"));
        QVERIFY(writeFile(picture, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==")));
        QVERIFY(writeFile(data, binaryBytes()));
        OutgoingMessage message;
        message.subject = QStringLiteral("周末聚会的安排（第二版）");
        // A line holding only a dot and one starting with a dot must survive as typed.
        message.body = QStringLiteral("大家好：\n.\n.以点开头的一行\n再见\n");
        message.to = QStringLiteral("张三 <zs@example.cn>, ls@example.cn");
        message.cc = QStringLiteral("zs@example.cn；ww@example.cn");
        message.bcc = QStringLiteral("secret@example.cn");
        message.from = QStringLiteral("我 <me@example.cn>");
        message.attachments = {picture, data};
        // A fixed time with an offset of eight hours, so the Date header can be compared exactly
        // below.
        message.date = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7), Qt::OffsetFromUTC, 8 * 3600);
        const BuiltMessage built = buildMessage(message);
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));
        QCOMPARE(built.sender, QStringLiteral("me@example.cn"));
        // To, Cc and Bcc in order, with the address typed in both To and Cc kept once: two from
        // To, one new from Cc and one from Bcc give four.
        QCOMPARE(built.recipients, QStringList({"zs@example.cn", "ls@example.cn", "ww@example.cn", "secret@example.cn"}));

        // Every line ends in CR LF; headers are plain ASCII.
        QCOMPARE(built.bytes.count('\n'), built.bytes.count("\r\n"));
        const ParsedMessage parsed = parseMessage(built.bytes);
        QVERIFY(parsed.valid);
        for (const char byte : parsed.headers)
            QVERIFY(static_cast<unsigned char>(byte) < 128);
        // Prefixing CR LF to the headers lets the first header line match a pattern that starts
        // with CR LF, so each header must be a whole line.
        for (const char *header : {"\r\nDate: Thu, 05 Mar 2026 09:05:07 +0800\r\n", "\r\nMessage-Id: <", "\r\nMIME-Version: 1.0\r\n"})
            QVERIFY2(("\r\n" + parsed.headers).contains(header), header);
        // The Bcc recipient is among the envelope recipients above but must appear nowhere in the
        // headers.
        QVERIFY(!parsed.headers.contains("Bcc") && !parsed.headers.contains("secret"));
        QVERIFY(parsed.headers.contains("Subject: =?"));
        QCOMPARE(parsed.subject, message.subject);
        QCOMPARE(parsed.from, QStringLiteral("我 <me@example.cn>"));
        QCOMPARE(parsed.to, QStringLiteral("张三 <zs@example.cn>, ls@example.cn"));
        // The full-width semicolon typed between Cc addresses comes back as a comma-separated
        // list.
        QCOMPARE(parsed.cc, QStringLiteral("zs@example.cn, ww@example.cn"));

        QCOMPARE(parsed.contentType, QStringLiteral("multipart/mixed"));
        // The body reads back with each LF turned into CR LF and its dot lines unchanged.
        QCOMPARE(parsed.body, QString(message.body).replace(u'\n', QStringLiteral("\r\n")));
        QCOMPARE(parsed.bodyCharset, QStringLiteral("utf-8"));
        QVERIFY(parsed.bodyEncoding == QStringLiteral("quoted-printable") || parsed.bodyEncoding == QStringLiteral("base64"));
        QCOMPARE(parsed.attachments.size(), 2);
        QCOMPARE(parsed.attachments[0].first, QStringLiteral("照片 一.png"));
        QCOMPARE(parsed.attachments[1].first, QStringLiteral("数据.bin"));
        // The binary file, dot line included, must come back byte for byte.
        QCOMPARE(parsed.attachments[1].second, binaryBytes());
        QCOMPARE(parsed.attachmentTypes, QStringList({"image/png", "application/octet-stream"}));
        QCOMPARE(parsed.attachmentEncodings, QStringList({"base64", "base64"}));
        // The non-ASCII file name is also written in the extended filename*= form with a UTF-8
        // prefix.
        QVERIFY(built.bytes.contains("filename*=UTF-8''"));
    }

    void headersCarryWhatWasTyped_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");  // the display name of the one recipient
        // A long non-ASCII subject has to be split over several encoded words and folded lines.
        QTest::newRow("long Chinese subject") << QStringLiteral("关于二〇二六年度第一季度各部门预算执行情况及下一阶段工作安排的通知，请各位同事务必在本周五下班之前认真阅读并回复确认（附件三份）")
                                              << QStringLiteral("张三");
        // Typed text that merely looks like encoded words must come back literally, not decoded.
        QTest::newRow("typed text that looks encoded") << QStringLiteral("=?utf-8?q?fake?= 文字") << QStringLiteral("=?utf-8?B?5byg?=");
        // A comma in the name forces quoting, since unquoted it would split the address list.
        QTest::newRow("ASCII that looks encoded") << QStringLiteral("see =?x?q?y?= here") << QStringLiteral("Li, Si");
        QTest::newRow("long display name") << QStringLiteral("hello") << QStringLiteral("北京市海淀区中关村南大街某某科技股份有限公司研发中心第三事业部项目管理办公室主任助理");
    }

    void headersCarryWhatWasTyped()
    {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        OutgoingMessage message;
        message.subject = subject;
        // The name is typed inside quotes; the check below strips quotes from what is read back,
        // so it holds whether or not the builder keeps them.
        message.to = QStringLiteral("\"%1\" <to@example.cn>").arg(name);
        message.from = QStringLiteral("me@example.cn");
        const BuiltMessage built = buildMessage(message);
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));
        const ParsedMessage parsed = parseMessage(built.bytes);
        QVERIFY2(parsed.subject == subject, parsed.headers.constData());
        QCOMPARE(QString(parsed.to).remove(u'"'), QStringLiteral("%1 <to@example.cn>").arg(name));
        // Matches one encoded word: charset, B or Q, then the encoded text.
        static const QRegularExpression word(QStringLiteral("=\\?[^?]+\\?[BbQq]\\?[^?]*\\?="));
        for (const QByteArray &line : parsed.headers.split('\n')) {
            QVERIFY2(line.size() <= 79, line.constData());  // 78 and the CR
            // Each encoded word in a header line must be at most 75 characters long.
            for (auto match = word.globalMatch(QString::fromLatin1(line)); match.hasNext();)
                QVERIFY2(match.next().capturedLength() <= 75, line.constData());
        }
    }

    void attachmentNamesInBothForms_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("sections");
        // sections says whether the name should be split into numbered filename*0*, filename*1*
        // and so on, rather than one filename* parameter.
        QTest::newRow("short name, whole") << QStringLiteral("年度报告.txt") << false;
        QTest::newRow("long name, in sections")
            << QStringLiteral("版本说明版本说明版本说明版本说明版本说明版本说明版本说明（最终版）.txt") << true;
        QTest::newRow("ASCII name") << QStringLiteral("report 2026.pdf") << false;
    }

    void attachmentNamesInBothForms()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, sections);
        const QString path = files.filePath(fileName);
        QVERIFY(writeFile(path, "content"));
        OutgoingMessage message;
        message.to = QStringLiteral("to@example.cn");
        message.from = QStringLiteral("me@example.cn");
        message.attachments = {path};
        const BuiltMessage built = buildMessage(message);
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));
        // A standard parser, and our own reading of the quoted forms alone.
        const ParsedMessage parsed = parseMessage(built.bytes);
        QCOMPARE(parsed.attachments.size(), 1);
        QCOMPARE(parsed.attachments[0].first, fileName);
        QCOMPARE(built.bytes.contains("filename*0*=UTF-8''"), sections);
        QCOMPARE(built.bytes.contains("filename*=UTF-8''"), !sections);
        // Captures the value of each numbered section, dropping the UTF-8 prefix where present.
        static const QRegularExpression section(QStringLiteral("filename\\*\\d+\\*=(?:UTF-8'')?([^;\\r]*)"));
        for (auto match = section.globalMatch(QString::fromLatin1(built.bytes)); match.hasNext();) {
            // Each section, percent-decoded alone, must be valid UTF-8, so no split falls inside a
            // multi-byte character.
            const QByteArray bytes = QByteArray::fromPercentEncoding(match.next().captured(1).toLatin1());
            QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes && !QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter),
                     bytes.constData());
        }
        QByteArray quotedOnly = built.bytes;
        // Renaming every filename* parameter leaves only the quoted name= and filename= forms for
        // parsePop3Message to read.
        quotedOnly.replace("filename*", "ignored-filename*");
        const Pop3Message read = parsePop3Message(RawMessage(quotedOnly));
        QCOMPARE(read.attachments.size(), 1);
        QCOMPARE(read.attachments[0].fileName, fileName);
        // Checked only for names starting with a non-ASCII character; the name= parameter sits on
        // a folded line, hence the leading space.
        if (fileName.front().unicode() >= 128)
            QVERIFY(built.bytes.contains("\r\n name=\"=?UTF-8?B?") && built.bytes.contains(" filename=\"=?UTF-8?B?"));
    }

    void refusesWhatCannotBeSent_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("reason");
        // " ," holds only a separator, so there is no recipient.
        QTest::newRow("no recipient") << " ," << "me@example.cn" << false << "请填写收信人邮件地址";
        QTest::newRow("no sender") << "a@example.cn" << "" << false << "请填写发信人邮件地址";
        QTest::newRow("two senders") << "a@example.cn" << "me@example.cn, you@example.cn" << false << "只能有一个";
        QTest::newRow("bad recipient") << "a@example.cn 李四" << "me@example.cn" << false << "收信人邮件地址中的“李四”";
        // gone.txt is never written, so the error must name the missing file.
        QTest::newRow("file gone") << "a@example.cn" << "me@example.cn" << true << "gone.txt";
    }

    void refusesWhatCannotBeSent()
    {
        QFETCH(QString, to);
        QFETCH(QString, from);
        QFETCH(bool, missingFile);
        QFETCH(QString, reason);
        OutgoingMessage message;
        message.to = to;
        message.from = from;
        if (missingFile)
            message.attachments = {files.filePath(QStringLiteral("gone.txt"))};
        const BuiltMessage built = buildMessage(message);
        QVERIFY2(built.error.contains(reason), qPrintable(built.error));
        // A refused message has no bytes at all.
        QVERIFY(built.bytes.isEmpty());
    }

    void sendsOverEachKindOfConnection_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::newRow("STARTTLS") << "starttls";
        QTest::newRow("TLS from the start") << "smtps";
        QTest::newRow("plain text, no login") << "plain";
        QTest::newRow("AUTH LOGIN alone") << "login";
    }

    void sendsOverEachKindOfConnection()
    {
        QFETCH(QString, listener);
        SmtpClient client;
        const int port = sink.port(listener);
        // The smtps listener needs TLS from the first byte, so the client is told this port is an
        // implicit-TLS one.
        if (listener == QStringLiteral("smtps"))
            client.setImplicitTlsPort(port);
        // A sender unique to each listener lets messagesFrom find this row's message alone in the
        // shared sink.
        const QString sender = QStringLiteral("kind-%1@example.cn").arg(listener);
        // The plain row connects with no user name; the others log in as "user" with the sink's
        // password.
        const QString user = listener == QStringLiteral("plain") ? QString() : QStringLiteral("user");
        QVERIFY2(client.connect(QStringLiteral("127.0.0.1"), port, user, sink.password(), 20000),
                 qPrintable(client.lastError()));
        // Lines of one dot, two dots and a leading dot must cross the wire and come back
        // unchanged.
        const QString body = QStringLiteral(".\n..two dots\n.one dot\nend\n");
        // send() returns an empty string on success and the reason otherwise.
        QCOMPARE(client.send(QStringLiteral("dots"), body, QStringLiteral("to@example.cn"), QString(), QString(), sender),
                 QString());
        client.disconnect();
        const QList<SpooledMessage> received = sink.messagesFrom(sender);
        QCOMPARE(received.size(), 1);
        // The message must arrive through the listener the row asked for.
        QCOMPARE(received[0].listener, listener);
        QCOMPARE(parseMessage(received[0].bytes).body, QString(body).replace(u'\n', QStringLiteral("\r\n")));
    }

    void reportsWhyItCannotConnect_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("listener");  // empty: a port where nothing listens
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        // The expected text is the server's reply code, which must reach the error.
        QTest::newRow("wrong password") << "127.0.0.1" << "starttls" << "wrong" << "535";
        QTest::newRow("nobody listening") << "127.0.0.1" << "" << "" << "连不上服务器";
        QTest::newRow("certificate of a stranger") << "127.0.0.1" << "stranger" << "" << "证书";
        // No going on in plain text (where the login would be offered).
        QTest::newRow("STARTTLS refused") << "127.0.0.1" << "denied" << "" << "454";
        // With a user name given, the plain listener must be left before any password is sent.
        QTest::newRow("a login over plain text") << "127.0.0.1" << "plain" << "" << "为保护密码未登录";
        // A slash makes the text no host name, so the error must point at the server address.
        QTest::newRow("not a host name") << "smtp.qq.com/x" << "starttls" << "" << "服务器地址";
    }

    void reportsWhyItCannotConnect()
    {
        QFETCH(QString, server);
        QFETCH(QString, listener);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        SmtpClient client;
        // An empty listener column picks closedPort(), and an empty password column the sink's
        // real one.
        const int port = listener.isEmpty() ? closedPort() : sink.port(listener);
        QVERIFY(!client.connect(server, port, QStringLiteral("user"), password.isEmpty() ? sink.password() : password, 20000));
        QVERIFY2(client.lastError().contains(reason), qPrintable(client.lastError()));
        // After a failed connect, send() must fail with a reason instead of sending.
        QVERIFY(!client.send(QString(), QString(), QStringLiteral("to@example.cn"), QString(), QString(),
                             QStringLiteral("me@example.cn"))
                     .isEmpty());
    }

    void neverSendsAPasswordUnencrypted_data()
    {
        // Each row gives the whole EHLO answer, CR LF included.
        QTest::addColumn<QByteArray>("capabilities");  // the EHLO answer
        QTest::addColumn<QString>("reason");
        QTest::newRow("no STARTTLS offered") << QByteArray("250-peer\r\n250 AUTH PLAIN LOGIN\r\n")
                                             << QStringLiteral("服务器不支持加密连接，为保护密码未登录");
        QTest::newRow("STARTTLS refused") << QByteArray("250-peer\r\n250-STARTTLS\r\n250 AUTH PLAIN LOGIN\r\n")
                                          << QStringLiteral("454 not now");
    }

    void neverSendsAPasswordUnencrypted()
    {
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, reason);
        // The peer refuses STARTTLS with 454 and answers 250 to everything else, so only the
        // client's own rule keeps it from logging in.
        ScriptedPeer peer("220 peer\r\n", [capabilities](const QByteArray &line) -> QByteArray {
            if (line.startsWith("EHLO"))
                return capabilities;
            if (line == "STARTTLS")
                return "454 not now\r\n";
            return line.startsWith("QUIT") ? QByteArray("221 bye\r\n") : QByteArray("250 ok\r\n");
        });
        SmtpClient client;
        QVERIFY(!client.connect(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("user"), QStringLiteral("secret"), 5000));
        QVERIFY2(client.lastError().contains(reason), qPrintable(client.lastError()));
        // Waiting for QUIT makes sure every line the client sent has arrived before the lines are
        // checked.
        QVERIFY(QTest::qWaitFor([&] { return peer.received().contains("QUIT"); }, 5000));
        // Neither an AUTH command nor the password may appear in any line.
        for (const QByteArray &line : peer.received())
            QVERIFY2(!line.startsWith("AUTH") && !line.contains("secret"), line.constData());
        QCOMPARE(peer.received().last(), QByteArray("QUIT"));
    }

    void endsARefusedLoginWithQuit_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::newRow("after STARTTLS") << "starttls";
        QTest::newRow("TLS from the start") << "smtps";
        QTest::newRow("AUTH LOGIN alone") << "login";
    }

    void endsARefusedLoginWithQuit()
    {
        QFETCH(QString, listener);
        // A user name unique to each listener keeps this row's sessions apart in the shared sink.
        const QString user = QStringLiteral("refused-%1").arg(listener);
        // Sessions of earlier runs with this user are counted first, so a larger count proves this
        // connection was recorded.
        const int earlier = sink.sessionsOf(user).size();
        SmtpClient client;
        const int port = sink.port(listener);
        if (listener == QStringLiteral("smtps"))
            client.setImplicitTlsPort(port);
        QVERIFY(!client.connect(QStringLiteral("127.0.0.1"), port, user, QStringLiteral("wrong"), 20000));
        QVERIFY2(client.lastError().contains(QStringLiteral("服务器拒绝登录")) && client.lastError().contains(QStringLiteral("535")),
                 qPrintable(client.lastError()));
        QVERIFY(QTest::qWaitFor([&] { return sink.sessionsOf(user).size() > earlier; }, 5000));
        // The newest session must have ended with QUIT even though the login was refused.
        QVERIFY(sink.sessionsOf(user).last().quit);
    }

    void aMissingCertificateFileIsNamedWithItsPath()
    {
        const QByteArray trusted = qgetenv(kCertificateBundleVariable);
        const QString missing = files.filePath(QStringLiteral("no such folder/ca.pem"));
        qputenv(kCertificateBundleVariable, QFile::encodeName(missing));
        SmtpClient client;
        const bool connected =
            client.connect(QStringLiteral("127.0.0.1"), sink.port(QStringLiteral("starttls")), QStringLiteral("user"), sink.password(), 20000);
        // Restored before the checks, because a failing QVERIFY returns and would leave later
        // tests with a broken bundle.
        qputenv(kCertificateBundleVariable, trusted);
        QVERIFY(!connected);
        QVERIFY2(client.lastError().contains(missing), qPrintable(client.lastError()));
    }

    void textAttachmentsCarryTheirCharset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("charset");
        // Each row gives the file bytes and the expected content type and charset; an empty
        // charset means none is stated.
        QTest::newRow("ASCII") << "notes.txt" << QByteArray("plain words\r\n") << "text/plain" << "us-ascii";
        QTest::newRow("UTF-8") << "笔记.txt" << QStringLiteral("中文笔记\n").toUtf8() << "text/plain" << "utf-8";
        // The GBK row expects the gb18030 label.
        QTest::newRow("GBK") << "gbk.txt" << QByteArray("\xd6\xd0\xce\xc4\xb1\xca\xbc\xc7\r\n") << "text/plain" << "gb18030";
        QTest::newRow("UTF-16 with its mark") << "wide.txt" << QByteArray("\xff\xfe-N\x87" "e", 6) << "text/plain" << "utf-16";
        QTest::newRow("HTML") << "page.html" << QStringLiteral("<p>网页</p>").toUtf8() << "text/html" << "utf-8";
        // Binary data gets the generic type and no charset.
        QTest::newRow("not text") << "data.bin" << binaryBytes() << "application/octet-stream" << "";
    }

    void textAttachmentsCarryTheirCharset()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, charset);
        const QString path = files.filePath(name);
        QVERIFY(writeFile(path, bytes));
        OutgoingMessage message;
        message.to = QStringLiteral("to@example.cn");
        message.from = QStringLiteral("me@example.cn");
        message.attachments = {path};
        const BuiltMessage built = buildMessage(message);
        QVERIFY2(built.error.isEmpty(), qPrintable(built.error));
        const ParsedMessage parsed = parseMessage(built.bytes);
        QCOMPARE(parsed.attachmentTypes, QStringList{type});
        QCOMPARE(parsed.attachmentCharsets, QStringList{charset});
        // value(0) gives an empty pair when no attachment was read, so this fails rather than
        // crashing.
        QCOMPARE(parsed.attachments.value(0).second, bytes);
    }

    void sendsOnOneConnectionEndedWithQuit()
    {
        // An empty refusal makes the server refuse nothing.
        ScriptedPeer peer("220 peer\r\n", plainServer(QByteArray()));
        SmtpClient client;
        QList<qint64> progress;
        qint64 total = 0;
        // Records each progress report; the last one must equal the reported total, so the count
        // ends at the full size.
        client.setProgressCallback([&](qint64 sent, qint64 of) {
            progress.append(sent);
            total = of;
        });
        QVERIFY2(client.connect(QStringLiteral("127.0.0.1"), peer.port(), QString(), QString(), 5000), qPrintable(client.lastError()));
        QCOMPARE(client.send(QStringLiteral("s"), QStringLiteral("body"), QStringLiteral("a@example.cn"), QString(),
                             QString(), QStringLiteral("me@example.cn")),
                 QString());
        client.disconnect();
        QVERIFY(QTest::qWaitFor([&] { return peer.received().contains("QUIT"); }, 5000));
        const QList<QByteArray> lines = peer.received();
        // Connect, send and disconnect must all use one connection.
        QCOMPARE(peer.connections(), 1);
        QCOMPARE(lines.count("QUIT"), 1);
        QCOMPARE(lines.last(), QByteArray("QUIT"));
        // The line before QUIT is the dot ending the message, so QUIT comes only from disconnect()
        // and only once.
        QCOMPARE(lines[lines.size() - 2], QByteArray("."));
        QVERIFY(!progress.isEmpty() && total > 0);
        QCOMPARE(progress.last(), total);
    }

    void namesWhatTheServerRefused_data()
    {
        QTest::addColumn<QByteArray>("refusal");  // the command the server refuses
        QTest::addColumn<QStringList>("reasons");
        // The second recipient, passed as Cc, is refused; the error must name it and say the
        // accepted one got nothing either.
        QTest::newRow("one recipient of two")
            << QByteArray("RCPT TO:<bad@example.cn>")
            << QStringList{"收件人 bad@example.cn 被服务器拒绝：550 5.1.1 refused here",
                           "邮件没有发送给任何人，服务器本来接受的 ok@example.cn 也没有收到"};
        // A 530 reply to MAIL must be read as a demand to log in, with the server's reply quoted.
        QTest::newRow("no login") << QByteArray("MAIL FROM:<me@example.cn>")
                                  << QStringList{"服务器要求登录，请填写用户名和密码", "530 5.7.0 refused here"};
    }

    void namesWhatTheServerRefused()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(QStringList, reasons);
        ScriptedPeer peer("220 peer\r\n", plainServer(refusal));
        SmtpClient client;
        QVERIFY2(client.connect(QStringLiteral("127.0.0.1"), peer.port(), QString(), QString(), 5000), qPrintable(client.lastError()));
        const QString reason = client.send(QStringLiteral("s"), QStringLiteral("body"), QStringLiteral("ok@example.cn"),
                                           QStringLiteral("bad@example.cn"), QString(), QStringLiteral("me@example.cn"));
        for (const QString &part : reasons)
            QVERIFY2(reason.contains(part), qPrintable(reason));
        // The reason must not contain the English word "failed".
        QVERIFY(!reason.contains(QStringLiteral("failed")));
        QVERIFY(QTest::qWaitFor([&] { return peer.received().contains("QUIT"); }, 5000));
        // DATA never goes out, so a single refused recipient stops the message for everyone.
        QVERIFY(!peer.received().contains("DATA"));
    }

    void keepsReadableAttachmentsOnly()
    {
        SmtpClient client;
        const QString path = files.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeFile(path, "text"));
        // addAttachment() accepts a readable file and refuses both a missing file and a folder.
        QVERIFY(client.addAttachment(path));
        QVERIFY(!client.addAttachment(files.filePath(QStringLiteral("none.txt"))));
        QVERIFY(!client.addAttachment(files.path()));
        // Only the accepted path is kept.
        QCOMPARE(client.attachments(), QStringList({path}));
        client.clearAttachments();
        QVERIFY(client.attachments().isEmpty());
    }

private:
    // Holds every attachment file the tests write.
    QTemporaryDir files;
    // Shared by all tests; its ports and passwords are looked up through it by listener name.
    SmtpSink sink;
};

QTEST_GUILESS_MAIN(SmtpClientTest)
#include "smtp_client_test.moc"
