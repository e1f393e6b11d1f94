#include "contacts/vcard.h"

#include "contacts/birthday.h"
#include "platform/text/gbk.h"
#include "platform/text/number_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace qm {

namespace {

// ---- reading -------------------------------------------------------------

struct Parameter {
    QByteArray name;   // upper case; empty for a 2.1 bare value ("HOME", "QUOTED-PRINTABLE")
    QByteArray value;  // as written, quotes removed
};

struct ContentLine {
    int lineNumber = 0;
    QByteArray name;  // upper case, group removed
    QList<Parameter> parameters;
    QByteArray value;

    bool hasParameter(const char *name, const char *value) const
    {
        for (const Parameter &parameter : parameters) {
            const bool nameFits = parameter.name.isEmpty() || parameter.name == name;
            if (!nameFits)
                continue;
            for (const QByteArray &item : parameter.value.split(','))
                if (item.trimmed().compare(value, Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    }
    QByteArray parameter(const char *name) const
    {
        for (const Parameter &parameter : parameters)
            if (parameter.name == name)
                return parameter.value;
        return {};
    }
    bool quotedPrintable() const { return hasParameter("ENCODING", "QUOTED-PRINTABLE"); }
    bool base64() const { return hasParameter("ENCODING", "B") || hasParameter("ENCODING", "BASE64"); }
};

struct PhysicalLine {
    int number;
    QByteArray text;
};

bool headerSays(QByteArrayView line, const char *word)
{
    const qsizetype colon = line.indexOf(':');
    return line.first(colon < 0 ? line.size() : colon).toByteArray().toUpper().contains(word);
}

bool isBase64Text(QByteArrayView line)
{
    for (char c : line) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=' || c == ' ' || c == '\t';
        if (!ok)
            return false;
    }
    return true;
}

// Joins folded lines: a leading space or tab continues the line before; a
// quoted-printable value ending in '=' continues on the next line; a 2.1
// base64 value continues on the following lines that hold only base64.
QList<PhysicalLine> logicalLines(const QByteArray &bytes)
{
    QList<PhysicalLine> result;
    bool quotedPrintable = false;
    bool base64 = false;
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!result.isEmpty()) {
            QByteArray &last = result.last().text;
            if (quotedPrintable && last.endsWith('=')) {
                last.chop(1);
                last += line;
                continue;
            }
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
                last += line.sliced(1);
                continue;
            }
            if (base64 && !line.isEmpty() && !line.contains(':') && isBase64Text(line)) {
                last += line;
                continue;
            }
        }
        quotedPrintable = headerSays(line, "QUOTED-PRINTABLE");
        base64 = headerSays(line, "BASE64");
        result.append({number, line.toByteArray()});
    }
    return result;
}

// Splits at separator outside double quotes.
QList<QByteArray> splitOutsideQuotes(const QByteArray &text, char separator)
{
    QList<QByteArray> parts;
    bool quoted = false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    parts.append(text.mid(from));
    return parts;
}

std::optional<ContentLine> parseContentLine(const PhysicalLine &line)
{
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.text.size(); ++i) {
        if (line.text[i] == '"')
            quoted = !quoted;
        else if (line.text[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    ContentLine content;
    content.lineNumber = line.number;
    content.value = line.text.mid(colon + 1);
    const QList<QByteArray> header = splitOutsideQuotes(line.text.left(colon), ';');
    QByteArray name = header.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    content.name = name;
    for (qsizetype i = 1; i < header.size(); ++i) {
        const qsizetype equals = header[i].indexOf('=');
        Parameter parameter;
        if (equals < 0) {
            parameter.value = header[i].trimmed();
        } else {
            parameter.name = header[i].left(equals).trimmed().toUpper();
            parameter.value = header[i].mid(equals + 1).trimmed();
        }
        if (parameter.value.startsWith('"') && parameter.value.endsWith('"') && parameter.value.size() >= 2)
            parameter.value = parameter.value.mid(1, parameter.value.size() - 2);
        content.parameters.append(parameter);
    }
    return content;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray name = charset.toUpper();
    if (name.isEmpty() || name == "UTF-8" || name == "UTF8")
        return decodeUserText(bytes);
    if (name == "GBK" || name == "GB2312" || name == "GB18030" || name == "CP936")
        return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(bytes);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return decodeUserText(bytes);
    return decoder.decode(bytes);
}

// The value's text, quoted-printable and charset undone, line breaks as \n, escapes kept.
QString rawText(const ContentLine &line)
{
    const QByteArray bytes = line.quotedPrintable() ? decodeQuotedPrintable(line.value) : line.value;
    QString text = decodeCharset(bytes, line.parameter("CHARSET"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // quoted-printable line breaks
    return text;
}

QString unescaped(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result.append(text[i]);
            continue;
        }
        const QChar next = text[++i];
        result.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
    }
    return result;
}

// The components of a structured value (N, ADR, ORG), split at unescaped ';'.
QStringList components(const QString &text)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            current.append(text[i]);
            current.append(text[++i]);
        } else if (text[i] == u';') {
            parts.append(unescaped(current));
            current.clear();
        } else {
            current.append(text[i]);
        }
    }
    parts.append(unescaped(current));
    return parts;
}

