/*
 * Tests parsePop3Message on raw message bytes and checks the subject, plain and HTML bodies,
 * sender, reply-to, date, message ID and attachments it produces, together with two file-name
 * helpers used when saving attachments. Most checks are data-driven: each `_data` slot adds typed
 * columns and rows, and the slot of the same name fetches one row at a time. Every parse goes
 * through `parsed`, which wraps the bytes in a RawMessage first. `attachmentNames` turns the
 * attachment list into names so that one comparison checks both the count and the order.
 */
#include "mail/attachment_file_name.h"
#include "mail/pop3_test_server.h"
#include "platform/mail/pop3_message.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Wraps the bytes in a RawMessage so every test reaches the parser through the same entry point.
Pop3Message parsed(const QByteArray &bytes) { return parsePop3Message(RawMessage(bytes)); }

// Keeps attachments in the order the parser produced them, so a comparison with a QStringList also
// checks order. A message without attachments gives an empty list.
QStringList attachmentNames(const Pop3Message &message)
{
    QStringList names;
    for (const Pop3Attachment &attachment : message.attachments)
        names.append(attachment.name());
    return names;
}

}  // namespace

class Pop3MessageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns are the raw message, the expected subject, the expected plain body after trimming,
    // and the expected attachment names in order. The rows cover bytes with no declared charset,
    // broken MIME structure, HTML-only bodies and inputs with no header at all.
    void awkwardMessagesDecodeToUnicode_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("attachments");
        // Raw 8-bit header bytes with no charset anywhere: the expected text shows that the parser
        // must pick an encoding by itself.
        QTest::newRow("GBK subject without charset")
            << mailMessage("Subject: \xd6\xd0\xce\xc4\xd6\xf7\xcc\xe2", "x") << "中文主题" << "x" << QStringList();
        QTest::newRow("UTF-8 subject without charset")
            << mailMessage("Subject: 中文主题", "x") << "中文主题" << "x" << QStringList();
        // The expected "Re: 中文喆" has no space between the two words, so whitespace between
        // adjacent encoded words is dropped. The character in the second word must still decode
        // even though the label says GB2312.
        QTest::newRow("GB2312 word holding a GBK character, split over two words")
            << mailMessage("Subject: Re: =?gb2312?B?1tDOxA==?= =?GB2312?B?hrQ=?=", "x") << "Re: 中文喆" << "x"
            << QStringList();
        // In Q encoding `_` stands for a space and `=C3=A9` gives two UTF-8 bytes, which is how
        // "café ok" comes out.
        QTest::newRow("quoted-printable word")
            << mailMessage("Subject: =?utf-8?Q?caf=C3=A9_ok?=", "x") << "café ok" << "x" << QStringList();
        QTest::newRow("8-bit GBK body without charset")
            << mailMessage("Subject: a", "\xc4\xe3\xba\xc3\xa3\xac\xca\xc0\xbd\xe7") << "a" << "你好，世界"
            << QStringList();
        // The body declares gb2312, yet the bytes are expected to decode to 喆, so the declared
        // label has to be read as a wider encoding.
        QTest::newRow("declared GB2312 body")
            << mailMessage("Subject: a\nContent-Type: text/plain; charset=gb2312", "\x86\xb4") << "a" << "喆"
            << QStringList();
        // A multipart type with no boundary parameter must not lose the text: the whole body is
        // expected as the plain body.
        QTest::newRow("multipart without boundary")
            << mailMessage("Subject: a\nMIME-Version: 1.0\nContent-Type: multipart/mixed", "still readable")
            << "a" << "still readable" << QStringList();
        // The attachment's base64 is garbage, but the part is still listed as "p.png" and the text
        // part is unaffected.
        QTest::newRow("bad base64")
            << mailMessage("Subject: a\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=z",
                           "--z\nContent-Type: text/plain\n\nbody\n--z\nContent-Type: image/png\n"
                           "Content-Disposition: attachment; filename=p.png\nContent-Transfer-Encoding: base64\n\n"
                           "!!!not*base64###\n--z--\n")
            << "a" << "body" << QStringList{"p.png"};
        // A single-part message whose only part is an attachment: the plain body is empty and the
        // name comes from the quoted filename.
        QTest::newRow("only an attachment")
            << mailMessage("Subject: scan\nMIME-Version: 1.0\nContent-Type: application/pdf\n"
                           "Content-Disposition: attachment; filename=\"scan.pdf\"\nContent-Transfer-Encoding: base64",
                           "JVBERi0=")
            << "scan" << "" << QStringList{"scan.pdf"};
        // Both attachments are expected as "报告.txt". The first comes from a percent-escaped UTF-8
        // `filename*` parameter, the second from an encoded word in `name`. The text/plain part
        // that carries `Content-Disposition: attachment` counts as an attachment, not as body.
        QTest::newRow("RFC 2231 and RFC 2047 file names")
            << mailMessage("Subject: a\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=z",
                           "--z\nContent-Type: text/plain\n\nbody\n"
                           "--z\nContent-Type: text/plain\nContent-Disposition: attachment; "
                           "filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt\n\nr\n"
                           "--z\nContent-Type: application/octet-stream; name=\"=?gb2312?B?sai45i50eHQ=?=\"\n"
                           "Content-Disposition: attachment\n\nq\n--z--\n")
            << "a" << "body" << QStringList{"报告.txt", "报告.txt"};
        // Only the subject is checked here: an undeclared 8-bit From header must not disturb how
        // the subject is decoded.
        QTest::newRow("8-bit headers throughout")
            << mailMessage("From: \xd5\xc5\xc8\xfd <zs@example.com>\nSubject: \xd6\xd0\xce\xc4", "x") << "中文" << "x"
            << QStringList();
        // As the expected body shows, title, style, script and comment content are dropped, and
        // paragraphs and `<br>` become line breaks. `&nbsp;`, the known named references and the
        // numeric references are decoded, while `&bogus;` and `&#0;` stay as written.
        QTest::newRow("HTML only: its words become the plain body")
            << mailMessage("Subject: a\nContent-Type: text/html; charset=utf-8",
                           "<html><head><title>T</title><style>p{color:red}</style></head><body>\n"
                           "<p>第一段&nbsp;文字</p>\n<p>A &amp; B &lt;c&gt; &#20013;&#x6587; &bogus; &#0;</p>"
                           "<script>alert(1)</script><!-- note -->行一<br>行二</body></html>")
            << "a" << "第一段 文字\nA & B <c> 中文 &bogus; &#0;\n行一\n行二" << QStringList();
        // `&amp` without its semicolon stays literal, and the text after the last complete tag is
        // cut off, leaving only "x &amp y" and "z".
        QTest::newRow("HTML only, ending in an unfinished tag")
            << mailMessage("Subject: a\nContent-Type: text/html", "<div>x &amp y</div><p>z<b unfinished & <<")
            << "a" << "x &amp y\nz" << QStringList();
        // A script that is never closed hides everything after it, even though the tag is written
        // in capitals. The `<p>` inside the script's string does not bring text back.
        QTest::newRow("HTML only, ending in an unfinished script")
            << mailMessage("Subject: a\nContent-Type: text/html", "<p>kept</p><SCRIPT>var a = '<p>hidden</p>';")
            << "a" << "kept" << QStringList();
        // Text with no header line yields an empty subject and an empty body, not a body holding
        // "just text".
        QTest::newRow("no header at all") << QByteArray("just text") << "" << "" << QStringList();
        QTest::newRow("empty") << QByteArray() << "" << "" << QStringList();
    }

    void awkwardMessagesDecodeToUnicode()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, attachments);
        const Pop3Message result = parsed(message);
        QCOMPARE(result.subject, subject);
        // The body is trimmed before comparison, so line endings added by the parser do not
        // matter.
        QCOMPARE(result.plainBody.trimmed(), body);
        QCOMPARE(attachmentNames(result), attachments);
    }

    // The nesting is mixed > related > alternative. The two alternatives fill plainBody and
    // htmlBody, the PNG referenced by Content-ID becomes an embedded attachment, and the zip
    // becomes an ordinary one.
    void htmlWithAnEmbeddedPictureAndAnAttachment()
    {
        const Pop3Message message = parsed(mailMessage(
            "From: =?utf-8?B?5byg5LiJ?= <zs@example.com>\nReply-To: \"A, B\" <ab@example.com>, c@example.com\n"
            "Subject: pic\nMessage-ID: <m1@example.com>\nMIME-Version: 1.0\n"
            "Content-Type: multipart/mixed; boundary=outer",
            "--outer\nContent-Type: multipart/related; boundary=rel\n\n"
            "--rel\nContent-Type: multipart/alternative; boundary=alt\n\n"
            "--alt\nContent-Type: text/plain; charset=utf-8\n\nplain text\n"
            "--alt\nContent-Type: text/html; charset=utf-8\n\n<p><img src=\"cid:logo@x\"></p>\n--alt--\n"
            "--rel\nContent-Type: image/png\nContent-ID: <logo@x>\nContent-Transfer-Encoding: base64\n\niVBORw==\n"
            "--rel--\n"
            "--outer\nContent-Type: application/zip; name=a.zip\nContent-Disposition: attachment; filename=a.zip\n"
            "Content-Transfer-Encoding: base64\n\nUEsDBA==\n--outer--\n"));
        // The display name is an encoded word, decoded to UTF-8 text.
        QCOMPARE(message.senderName, QStringLiteral("张三"));
        QCOMPARE(message.senderAddress, QStringLiteral("zs@example.com"));
        // Display names are dropped and only the addresses are joined with ", ". The quoted comma
        // inside "A, B" does not split the first entry.
        QCOMPARE(message.replyTo, QStringLiteral("ab@example.com, c@example.com"));
        // The angle brackets around the Message-ID are removed.
        QCOMPARE(message.messageId, QStringLiteral("m1@example.com"));
        QCOMPARE(message.plainBody.trimmed(), QStringLiteral("plain text"));
        QCOMPARE(message.htmlBody.trimmed(), QStringLiteral("<p><img src=\"cid:logo@x\"></p>"));
        // The embedded picture comes before the zip, following the order of the parts in the
        // message.
        QCOMPARE(message.attachments.size(), 2);
        QVERIFY(message.attachments[0].embedded);
        // An embedded part with no file name is named from its Content-ID without the angle
        // brackets.
        QCOMPARE(message.attachments[0].name(), QStringLiteral("logo@x"));
        // The data is the base64-decoded content, not the encoded text.
        QCOMPARE(message.attachments[0].data, QByteArray("\x89PNG", 4));
        QVERIFY(!message.attachments[1].embedded);
        QCOMPARE(message.attachments[1].name(), QStringLiteral("a.zip"));
        QCOMPARE(message.attachments[1].transferEncoding, QStringLiteral("base64"));
        QCOMPARE(message.attachments[1].contentType, QStringLiteral("application/zip"));
    }

    // Each row is one or two header lines for the attachment part and its expected name. Names are
    // split across several encoded words and must be joined as bytes before they are decoded.
    void namesSplitOverEncodedWordsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<QString>("name");
        QTest::newRow("GB2312, filename")
            << QByteArray("Content-Disposition: attachment; filename=\"=?GB2312?B?xOq2yA==?= =?GB2312?B?sai45i50eHQ=?=\"")
            << "年度报告.txt";
        // The two encoded words touch with no whitespace between them.
        QTest::newRow("GBK, words side by side")
            << QByteArray("Content-Disposition: attachment; filename=\"=?GBK?B?xOq2yA==?==?GBK?B?sai45i50eHQ=?=\"")
            << "年度报告.txt";
        // Only the `name` parameter of Content-Type carries the name, and there is no
        // Content-Disposition.
        QTest::newRow("GBK, name only")
            << QByteArray("Content-Type: application/octet-stream; name=\"=?GBK?B?xOq2yA==?= =?GBK?B?sai45i50eHQ=?=\"")
            << "年度报告.txt";
        // The header is folded between the words, so the line break and the indentation must
        // vanish after unfolding.
        QTest::newRow("Big5, folded between the words")
            << QByteArray("Content-Disposition: attachment;\n filename=\"=?Big5?B?pn6r1w==?=\n =?Big5?B?s/inaS50eHQ=?=\"")
            << "年度報告.txt";
        // The first word ends partway through a multibyte UTF-8 character. Decoding each word on
        // its own would break that character, so the bytes must be joined first.
        QTest::newRow("UTF-8 split inside a character, unquoted")
            << QByteArray("Content-Disposition: attachment; filename==?utf-8?B?5bm05Q==?= =?utf-8?B?uqbmiqXlkYoudHh0?=")
            << "年度报告.txt";
        QTest::newRow("ISO-8859-1, quoted-printable")
            << QByteArray("Content-Disposition: attachment; filename=\"=?ISO-8859-1?Q?r=E9su?= =?ISO-8859-1?Q?m=E9.txt?=\"")
            << "résumé.txt";
        // Both `filename*` and `filename` are present. The expected name comes from `filename*`.
        QTest::newRow("RFC 2231 beside encoded words wins")
            << QByteArray("Content-Disposition: attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.txt;"
                          " filename=\"=?GBK?B?xOq2yA==?=\"")
            << "报告.txt";
    }

    // Rows that start with Content-Type are used as the part's headers as they stand. Other rows
    // get an application/octet-stream Content-Type line in front.
    void namesSplitOverEncodedWordsReadWhole()
    {
        QFETCH(QByteArray, parameters);
        QFETCH(QString, name);
        // The first part is text/plain and becomes the body, so exactly one attachment, the second
        // part, is expected.
        const Pop3Message message = parsed(mailMessage(
            "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=z",
            "--z\nContent-Type: text/plain\n\nbody\n--z\n"
                + (parameters.startsWith("Content-Type") ? parameters : "Content-Type: application/octet-stream\n" + parameters)
                + "\nContent-Transfer-Encoding: base64\n\nUEsDBA==\n--z--\n"));
        QCOMPARE(attachmentNames(message), QStringList{name});
    }

    // Each row is text placed before the first real header: a mailbox "From " separator line, a
    // line without a colon, and two CRLF lines where the second starts with a space.
    void linesBeforeTheFirstHeaderAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("mailbox separator") << QByteArray("From sender@example.com Mon Jan  1 00:00:00 2024\n");
        QTest::newRow("junk") << QByteArray("@@ garbage line without a colon\n");
        // The second line begins with whitespace, like a folded continuation, and it must still be
        // skipped rather than joined to a header.
        QTest::newRow("two junk lines") << QByteArray("junk\r\n more junk\r\n");
    }

    void linesBeforeTheFirstHeaderAreSkipped()
    {
        QFETCH(QByteArray, firstLine);
        const Pop3Message message = parsed(
            firstLine + "From: =?utf-8?B?5byg5LiJ?= <zs@example.com>\nSubject: readable\n"
                        "Date: Thu, 05 Mar 2026 09:05:07 +0800\n\nthe body\n");
        QCOMPARE(message.senderName, QStringLiteral("张三"));
        QCOMPARE(message.senderAddress, QStringLiteral("zs@example.com"));
        QCOMPARE(message.subject, QStringLiteral("readable"));
        // The +0800 zone is kept as a fixed offset of 8 * 3600 = 28800 seconds, not converted to
        // local time.
        QCOMPARE(message.date, QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7), Qt::OffsetFromUTC, 8 * 3600));
        QCOMPARE(message.plainBody.trimmed(), QStringLiteral("the body"));
    }

    // Columns are a From value and the expected name and address. The values hold parenthesised
    // comments inside the local part, after the domain and after the name.
    void commentsAreNoPartOfNamesAddressesOrDates_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("comments inside the address")
            << QByteArray("Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>") << "Pete" << "pete@silly.test";
        QTest::newRow("bare address with comments") << QByteArray("pete(his account)@silly.test(his host)") << ""
                                                      << "pete@silly.test";
        // With no other display name, the encoded word in the trailing comment is decoded and used
        // as the name.
        QTest::newRow("a comment after the address names it") << QByteArray("zs@example.com (=?utf-8?B?5byg5LiJ?=)")
                                                              << "张三" << "zs@example.com";
    }

    void commentsAreNoPartOfNamesAddressesOrDates()
    {
        QFETCH(QByteArray, from);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const Pop3Message message = parsed(
            mailMessage("From: " + from + "\nSubject: s\nDate: Thu, 05 Mar 2026 09(morning):  05 : 07 +0800 (CST)", "x"));
        QCOMPARE(message.senderName, name);
        QCOMPARE(message.senderAddress, address);
        QCOMPARE(message.date, QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7), Qt::OffsetFromUTC, 8 * 3600));
    }

    // Columns are loosely written From, Reply-To and Subject headers and the expected name,
    // address, reply-to list and subject.
    void headersAreReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("subject");
        // With no angle brackets, the words before the bare address become the name.
        QTest::newRow("a name before a bare address")
            << QByteArray("From: Big Bug bb@bug.com\nReply-To: Big Bug bb@bug.com\nSubject: s") << "Big Bug"
            << "bb@bug.com" << "bb@bug.com" << "s";
        // From keeps only its first address. Reply-To lists every address joined with ", ",
        // dropping the name "Cee" and the missing commas.
        QTest::newRow("bare addresses without commas")
            << QByteArray("From: a@x.cn b@y.cn\nReply-To: a@x.cn  b@y.cn, Cee c@z.cn\nSubject: s") << ""
            << "a@x.cn" << "a@x.cn, b@y.cn, c@z.cn" << "s";
        QTest::newRow("a quoted name with a comma")
            << QByteArray("From: \"Bug, Big\" bb@bug.com\nSubject: s") << "Bug, Big" << "bb@bug.com" << "" << "s";
        QTest::newRow("an encoded name")
            << QByteArray("From: =?utf-8?B?5byg5LiJ?= zs@example.com\nSubject: s") << "张三" << "zs@example.com" << ""
            << "s";
        QTest::newRow("spaces around the at sign")
            << QByteArray("From: bb @ bug . com\nSubject: s") << "" << "bb@bug.com" << "" << "s";
        // Without any "@", the whole text is expected as the address and the name stays empty.
        QTest::newRow("no address at all") << QByteArray("From: Big Bug\nSubject: s") << "" << "Big Bug" << "" << "s";
        // These rows use charset labels that are aliases or older names, and they must still
        // decode.
        QTest::newRow("Korean as Outlook labels it")
            << QByteArray("From: a@x.cn\nSubject: =?ks_c_5601-1987?B?vsiz58fPvLy/5A==?=") << "" << "a@x.cn" << ""
            << "안녕하세요";
        QTest::newRow("HZ") << QByteArray("From: a@x.cn\nSubject: =?hz-gb-2312?B?fntWUE5EMWpMYn59?=") << ""
                            << "a@x.cn" << "" << "中文标题";
        QTest::newRow("UTF-7 by its old name")
            << QByteArray("From: a@x.cn\nSubject: =?unicode-1-1-utf-7?B?K1plVm5MSXFlLQ==?=") << "" << "a@x.cn" << ""
            << "日本語";
        // The label is unknown, so the encoding is judged from the bytes: GBK bytes here and UTF-8
        // bytes in the next row both give "中文".
        QTest::newRow("an unknown label over GBK bytes")
            << QByteArray("From: a@x.cn\nSubject: =?x-nobody-knows?B?1tDOxA==?=") << "" << "a@x.cn" << "" << "中文";
        QTest::newRow("an unknown label over UTF-8 bytes")
            << QByteArray("From: a@x.cn\nSubject: =?x-nobody-knows?B?5Lit5paH?=") << "" << "a@x.cn" << "" << "中文";
    }

    void headersAreReadAsWritten()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, replyTo);
        QFETCH(QString, subject);
        const Pop3Message message = parsed(mailMessage(headers, "x"));
        QCOMPARE(message.senderName, name);
        QCOMPARE(message.senderAddress, address);
        QCOMPARE(message.replyTo, replyTo);
        QCOMPARE(message.subject, subject);
    }

    // Columns are the charset parameter as written, the raw body bytes and the expected body.
    void bodiesAreReadThroughTheUsualLabels_data()
    {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("body");
        // The last character is in Windows code page 949 only, not in EUC-KR.
        QTest::newRow("Korean") << QByteArray("ks_c_5601-1987") << QByteArray("\xbe\xc8\xb3\xe7 \x8c" "c")
                                << QStringLiteral("안녕 똠");
        // The label is quoted. In HZ, `~{` and `~}` switch modes and `~~` stands for one tilde,
        // which is why "~1" appears in the expected text.
        QTest::newRow("HZ, two lines") << QByteArray("\"HZ-GB-2312\"") << QByteArray("~{VPND~} ~~1\n~{1jLb~}")
                                       << QStringLiteral("中文 ~1\n标题");
        QTest::newRow("UTF-7") << QByteArray("unicode-1-1-utf-7") << QByteArray("+ZeVnLIqe- ok") << QStringLiteral("日本語 ok");
        // An unknown body label falls back to judging the bytes, as it does for headers.
        QTest::newRow("unknown label") << QByteArray("x-nobody-knows") << QByteArray("\xd6\xd0\xce\xc4")
                                       << QStringLiteral("中文");
    }

    void bodiesAreReadThroughTheUsualLabels()
    {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, body);
        const Pop3Message message =
            parsed(mailMessage("Subject: s\nMIME-Version: 1.0\nContent-Type: text/plain; charset=" + charset, bytes));
        QCOMPARE(message.plainBody.trimmed(), body);
    }

    void bodyFormsAndTypesAsStandardReadersTakeThem()
    {
        // The first of two Content-Type headers counts.
        Pop3Message message = parsed(mailMessage(
            "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=z\nContent-Type: text/plain",
            "--z\nContent-Type: text/plain\n\nbody\n--z\nContent-Type: application/zip; name=a.zip\n\nPK\n--z--\n"));
        QCOMPARE(message.plainBody.trimmed(), QStringLiteral("body"));
        // The zip part has no Content-Disposition and is still listed, named from the `name`
        // parameter of its Content-Type.
        QCOMPARE(attachmentNames(message), QStringList{"a.zip"});
        // text/enriched beside text/plain is another form of the body.
        message = parsed(mailMessage(
            "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=z",
            "--z\nContent-Type: text/plain\n\nplain\n--z\nContent-Type: text/enriched\n\n<bold>plain</bold>\n--z--\n"));
        QCOMPARE(message.plainBody.trimmed(), QStringLiteral("plain"));
        // The text/enriched alternative must not show up as an attachment.
        QVERIFY(message.attachments.isEmpty());
    }

    // Columns are a raw attachment name and what safeAttachmentFileName should give for it.
    void fileNamesNeverLeaveTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "报告.txt" << "报告.txt";
        QTest::newRow("unix path") << "../../etc/passwd" << "passwd";
        QTest::newRow("windows path") << "C:\\Windows\\evil.exe" << "evil.exe";
        // ".." becomes "_", while a single "." and an empty name get the default "附件".
        QTest::newRow("dots only") << ".." << "_";
        QTest::newRow("dot") << "." << "附件";
        // The run of two dots inside the name becomes one "_".
        QTest::newRow("inner dots") << "a..b" << "a_b";
        QTest::newRow("hidden file") << ".bashrc" << "bashrc";
        // Each reserved character and the control character becomes "_": "<" gives one, and ">:"
        // gives two in a row.
        QTest::newRow("reserved characters") << "a<b>:c\"d|e?f*g\x01" << "a_b__c_d_e_f_g_";
        QTest::newRow("empty") << "" << "附件";
    }

    void fileNamesNeverLeaveTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeAttachmentFileName(name), safe);
    }

    // Columns are the stored name, the content type and the name offered for saving.
    void savingOffersANameWithTheExtensionOfItsType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("offered");
        // The Content-ID starts with a file name whose extension fits the type, so only the part
        // before "@" is kept.
        QTest::newRow("Content-ID beginning with a file name") << "image001.png@01DA0000.ABCDEF" << "image/png" << "image001.png";
        // The part before "@" has no fitting extension, so the whole ID is kept and ".png" is
        // added for image/png.
        QTest::newRow("bare Content-ID") << "part1.abc@example.cn" << "image/png" << "part1.abc@example.cn.png";
        // An uppercase ".JPG" is accepted as matching image/jpeg and left as it is.
        QTest::newRow("a file name of its own") << "照片.JPG" << "image/jpeg" << "照片.JPG";
        // The type has no known extension, so the name is offered unchanged.
        QTest::newRow("a type without extension") << "data" << "application/x-unknown-thing" << "data";
    }

    void savingOffersANameWithTheExtensionOfItsType()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, offered);
        QCOMPARE(offeredFileName(name, type), offered);
    }
};

QTEST_MAIN(Pop3MessageTest)
#include "pop3_message_test.moc"
