/*
 * Checks reading and writing of contacts in vCard and CSV form. Input in the 2.1, 3.0 and 4.0
 * vCard dialects, GB18030 bytes and web-mail CSV headings must map onto Contact fields. Values
 * with no field move into notes under captions, each contact with moved values gets one line in
 * changed, and failures appear in problems. Hand-built cards come from helpers that encode
 * quoted-printable and fold base64, and readFixture loads sample exports from the source tree. The
 * same data is written back by writeVCards and writeContactCsv and must read back equal with
 * nothing reported, and the last group fixes when isSameContact treats two contacts as one.
 */
#include "contacts/contact_csv.h"
#include "contacts/contact_transfer.h"
#include "contacts/vcard.h"
#include "support/contact_files.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Quoted-printable as phones write it: every byte of the UTF-8 text as =XX.
QByteArray quotedPrintable(const QString &text)
{
    QByteArray out;
    // Every UTF-8 byte, ASCII included, becomes "=" and two uppercase hex digits. For example, the
    // byte 0xE7 gives "=E7".
    for (char byte : text.toUtf8())
        out += '=' + QByteArray(1, byte).toHex().toUpper();
    return out;
}

// Base64 in lines of 76 with a leading space, as 2.1 and 3.0 files fold photos.
QByteArray foldedBase64(const QByteArray &bytes)
{
    // Every chunk, the first included, is preceded by CRLF and a space, so the value starts on a
    // continuation line after the property's colon. For example, 200 base64 characters give chunks
    // of 76, 76 and 48.
    const QByteArray text = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); i += 76)
        out += "\r\n " + text.mid(i, 76);
    return out;
}

// A 2.1 card with quoted-printable name parts, a note split by a soft line break ("=" before
// CRLF), a gender extension, and a folded photo followed by a blank line. The expected contact
// joins the name parts family-first and reads the CRLF in the note as \n.
QByteArray phoneExport21()
{
    return "BEGIN:VCARD\r\nVERSION:2.1\r\n"
           "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(QStringLiteral("王")) + ";" +
           quotedPrintable(QStringLiteral("小明")) + ";;;\r\n"
           "TEL;CELL:13800138000\r\n"
           "TEL;HOME:010-62345678\r\n"
           // a soft line break in the middle of a quoted-printable value
           "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(QStringLiteral("第一行\r\n第")) +
           "=\r\n" + quotedPrintable(QStringLiteral("二行")) + "\r\n"
           "X-GENDER:Female\r\n"
           "PHOTO;ENCODING=BASE64;PNG:" + foldedBase64(pictureBytes(Qt::blue)) + "\r\n\r\n"
           "END:VCARD\r\n";
}

// A 3.0 card with group prefixes such as item1., a label in the _$!<...>!$_ form and two emails.
// The expected contact keeps the first email in its field and moves the work email into notes
// under a caption.
QByteArray export30()
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n"
           "N:李;四;;;\r\nFN:李四\r\nORG:示例科技有限公司;\r\n"
           "item1.TEL;type=pref:+86 139 0000 1111\r\n"
           "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
           "item2.EMAIL;type=INTERNET:li4@example.com\r\n"
           "EMAIL;type=INTERNET;type=WORK:li4@work.example\r\n"
           "BDAY:1985-11-20\r\nX-QQ:10001\r\nTITLE:工程师\r\n"
           "ADR;type=HOME:;;科技园路 8 号;深圳市;广东省;518057;中国\r\n"
           "PHOTO;ENCODING=b;TYPE=PNG:" + foldedBase64(pictureBytes(Qt::green)) + "\r\n"
           "CATEGORIES:同学\r\nEND:VCARD\r\n";
}