bool isPicture(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("GIF8") ||
           bytes.startsWith("BM") || (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") ||
           bytes.startsWith("II*") || bytes.startsWith("MM\0*");
}

QByteArray mediaType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (bytes.startsWith("\x89PNG"))
        return "image/png";
    if (bytes.startsWith("GIF8"))
        return "image/gif";
    if (bytes.startsWith("BM"))
        return "image/bmp";
    if (bytes.startsWith("RIFF"))
        return "image/webp";
    if (bytes.startsWith("II*") || bytes.startsWith("MM"))
        return "image/tiff";
    return "application/octet-stream";
}

// 19900503, 1990-05-03, --0503, --05-03 (a time after 'T' ignored) as our
// "1990-05-03" or "05-03"; empty when the value is no such date.
QString bdayText(const QString &value)
{
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(T.*)?$"));
    static const QRegularExpression monthDay(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    if (const QRegularExpressionMatch match = full.match(value); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    if (const QRegularExpressionMatch match = monthDay.match(value); match.hasMatch()) {
        if (!QDate(2000, match.captured(1).toInt(), match.captured(2).toInt()).isValid())
            return {};
        return match.captured(1) + u'-' + match.captured(2);
    }
    return {};
}

// One card's properties gathered before they become a contact.
struct CardReading {
    Contact contact;
    QString formattedName;
    QStringList nameParts;  // N: family, given, additional, prefixes, suffixes
    QStringList phones, emails, urls, notes;
    QString bday, bornText, qq, postcode;
    bool haveAddress = false, homeAddress = false;
    QList<QPair<QString, QString>> extras;  // values no field takes, for 备注
    QStringList problems;  // "第 12 行：……"
};

// An ADR's parts (post box, extended, street, locality, region, postcode,
// country) as one line, in Chinese order for a Chinese address.
QString addressText(const QStringList &parts)
{
    const bool chinese = hasChinese(parts.join(QString()));
    const QList<int> order = chinese ? QList<int>{6, 4, 3, 2, 1, 0} : QList<int>{0, 1, 2, 3, 4, 6};
    QStringList pieces;
    for (int index : order)
        if (index < parts.size() && !parts[index].trimmed().isEmpty())
            pieces.append(parts[index].trimmed());
    return pieces.join(chinese ? QString() : QStringLiteral(", "));
}

// The home address (else the first) fills 家庭地址 and 邮编; others go to 备注.
void takeAddress(CardReading &card, const ContentLine &line, const QStringList &parts)
{
    const bool home = line.hasParameter("TYPE", "HOME");
    const QString postcode = parts.value(5).trimmed();
    if (card.haveAddress && (card.homeAddress || !home)) {
        const QString text = addressText(parts);
        card.extras.append({QStringLiteral("地址"), postcode.isEmpty() ? text : text + u' ' + postcode});
        return;
    }
    if (card.haveAddress) {  // a home address after another one: the other goes to 备注
        const QString text = card.contact.homeAddress;
        card.extras.append({QStringLiteral("地址"), card.postcode.isEmpty() ? text : text + u' ' + card.postcode});
    }
    card.haveAddress = true;
    card.homeAddress = home;
    card.contact.homeAddress = addressText(parts);
    card.postcode = postcode;
}

void takePhoto(CardReading &card, const ContentLine &line)
{
    QByteArrayView data = QByteArrayView(line.value).trimmed();
    if (data.startsWith("data:") || data.startsWith("DATA:")) {
        const qsizetype comma = data.indexOf(',');
        if (comma < 0 || !data.first(comma).toByteArray().toLower().contains(";base64")) {
            card.problems.append(QStringLiteral("第 %1 行：像片不是 base64 数据，未导入").arg(line.lineNumber));
            return;
        }
        data = data.sliced(comma + 1);
    } else if (!line.base64()) {
        card.problems.append(QStringLiteral("第 %1 行：像片是链接，未导入").arg(line.lineNumber));
        return;
    }
    QByteArray base64 = QByteArray::fromRawData(data.data(), data.size());
    if (data.contains(' ') || data.contains('\t')) {  // 2.1 files may keep the folding blanks
        base64 = data.toByteArray();
        base64.removeIf([](char c) { return c == ' ' || c == '\t'; });
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !isPicture(*decoded)) {
        card.problems.append(QStringLiteral("第 %1 行：像片无法读出，未导入").arg(line.lineNumber));
        return;
    }
    card.contact.photo = *decoded;
}

void takeLine(CardReading &card, const ContentLine &line)
{
    const QByteArray &name = line.name;
    if (name == "PHOTO")
        return takePhoto(card, line);
    if (name == "BEGIN" || name == "END" || name == "VERSION")
        return;
    const QString text = rawText(line);
    if (name == "FN")
        card.formattedName = unescaped(text).trimmed();
    else if (name == "N")
        card.nameParts = components(text);
    else if (name == "NICKNAME")
        card.contact.netName = unescaped(text);
    else if (name == "GENDER" || name == "X-GENDER" || name == "X-SEX") {
        const QString sex = components(text).first().trimmed();
        if (sex.startsWith(u'F', Qt::CaseInsensitive) || sex == QStringLiteral("女"))
            card.contact.male = false;
    } else if (name == "TEL") {
        QString number = unescaped(text).trimmed();
        if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))  // a 4.0 URI value
            number = number.mid(4);
        card.phones.append(number);
    } else if (name == "ORG") {
        QStringList parts = components(text);
        parts.removeAll(QString());
        card.contact.employer = parts.join(u' ');
    } else if (name == "IMPP" && text.startsWith(QStringLiteral("qq:"), Qt::CaseInsensitive))
        card.qq = text.mid(3).trimmed();
    else if (name == "X-QQ")
        card.qq = unescaped(text).trimmed();
    else if (name == "BDAY")
        card.bday = line.hasParameter("VALUE", "TEXT") ? unescaped(text) : text.trimmed();
    else if (name == "X-QUILLMERE-BORN")
        card.bornText = unescaped(text);
    else if (name == "EMAIL")
        card.emails.append(unescaped(text).trimmed());
    else if (name == "URL")
        card.urls.append(unescaped(text).trimmed());
    else if (name == "ADR")
        takeAddress(card, line, components(text));
    else if (name == "NOTE")
        card.notes.append(unescaped(text));
    else if (name == "CATEGORIES")
        card.contact.category = unescaped(text);
    else if (name == "TITLE")
        card.extras.append({QStringLiteral("职务"), unescaped(text)});
    else if (name == "ROLE")
        card.extras.append({QStringLiteral("角色"), unescaped(text)});
    else if (name == "IMPP")
        card.extras.append({QStringLiteral("即时通讯"), unescaped(text)});
}

QString nameFromParts(const QStringList &parts)
{
    const QString family = parts.value(0).trimmed();
    const QString given = parts.value(1).trimmed();
    const QString additional = parts.value(2).trimmed();
    if (hasChinese(family + given))
        return family + additional + given;
    return QStringList{given, additional, family}.join(u' ');
}

// The contact of a finished card; nothing for a card without any name.
std::optional<Contact> finishCard(CardReading &card, int cardNumber, QStringList &changed)
{
    Contact &contact = card.contact;
    contact.name = withoutSpaces(card.formattedName.isEmpty() ? nameFromParts(card.nameParts) : card.formattedName);
    if (contact.name.isEmpty())
        contact.name = withoutSpaces(contact.netName);
    contact.phone = card.phones.join(phoneSeparator());
    contact.email = card.emails.value(0);
    contact.homepage = card.urls.value(0);
    contact.notes = card.notes.join(u'\n');
    for (qsizetype i = 1; i < card.emails.size(); ++i)
        appendToNotes(contact, QStringLiteral("电子邮件"), card.emails[i]);
    for (qsizetype i = 1; i < card.urls.size(); ++i)
        appendToNotes(contact, QStringLiteral("主页"), card.urls[i]);
    for (const auto &[caption, value] : card.extras)
        appendToNotes(contact, caption, value);
    if (!card.bornText.isEmpty())
        contact.born = card.bornText;
    else if (!card.bday.isEmpty()) {
        const QString date = bdayText(card.bday);
        contact.born = date.isEmpty() ? card.bday : date;
    }
    const QString where = itemLabel(cardNumber, QStringLiteral("张名片"), contact.name);
    takePostcode(contact, card.postcode, where, changed);
    takeQq(contact, card.qq, where, changed);
    if (contact.name.isEmpty())
        return std::nullopt;
    return contact;
}