QByteArray export40()
{
    // Uses bare LF line ends, a tel: URI with a quoted TYPE list, backslash escapes in NOTE, a
    // yearless --MMDD birthday, a QQ handle in IMPP, and a postcode with a letter. The postcode
    // cannot fill the numeric field, so the expected notes hold it under 邮编.
    return "BEGIN:VCARD\nVERSION:4.0\nFN:Anna Schmidt\nN:Schmidt;Anna;;;\nGENDER:F\n"
           "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+49-30-1234567\n"
           "EMAIL;TYPE=work:anna@example.de\nIMPP:qq:20002\nBDAY:--0229\n"
           "NOTE:Line one\\nLine two\\, with comma\nURL:https://anna.example.de\n"
           "ADR:;;Hauptstr. 5;Berlin;;10115 B;\nEND:VCARD\n";
}

Contact contact(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    Contact result;
    for (const auto &[field, value] : fields) {
        const QString name = QString::fromUtf8(field);
        if (name == "name") result.name = value.toString();
        else if (name == "phone") result.phone = value.toString();
        else if (name == "email") result.email = value.toString();
        else if (name == "notes") result.notes = value.toString();
        else if (name == "born") result.born = value.toString();
        else if (name == "male") result.male = value.toBool();
        else if (name == "employer") result.employer = value.toString();
        else if (name == "qq") result.qq = value.toDouble();
        else if (name == "postcode") result.postcode = value.toDouble();
        else if (name == "homeAddress") result.homeAddress = value.toString();
        else if (name == "homepage") result.homepage = value.toString();
        else if (name == "category") result.category = value.toString();
        else if (name == "netName") result.netName = value.toString();
        else if (name == "photo") result.photo = value.toByteArray();
    }
    return result;
}

// A file of tests/contacts/fixtures, read as the import reads it.
ReadContacts readFixture(const QString &name)
{
    // QM_TEST_SOURCE_DIR is joined to the path by literal concatenation, so fixtures are read from
    // the source tree.
    QFile file(QStringLiteral(QM_TEST_SOURCE_DIR "/contacts/fixtures/") + name);
    // A missing fixture comes back as a result with no contacts and one problem line naming the
    // file, so tests fail on their problems comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {QStringLiteral("fixture missing: ") + name}, {}};
    const QByteArray bytes = file.readAll();
    // Only a .csv ending selects the CSV reader, and every other name is read as vCard.
    return name.endsWith(QStringLiteral(".csv")) ? readContactCsv(bytes) : readVCards(bytes);
}

}  // namespace

class ContactInterchangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsWhatPhonesAndMailProgramsWrite_data()
    {
        // Each row is one card in a different dialect. Phones of several types are joined into one
        // string with Chinese type captions and "；", and Female or F sets male to false.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Contact>("expected");
        QTest::newRow("2.1 phone export, quoted-printable, photo")
            << phoneExport21()
            << contact({{"name", QStringLiteral("王小明")}, {"phone", QStringLiteral("手机：13800138000；住宅：010-62345678")},
                        {"notes", QStringLiteral("第一行\n第二行")}, {"male", false},
                        {"photo", pictureBytes(Qt::blue)}});
        QTest::newRow("3.0 with grouped properties")
            << export30()
            << contact({{"name", QStringLiteral("李四")}, {"phone", QStringLiteral("手机：+86 139 0000 1111")},
                        {"email", QStringLiteral("li4@example.com")},
                        {"notes", QStringLiteral("电子邮件（单位）：li4@work.example")},
                        {"born", QStringLiteral("1985-11-20")}, {"qq", 10001.0},
                        {"employer", QStringLiteral("示例科技有限公司 工程师")},
                        {"homeAddress", QStringLiteral("中国广东省深圳市科技园路 8 号")}, {"postcode", 518057.0},
                        {"category", QStringLiteral("同学")}, {"photo", pictureBytes(Qt::green)}});
        QTest::newRow("4.0 with escapes, a tel URI and a postcode with letters")
            << export40()
            << contact({{"name", QStringLiteral("Anna Schmidt")}, {"phone", QStringLiteral("手机：+49-30-1234567")},
                        {"email", QStringLiteral("anna@example.de")}, {"qq", 20002.0},
                        {"born", QStringLiteral("02-29")}, {"male", false},
                        {"notes", QStringLiteral("Line one\nLine two, with comma\n邮编：10115 B")},
                        {"homepage", QStringLiteral("https://anna.example.de")},
                        {"homeAddress", QStringLiteral("Hauptstr. 5, Berlin")}});
        // The bytes carry no CHARSET and are not UTF-8, so the name comes back only if the reader
        // decodes them as GB18030.
        QTest::newRow("GBK bytes without a charset")
            << QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("BEGIN:VCARD\nVERSION:2.1\nFN:赵六\nEND:VCARD\n")))
            << contact({{"name", QStringLiteral("赵六")}});
    }
    void readsWhatPhonesAndMailProgramsWrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(Contact, expected);
        const ReadContacts read = readVCards(file);
        // problems is compared before the contact, so a reading failure shows its message instead
        // of a field mismatch.
        QCOMPARE(read.problems, QStringList());
        QCOMPARE(read.contacts.size(), 1);
        QCOMPARE(read.contacts.first(), expected);
    }

    // The exports of a phone of either kind and of a web-mail address book:
    // each value in the field that holds it, the rest in 备注 under Chinese
    // captions, and one line per contact saying so.
    void fixturesLandInTheirFields_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("index");
        QTest::addColumn<Contact>("expected");
        QTest::addColumn<QString>("reported");
        // Each row picks one contact by index out of a fixture. reported is the single changed
        // line expected to name that contact, or empty when nothing of it went into notes.
        QTest::newRow("Android 2.1: nickname row, typed phones, postcode with a leading zero")
            << "android.vcf" << 0
            << contact({{"name", QStringLiteral("王小明")}, {"netName", QStringLiteral("明明")},
                        {"phone", QStringLiteral("手机：138-0013-8000；住宅：0471-6234567；单位传真：0471-6234999")},
                        {"email", QStringLiteral("xiaoming@example.cn")},
                        {"homeAddress", QStringLiteral("内蒙古自治区呼和浩特市新华大街 1 号")}, {"postcode", 10020.0},
                        {"employer", QStringLiteral("内蒙古示例乳业有限公司")}, {"born", QStringLiteral("1990-05-03")},
                        {"notes", QStringLiteral("纪念日：2016-10-01")}})
            << QStringLiteral("第 1 张名片（王小明）：记入备注：纪念日");
        QTest::newRow("Android 2.1: preferred mobile, folded quoted-printable note")
            << "android.vcf" << 1
            << contact({{"name", QStringLiteral("赵六")}, {"phone", QStringLiteral("手机：+8613911112222")},
                        {"notes", QStringLiteral("爱好：登山、摄影")}})
            << QString();
        QTest::newRow("iPhone 3.0: labels, QQ, lunar birthday beside the solar one")
            << "iphone.vcf" << 0
            << contact({{"name", QStringLiteral("李四")}, {"netName", QStringLiteral("小李")},
                        {"phone", QStringLiteral("手机：139 0000 1111；住宅：0755-12345678；老家：0755-87654321")},
                        {"email", QStringLiteral("li4@example.com")}, {"qq", 10001.0},
                        {"employer", QStringLiteral("示例科技有限公司 研发部 工程师")},
                        {"homeAddress", QStringLiteral("中国广东省深圳市科技园路 8 号")}, {"postcode", 518057.0},
                        {"homepage", QStringLiteral("https://li4.example.com")},
                        {"born", QStringLiteral("农历1985年十月初九")},
                        {"notes", QStringLiteral("电子邮件（单位）：li4@work.example\n纪念日：2010-06-01\n"
                                                 "亲友（配偶）：王芳\n公历生日：1985-11-20")}})
            << QStringLiteral("第 1 张名片（李四）：记入备注：电子邮件（单位）、纪念日、亲友（配偶）、公历生日");
        QTest::newRow("iPhone 3.0: Latin name, another service, leap month")
            << "iphone.vcf" << 1
            << contact({{"name", QStringLiteral("Anna Smith")}, {"phone", QStringLiteral("iPhone：+1 617 555 0100")},
                        {"born", QStringLiteral("农历1992年闰四月十二")},
                        {"notes", QStringLiteral("即时通讯（WeChat）：anna_smith")}})
            << QStringLiteral("第 2 张名片（Anna Smith）：记入备注：即时通讯（WeChat）");
        QTest::newRow("web mail CSV: spaces kept, ::: split, yearless birthday, QQ from IM")
            << "webmail.csv" << 0
            << contact({{"name", QStringLiteral("Lily Wang")}, {"netName", QStringLiteral("Lil")},
                        {"employer", QStringLiteral("ACME Marketing Product Manager")},
                        {"born", QStringLiteral("05-20")}, {"category", QStringLiteral("Friends")},
                        {"email", QStringLiteral("lily@example.com")}, {"qq", 123456789.0},
                        {"phone", QStringLiteral("手机：+86 138 0000 2222；手机：+86 139 0000 3333；单位：010-5555 6666")},
                        {"homeAddress", QStringLiteral("北京市朝阳区建国路 88 号")}, {"postcode", 100022.0},
                        {"homepage", QStringLiteral("https://lily.example.com")},
                        {"notes", QStringLiteral("Met at the book fair\n电子邮件（单位）：lily.wang@acme.example\n"
                                                 "称谓：Ms.\n亲友（母亲）：Mary Wang\n纪念日：2018-09-09\nHobby：Tennis")}})
            << QStringLiteral("第 2 行（Lily Wang）：记入备注：电子邮件（单位）、称谓、亲友（母亲）、纪念日、Hobby；"
                              "未导入：Initials");
        QTest::newRow("web mail CSV: Chinese name, lunar birthday, label as category")
            << "webmail.csv" << 1
            << contact({{"name", QStringLiteral("刘小红")}, {"netName", QStringLiteral("红红")},
                        {"born", QStringLiteral("农历五月初五")}, {"category", QStringLiteral("同学")},
                        {"email", QStringLiteral("hong@example.cn")}, {"phone", QStringLiteral("手机：13700000000")},
                        {"notes", QStringLiteral("姓名读音：xiao hong liu")}})
            << QStringLiteral("第 3 行（刘小红）：记入备注：姓名读音");
    }
    void fixturesLandInTheirFields()
    {
        QFETCH(QString, fixture);
        QFETCH(int, index);
        QFETCH(Contact, expected);
        QFETCH(QString, reported);
        const ReadContacts read = readFixture(fixture);
        QCOMPARE(read.problems, QStringList());
        QVERIFY(index < read.contacts.size());
        QCOMPARE(read.contacts[index], expected);
        QStringList lines;
        // changed covers the whole file, so only lines naming this contact inside full-width
        // brackets are kept.
        for (const QString &line : read.changed)
            if (line.contains(QStringLiteral("（%1）").arg(expected.name)))
                lines.append(line);
        // An empty reported value means that no changed line may name the contact.
        QCOMPARE(lines, reported.isEmpty() ? QStringList() : QStringList{reported});
    }

    // What the three exports gave comes back whole from our own vCard and
    // CSV files (the CSV without photos), with nothing more to report.
    void fixturesRoundTripThroughExport()
    {
        for (const QString &fixture : {QStringLiteral("android.vcf"), QStringLiteral("iphone.vcf"),
                                       QStringLiteral("webmail.csv")}) {
            const QList<Contact> contacts = readFixture(fixture).contacts;
            QVERIFY(!contacts.isEmpty());
            // A clean round trip means equal contacts and no problem or changed lines, checked for
            // the vCard output and then for the CSV output.
            const ReadContacts vcards = readVCards(writeVCards(contacts));
            QCOMPARE(vcards.problems, QStringList());
            QCOMPARE(vcards.changed, QStringList());
            QCOMPARE(vcards.contacts, contacts);
            const ReadContacts csv = readContactCsv(writeContactCsv(contacts));
            QCOMPARE(csv.problems, QStringList());
            QCOMPARE(csv.changed, QStringList());
            QCOMPARE(csv.contacts, contacts);
        }
    }

    void aBrokenCardNamesItsLinesAndTheRestIsRead()
    {
        // Four cards. The second has a line without a colon and a photo that is no picture. The
        // third never ends and is closed when the fourth begins.
        const QByteArray file = "BEGIN:VCARD\nVERSION:3.0\nFN:甲\nEND:VCARD\n"
                                "BEGIN:VCARD\nVERSION:3.0\nFN:乙\nthis line has no colon\n"
                                "PHOTO;ENCODING=b;TYPE=JPEG:bm90IGEgcGljdHVyZQ==\nTEL:123\nEND:VCARD\n"
                                "BEGIN:VCARD\nVERSION:3.0\nFN:丙\n"
                                "BEGIN:VCARD\nVERSION:3.0\nFN:丁\nEND:VCARD\n";
        const ReadContacts read = readVCards(file);
        QStringList names;
        for (const Contact &contact : read.contacts)
            names.append(contact.name);
        QCOMPARE(names, (QStringList{"甲", "乙", "丙", "丁"}));
        // Bad lines are skipped but the rest of the card still applies: the later TEL fills phone,
        // and the unreadable photo leaves photo empty.
        QCOMPARE(read.contacts[1].phone, QStringLiteral("123"));
        QCOMPARE(read.contacts[1].photo, QByteArray());
        QCOMPARE(read.problems, (QStringList{
            QStringLiteral("第 2 张名片（乙）第 8 行：不是“名称:值”的格式，已跳过"),
            QStringLiteral("第 2 张名片（乙）第 9 行：像片无法读出，未导入"),
            QStringLiteral("第 3 张名片（丙）：缺少 END:VCARD，至第 14 行为止"),
        }));
    }

    void aFileWithoutCardsIsNoVCard()
    {
        // CSV text has no BEGIN:VCARD, so it gives no contacts and a single problem line rather
        // than an empty success.
        const ReadContacts read = readVCards("姓名,电话\n张三,123\n");
        QVERIFY(read.contacts.isEmpty());
        QCOMPARE(read.problems, QStringList{QStringLiteral("不是 vCard 文件：没有一张名片")});
    }

    void ourExportReadsBackUnchanged()
    {
        // Each contact exercises one rule of the writer. The rules covered are escaping of commas,
        // semicolons and backslashes, a long note that needs folding, Chinese-calendar birthdays
        // with and without a year or leap month, free-form birthday text, captioned phone lists
        // and a numeric postcode.
        Contact lunar = contact({{"name", QStringLiteral("欧阳娜娜")}, {"male", false},
                                 {"born", QStringLiteral("农历腊月廿三")},
                                 {"phone", QStringLiteral("13900001111，0755-1234, 5678")},
                                 {"notes", QStringLiteral("第一行\n含逗号, 分号; 反斜杠\\ 的第二行") + QString(60, u'长')},
                                 {"category", QStringLiteral("亲友,同事")}, {"employer", QStringLiteral("甲;乙")}});
        Contact written = contact({{"name", QStringLiteral("陈七")}, {"born", QStringLiteral("1990年5月3日")},
                                   {"phone", QStringLiteral("111；222")}, {"homeAddress", QStringLiteral("a, b; c")},
                                   {"postcode", 10020.0}});
        Contact plainDate = contact({{"name", QStringLiteral("Lily Wang")}, {"born", QStringLiteral("1990-05-03")},
                                     {"phone", QStringLiteral("手机：138；单位传真：010-1；老家：0471-2")}});
        Contact leapYear = contact({{"name", QStringLiteral("周八")}, {"born", QStringLiteral("农历1992年闰四月十二")},
                                    {"netName", QStringLiteral("八八")}});
        Contact yearless = contact({{"name", QStringLiteral("吴九")}, {"born", QStringLiteral("05-20")}});
        const QList<Contact> contacts = {fullContact(), lunar, written, plainDate, leapYear, yearless};
        // The output is checked line by line before being read back, so a failure names the
        // offending line.
        const QByteArray file = writeVCards(contacts);
        for (const QByteArray &line : file.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
        // What a phone reads back: 3.0, typed numbers, its own label form,
        // both calendars' birthdays, the nickname and six-digit postcodes.
        QVERIFY(file.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        QVERIFY(file.contains("BDAY:1990-05-03\r\n"));
        QVERIFY(file.contains("BDAY:--05-20\r\n"));
        // A leap fourth month is written as 04L under the chinese calendar scale.
        QVERIFY(file.contains("X-ALTBDAY;CALSCALE=chinese:1992-04L-12\r\n"));
        QVERIFY(file.contains("NICKNAME:八八\r\n"));
        // Plain numbers separated by "；" become one untyped TEL each. Known captions map to TYPE
        // values, and an unknown caption becomes an item group with its own X-ABLabel.
        QVERIFY(file.contains("TEL:111\r\nTEL:222\r\n"));
        QVERIFY(file.contains("TEL;TYPE=CELL:138\r\nTEL;TYPE=WORK,FAX:010-1\r\n"
                              "item1.TEL:0471-2\r\nitem1.X-ABLabel:老家\r\n"));
        // The postcode 10020 is padded to six digits, 010020, and the comma and semicolon in the
        // street are backslash-escaped.
        QVERIFY(file.contains("ADR;TYPE=HOME:;;a\\, b\\; c;;;010020;\r\n"));
        QVERIFY(file.contains("IMPP;X-SERVICE-TYPE=QQ:x-apple:123456789012\r\n"));
        const ReadContacts read = readVCards(file);
        QCOMPARE(read.problems, QStringList());
        QCOMPARE(read.changed, QStringList());
        QCOMPARE(read.contacts, contacts);
    }

    void csvReadsQuotedFieldsInEitherEncoding_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The same text with our own headings is given as UTF-8 and as GB18030 bytes, with no
        // marker telling them apart.
        const QString ours = QStringLiteral("姓名,电话,家庭地址,备注\r\n"
                                            "张三,123,\"北京市, 海淀区\",\"第一行\r\n第二行\"\r\n");
        QTest::newRow("UTF-8 with our headings") << ours.toUtf8();
        QTest::newRow("GBK with our headings") << QByteArray(QStringEncoder("GB18030").encode(ours));
    }
    void csvReadsQuotedFieldsInEitherEncoding()
    {
        QFETCH(QByteArray, file);
        // Quoted fields keep their commas, and the CRLF inside the quoted notes is read as \n.
        const ReadContacts read = readContactCsv(file);
        QCOMPARE(read.problems, QStringList());
        QCOMPARE(read.contacts, (QList<Contact>{contact({{"name", QStringLiteral("张三")},
                                                         {"phone", QStringLiteral("123")},
                                                         {"homeAddress", QStringLiteral("北京市, 海淀区")},
                                                         {"notes", QStringLiteral("第一行\n第二行")}})}));
    }

    void csvMapsWebMailHeadings()
    {
        const QByteArray file = "First Name,Last Name,E-mail Address,Mobile Phone,Home Phone,Birthday,Job Title\n"
                                "小红,刘,hong@example.cn,13700000000,010-1,1992/3/4,Engineer\n"
                                "John,Smith,,,,,\n"
                                ",,nobody@example.cn,,,,\n";
        // The text is handed over as GB18030 bytes, so heading mapping and decoding are exercised
        // together.
        const ReadContacts read = readContactCsv(QByteArray(QStringEncoder("GB18030").encode(QString::fromUtf8(file))));
        QCOMPARE(read.contacts.size(), 2);
        QCOMPARE(read.contacts[0], contact({{"name", QStringLiteral("刘小红")}, {"email", QStringLiteral("hong@example.cn")},
                                            {"phone", QStringLiteral("手机：13700000000；住宅：010-1")},
                                            {"born", QStringLiteral("1992/3/4")},
                                            {"employer", QStringLiteral("Engineer")}}));
        QCOMPARE(read.contacts[1].name, QStringLiteral("John Smith"));
        QCOMPARE(read.problems, QStringList{QStringLiteral("第 4 行：没有姓名，未导入")});
    }

    void csvRoundTripKeepsEveryFieldButThePhoto()
    {
        Contact full = fullContact();
        Contact tricky = contact({{"name", QStringLiteral("李\"四\"")}, {"male", false},
                                  {"notes", QStringLiteral("a,b\r\nc")}, {"category", QStringLiteral("同学")}});
        // The written file starts with a UTF-8 byte order mark and our own headings. The quotes
        // inside the name and the comma and CRLF inside the notes must survive being read back.
        const QByteArray file = writeContactCsv({full, tricky});
        QVERIFY(file.startsWith("\xEF\xBB\xBF姓名,网名,性别"));
        const ReadContacts read = readContactCsv(file);
        QCOMPARE(read.problems, QStringList());
        // The expected contact drops the photo because the CSV round trip does not carry it.
        full.photo.clear();
        tricky.notes = QStringLiteral("a,b\nc");  // line breaks are read as \n
        QCOMPARE(read.contacts, (QList<Contact>{full, tricky}));
    }

    void anOpenQuoteIsReported()
    {
        const ReadContacts read = readContactCsv("姓名,备注\n甲,好\n乙,\"没有结束\n");
        QCOMPARE(read.contacts.size(), 1);
        QCOMPARE(read.problems, QStringList{QStringLiteral("第 3 行：引号没有结束，其后的内容未导入")});
    }

    void duplicateRule_data()
    {
        QTest::addColumn<Contact>("a");
        QTest::addColumn<Contact>("b");
        QTest::addColumn<bool>("same");
        // Equal names are required, plus one of three things: a shared number ignoring spaces and
        // splitting at "，", equal mail ignoring case, or neither contact having a phone or mail.
        // One side having a phone that the other lacks is not enough.
        const auto c = [](const char *name, const char *phone, const char *email) {
            return contact({{"name", QString::fromUtf8(name)}, {"phone", QString::fromUtf8(phone)},
                            {"email", QString::fromUtf8(email)}});
        };
        QTest::newRow("same name and phone") << c("张三", "138 0013 8000", "") << c("张三", "13800138000", "x@y") << true;
        QTest::newRow("one number in common") << c("张三", "111，222", "") << c("张三", "222", "") << true;
        QTest::newRow("same name and mail, any case") << c("张三", "1", "A@B.cn") << c("张三", "2", "a@b.cn") << true;
        QTest::newRow("same name, nothing else on either") << c("张三", "", "") << c("张三", "", "") << true;
        QTest::newRow("same name, other phone and mail") << c("张三", "1", "a@b") << c("张三", "2", "c@d") << false;
        QTest::newRow("same name, one has no phone") << c("张三", "1", "") << c("张三", "", "") << false;
        QTest::newRow("same phone, other name") << c("张三", "1", "") << c("李四", "1", "") << false;
    }
    void duplicateRule()
    {
        QFETCH(Contact, a);
        QFETCH(Contact, b);
        QFETCH(bool, same);
        QCOMPARE(isSameContact(a, b), same);
    }
};

// Runs the slots with a non-GUI application object, since nothing here opens a window.
QTEST_GUILESS_MAIN(ContactInterchangeTest)
#include "contact_interchange_test.moc"