// ---- writing -------------------------------------------------------------

QString escaped(const QString &text, bool structured)
{
    QString result;
    result.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'\\' || c == u',' || (structured && c == u';'))
            result.append(u'\\').append(c);
        else if (c == u'\n')
            result.append(QStringLiteral("\\n"));
        else if (c != u'\r')
            result.append(c);
    }
    return result;
}

// Appends one content line folded at 75 octets, never inside a UTF-8 sequence.
void appendFolded(QByteArray &out, const QByteArray &line)
{
    qsizetype start = 0;
    qsizetype room = 75;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        while (end > start && (uchar(line[end]) & 0xC0) == 0x80)
            --end;
        out.append(line.constData() + start, end - start);
        out.append("\r\n ");
        start = end;
        room = 74;
    }
    out.append(line.constData() + start, line.size() - start);
    out.append("\r\n");
}

void appendText(QByteArray &out, const char *name, const QString &value, bool structured = false)
{
    if (value.isEmpty())
        return;
    appendFolded(out, QByteArray(name) + ':' + escaped(value, structured).toUtf8());
}

QStringList splitPhones(const QString &phone)
{
    static const QRegularExpression separators(QStringLiteral("\\s*[,，;；/、]\\s*"));
    QStringList parts = phone.split(separators, Qt::SkipEmptyParts);
    // Only a text that our own joining gives back is split.
    if (parts.size() > 1 && parts.join(phoneSeparator()) == phone)
        return parts;
    return {phone};
}

// The BDAY value for a 出生年月 text that is a solar date, "19900503" or
// "--0503"; empty otherwise.
QString bdayValue(const QString &born)
{
    const std::optional<Birthday> birthday = readBirthday(born);
    if (!birthday || birthday->lunar)
        return {};
    const QString monthDay = QStringLiteral("%1%2").arg(birthday->month, 2, 10, QChar(u'0')).arg(birthday->day, 2, 10, QChar(u'0'));
    return birthday->year ? QString::number(birthday->year) + monthDay : QStringLiteral("--") + monthDay;
}

void appendCard(QByteArray &out, const Contact &contact)
{
    out.append("BEGIN:VCARD\r\nVERSION:4.0\r\n");
    appendText(out, "FN", contact.name);
    const QString family = chineseFamilyName(contact.name);
    appendFolded(out, "N:" + (family.isEmpty() ? QByteArray(";") + escaped(contact.name, true).toUtf8()
                                              : escaped(family, true).toUtf8() + ';' +
                                                    escaped(contact.name.mid(family.size()), true).toUtf8()) +
                          ";;;");
    appendText(out, "NICKNAME", contact.netName);
    out.append(contact.male ? "GENDER:M\r\n" : "GENDER:F\r\n");
    if (!contact.phone.isEmpty())
        for (const QString &number : splitPhones(contact.phone))
            appendText(out, "TEL", number);
    appendText(out, "ORG", contact.employer, true);
    if (contact.qq != 0)
        appendFolded(out, "IMPP:qq:" + plainDecimal(contact.qq).toUtf8());
    if (!contact.born.isEmpty()) {
        const QString date = bdayValue(contact.born);
        if (date.isEmpty()) {
            appendText(out, "BDAY;VALUE=text", contact.born);
        } else {
            appendFolded(out, "BDAY:" + date.toUtf8());
            if (bdayText(date) != contact.born)
                appendText(out, "X-QUILLMERE-BORN", contact.born);
        }
    }
    appendText(out, "EMAIL", contact.email);
    appendText(out, "URL", contact.homepage);
    if (!contact.homeAddress.isEmpty() || contact.postcode != 0) {
        const QByteArray postcode = contact.postcode != 0 ? plainDecimal(contact.postcode).toUtf8() : QByteArray();
        appendFolded(out, "ADR;TYPE=home:;;" + escaped(contact.homeAddress, true).toUtf8() + ";;;" + postcode + ';');
    }
    appendText(out, "NOTE", contact.notes);
    if (!contact.photo.isEmpty())
        appendFolded(out, "PHOTO:data:" + mediaType(contact.photo) + ";base64," + contact.photo.toBase64());
    appendText(out, "CATEGORIES", contact.category);
    out.append("END:VCARD\r\n");
}

}  // namespace

QString chineseFamilyName(const QString &name)
{
    static const QStringList doubleNames = {
        QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("诸葛"), QStringLiteral("上官"),
        QStringLiteral("东方"), QStringLiteral("皇甫"), QStringLiteral("尉迟"), QStringLiteral("公孙"),
        QStringLiteral("慕容"), QStringLiteral("长孙"), QStringLiteral("宇文"), QStringLiteral("司徒"),
        QStringLiteral("夏侯"), QStringLiteral("令狐"), QStringLiteral("端木"), QStringLiteral("独孤"),
        QStringLiteral("南宫"), QStringLiteral("西门"), QStringLiteral("呼延"), QStringLiteral("闻人"),
    };
    if (name.size() < 2 || !hasChinese(name.left(1)))
        return {};
    for (const QString &family : doubleNames)
        if (name.size() > 2 && name.startsWith(family))
            return family;
    return name.left(1);
}

ReadContacts readVCards(const QByteArray &bytes)
{
    ReadContacts result;
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    std::optional<CardReading> card;
    int cardNumber = 0;
    int strayLine = 0;
    const auto finish = [&] {
        const std::optional<Contact> contact = finishCard(*card, cardNumber, result.changed);
        const QString label = itemLabel(cardNumber, QStringLiteral("张名片"), contact ? contact->name : QString());
        for (const QString &problem : card->problems)
            result.problems.append(label + problem);
        if (contact)
            result.contacts.append(*contact);
        else
            result.problems.append(label + QStringLiteral("：没有姓名，未导入"));
        card.reset();
    };
    for (const PhysicalLine &line : logicalLines(text)) {
        if (QByteArrayView(line.text).trimmed().isEmpty())
            continue;
        const std::optional<ContentLine> content = parseContentLine(line);
        const bool begins = content && content->name == "BEGIN" && content->value.trimmed().toUpper() == "VCARD";
        if (begins) {
            if (card) {
                card->problems.append(QStringLiteral("：缺少 END:VCARD，至第 %1 行为止").arg(line.number - 1));
                finish();
            }
            card.emplace();
            ++cardNumber;
            continue;
        }
        if (!card) {
            if (!strayLine)
                strayLine = line.number;
            continue;
        }
        if (!content) {
            card->problems.append(QStringLiteral("第 %1 行：不是“名称:值”的格式，已跳过").arg(line.number));
            continue;
        }
        if (content->name == "END") {
            finish();
            continue;
        }
        takeLine(*card, *content);
    }
    if (card) {
        card->problems.append(QStringLiteral("：文件在名片结束之前就结束了"));
        finish();
    }
    if (cardNumber == 0)
        result.problems.append(QStringLiteral("不是 vCard 文件：没有一张名片"));
    else if (strayLine)
        result.problems.append(QStringLiteral("第 %1 行起有名片之外的内容，已跳过").arg(strayLine));
    return result;
}

QByteArray writeVCards(const QList<Contact> &contacts)
{
    QByteArray out;
    qsizetype estimate = 0;
    for (const Contact &contact : contacts)
        estimate += 400 + contact.notes.size() * 3 + contact.photo.size() * 4 / 3 * 76 / 75;
    out.reserve(estimate);
    for (const Contact &contact : contacts)
        appendCard(out, contact);
    return out;
}

}  // namespace qm
