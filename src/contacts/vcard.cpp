/*
 * Reads vCard text into contacts and writes contacts back out as vCard 3.0. On reading, raw bytes
 * are unfolded into logical lines. Each line is parsed into a group, name, parameters and value,
 * and the lines between BEGIN and END are gathered into a CardReading. Each card is then finished
 * into a Contact: values no field takes are noted into 备注, and problems are collected with their
 * line numbers. On writing, each contact's fields become content lines folded at 75 octets. The
 * birth text is added where the written date would not read back to it.
 */
#include "contacts/vcard.h"

#include "contacts/birthday.h"
#include "platform/text/gbk.h"
#include "platform/text/number_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace qm {

namespace {

// ---- reading -------------------------------------------------------------

struct Parameter {
    // A 2.1 parameter may stand without "NAME=". hasParameter then matches it under any name.
    QByteArray name;   // upper case; empty for a 2.1 bare value ("HOME", "QUOTED-PRINTABLE")
    QByteArray value;  // as written, quotes removed
};

struct ContentLine {
    int lineNumber = 0;
    QByteArray group;  // upper case, "ITEM1" of "item1.TEL"; empty for none
    QByteArray name;  // upper case, group removed
    QList<Parameter> parameters;
    QByteArray value;

    // Matches when the parameter's name equals name, or it has none, and any comma-separated item
    // of its value equals value ignoring case. So both "TYPE=home,work" and a bare "HOME" answer
    // ("TYPE", "HOME").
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
    // Returns the first parameter with exactly this name, so bare values are never returned here.
    // Empty when absent.
    QByteArray parameter(const char *name) const
    {
        for (const Parameter &parameter : parameters)
            if (parameter.name == name)
                return parameter.value;
        return {};
    }
    bool quotedPrintable() const { return hasParameter("ENCODING", "QUOTED-PRINTABLE"); }
    // Both the 3.0 "b" and the 2.1 "BASE64" spellings count, in any case.
    bool base64() const { return hasParameter("ENCODING", "B") || hasParameter("ENCODING", "BASE64"); }
};

struct PhysicalLine {
    int number;
    QByteArray text;
};

// Searches only the upper-cased part before the first colon, so "PHOTO;ENCODING=BASE64" answers
// yes while the value itself is never searched.
bool headerSays(QByteArrayView line, const char *word)
{
    const qsizetype colon = line.indexOf(':');
    return line.first(colon < 0 ? line.size() : colon).toByteArray().toUpper().contains(word);
}

// Blanks pass because 2.1 base64 continuation lines may be indented.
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
    // These flags belong to the entry last started and decide how the following lines may join it.
    bool quotedPrintable = false;
    bool base64 = false;
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        // Without a final newline, end is the size, so start passes the end and the loop stops
        // after this line.
        start = end + 1;
        // Physical lines are counted from 1, so problems can point into the file.
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!result.isEmpty()) {
            QByteArray &last = result.last().text;
            // A quoted-printable soft break is tried first. The trailing "=" is dropped and the
            // next line is appended whole, leading blanks included.
            if (quotedPrintable && last.endsWith('=')) {
                last.chop(1);
                last += line;
                continue;
            }
            // Standard folding drops one leading blank and appends the rest.
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
                last += line.sliced(1);
                continue;
            }
            // The colon test stops base64 continuation at the next property line.
            if (base64 && !line.isEmpty() && !line.contains(':') && isBase64Text(line)) {
                last += line;
                continue;
            }
        }
        // Only a line that starts a new entry resets the modes; joined lines keep the modes of the
        // line they joined.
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
    // Quote characters stay in the parts, and an unclosed quote keeps the rest as one part. For
    // example, TYPE="a;b" splits as one piece.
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

// Finds the first colon outside double quotes, so a quoted parameter value may hold ':'. No colon,
// or a colon at the start, gives nothing, and readVCards reports the line as malformed.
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
    // The group splits off at the last dot: "item1.TEL" gives group ITEM1 and name TEL. Both are
    // upper case, so later tests compare with upper-case literals.
    QByteArray name = header.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) {
        content.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    content.name = name;
    for (qsizetype i = 1; i < header.size(); ++i) {
        const qsizetype equals = header[i].indexOf('=');
        Parameter parameter;
        // A parameter without '=' is a 2.1 bare value and is kept with an empty name.
        if (equals < 0) {
            parameter.value = header[i].trimmed();
        } else {
            parameter.name = header[i].left(equals).trimmed().toUpper();
            parameter.value = header[i].mid(equals + 1).trimmed();
        }
        // The size test keeps a lone '"' from counting as both the opening and the closing quote.
        if (parameter.value.startsWith('"') && parameter.value.endsWith('"') && parameter.value.size() >= 2)
            parameter.value = parameter.value.mid(1, parameter.value.size() - 2);
        content.parameters.append(parameter);
    }
    return content;
}

// −1 marks a non-hex character, so decodeQuotedPrintable leaves that '=' as it stands.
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
        // An '=' counts only when two hex digits follow. "=4E" becomes 'N' (4·16+14 = 78), while a
        // lone or malformed '=' is copied through.
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

// No charset, or UTF-8, goes to decodeUserText. The Chinese legacy names all use the GB18030
// decoder, which covers GBK and GB2312. A name Qt cannot resolve also falls back to
// decodeUserText.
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

// \n or \N becomes a line break, and any other escaped character stands for itself ("\," gives
// ","). A trailing lone backslash is kept.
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
    // Escaped pairs stay escaped while splitting and are undone per part. "王\;李;小明" gives "王;李"
    // and "小明".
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

// Recognises a picture only by the signature at its start. takePhoto refuses anything else.
bool isPicture(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n") || bytes.startsWith("GIF8") ||
           bytes.startsWith("BM") || (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") ||
           bytes.startsWith("II*") || bytes.startsWith("MM\0*");
}

// The picture type a 3.0 PHOTO names: JPEG, PNG, GIF, BMP, WEBP, TIFF.
QByteArray pictureType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return "PNG";
    if (bytes.startsWith("GIF8"))
        return "GIF";
    if (bytes.startsWith("BM"))
        return "BMP";
    if (bytes.startsWith("RIFF"))
        return "WEBP";
    if (bytes.startsWith("II*") || bytes.startsWith("MM"))
        return "TIFF";
    return "JPEG";
}

// A lunar date as a phone keeps it beside the birthday (X-ALTBDAY with
// CALSCALE=chinese): 19900408, 1990-04-08, --0408, a leap month marked by
// "L" after the month (1990-04L-08). A year below 1000 (a cycle count, not
// a year) is left out. Empty when it is no such date.
QString altBirthdayText(const QString &value)
{
    // Groups are a four-digit year with an optional dash (or "--" for no year), the month, an
    // optional L, an optional dash and the day. "1990-04L-08" gives 1990, month 4, leap, day 8. A
    // lower-case l also matches.
    static const QRegularExpression lunarDate(
        QStringLiteral("^(?:(\\d{4})-?|--)(\\d{2})(L?)-?(\\d{2})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = lunarDate.match(value.trimmed());
    if (!match.hasMatch())
        return {};
    // With no year captured, toInt gives 0, which is handled the same as a year below 1000.
    const int year = match.captured(1).toInt();
    return lunarBirthdayText(year >= 1000 ? year : 0, match.captured(2).toInt(), match.capturedLength(3) > 0,
                             match.captured(4).toInt());
}

// One card's properties gathered before they become a contact.
struct CardReading {
    Contact contact;
    QList<ContentLine> lines;
    QHash<QByteArray, QString> groupLabels;  // "ITEM1" -> its X-ABLabel in Chinese
    QString formattedName;
    QStringList nameParts;  // N: family, given, additional, prefixes, suffixes
    QStringList organization;  // ORG: name, departments
    QStringList titles;
    QStringList phones;  // each with its label
    QList<QPair<QString, QString>> emails, urls;  // value, label
    QStringList notes;
    QString bday, altBday, bornText, qq, postcode;
    // Whether 家庭地址 is filled yet, and whether that address was labelled 住宅. takeAddress uses both
    // to pick which ADR keeps the field.
    bool haveAddress = false, homeAddress = false;
    ContactReport report;
    QList<QPair<QString, QString>> extras;  // values no field takes, for 备注
    QStringList problems;  // "第 12 行：……"
};

// The label of a property: its group's X-ABLabel, else its types.
QString labelOf(const CardReading &card, const ContentLine &line)
{
    if (const auto found = card.groupLabels.constFind(line.group); found != card.groupLabels.cend())
        return *found;
    QStringList types;
    for (const Parameter &parameter : line.parameters)
        if (parameter.name.isEmpty() || parameter.name == "TYPE")
            for (const QByteArray &type : parameter.value.split(','))
                types.append(QString::fromUtf8(type.trimmed()));
    return phoneLabel(types);
}

// An ADR's parts (post box, extended, street, locality, region, postcode,
// country) as one line, in Chinese order for a Chinese address.
QString addressText(const QStringList &parts)
{
    // A Chinese address runs from country down to post box with no separator; any other runs from
    // post box up to country, comma-separated. The postcode (index 5) is left out because
    // takeAddress keeps it apart. Parts ["", "", "中关村大街1号", "海淀区", "北京市", "100080", "中国"] give
    // "中国北京市海淀区中关村大街1号".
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
    const QString label = labelOf(card, line);
    const bool home = label == QStringLiteral("住宅");
    const QString postcode = parts.value(5).trimmed();
    const QString caption = labelledCaption(QStringLiteral("地址"), label);
    // This address goes to 备注 when one is already kept and either the kept one is home or this one
    // is not. For WORK then HOME, the WORK address first fills the field, and the HOME one then
    // displaces it into 备注.
    if (card.haveAddress && (card.homeAddress || !home)) {
        const QString text = addressText(parts);
        card.extras.append({caption, postcode.isEmpty() ? text : text + u' ' + postcode});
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
    // Three forms are handled. A data: URI must declare ;base64 before its comma. A value marked b
    // or BASE64 is decoded. Anything else is taken as a link. Each refusal adds a numbered problem
    // and leaves the photo empty.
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
    // Without blanks to remove, the bytes are used in place, without a copy.
    QByteArray base64 = QByteArray::fromRawData(data.data(), data.size());
    if (data.contains(' ') || data.contains('\t')) {  // 2.1 files may keep the folding blanks
        base64 = data.toByteArray();
        base64.removeIf([](char c) { return c == ' ' || c == '\t'; });
    }
    // Decoding stops at any invalid base64, and the result must also begin with a picture
    // signature.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !isPicture(*decoded)) {
        card.problems.append(QStringLiteral("第 %1 行：像片无法读出，未导入").arg(line.lineNumber));
        return;
    }
    card.contact.photo = *decoded;
}

// An instant-messaging address: QQ to its field, any other service to 备注.
void takeInstantMessaging(CardReading &card, const ContentLine &line, const QString &text)
{
    QString value = unescaped(text).trimmed();
    QString service = QString::fromUtf8(line.parameter("X-SERVICE-TYPE")).trimmed();
    // "qq:12345", "x-apple:12345", "x-apple:qq:12345": schemes before the address.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!//)"));
    for (QRegularExpressionMatch match = scheme.match(value); match.hasMatch(); match = scheme.match(value)) {
        const QString name = match.captured(1);
        if (service.isEmpty() && name.compare(QStringLiteral("x-apple"), Qt::CaseInsensitive) != 0)
            service = name;
        value = value.mid(match.capturedLength());
    }
    // Only the first QQ number fills the field. Later ones, and other services, go to 备注 under
    // 即时通讯 with the service name.
    if (service.compare(QStringLiteral("qq"), Qt::CaseInsensitive) == 0 && card.qq.isEmpty())
        card.qq = value;
    else
        card.extras.append({labelledCaption(QStringLiteral("即时通讯"), service), value});
}

// Android keeps what vCard has no property for as X-ANDROID-CUSTOM, the
// kind of data first: "vnd.android.cursor.item/nickname;小明;1;;…".
void takeAndroidCustom(CardReading &card, const QString &text)
{
    // The kind is the last '/' segment of the first component, and the value is the second
    // component, so the example gives nickname and 小明. An empty value is dropped without a report;
    // an unknown kind is reported as left out.
    const QStringList parts = components(text);
    const QString kind = parts.first().section(u'/', -1).trimmed();
    const QString value = parts.value(1).trimmed();
    if (value.isEmpty())
        return;
    if (kind == QStringLiteral("nickname")) {
        if (card.contact.netName.isEmpty())
            card.contact.netName = value;
        else
            card.extras.append({QStringLiteral("网名"), value});
    } else if (kind == QStringLiteral("relation")) {
        card.extras.append({QStringLiteral("亲友"), value});
    } else if (kind == QStringLiteral("contact_event")) {
        card.extras.append({QStringLiteral("纪念日"), value});
    } else {
        card.report.leaveOut(QStringLiteral("手机自定义项“%1”").arg(kind));
    }
}

// Properties that say nothing a person keeps: identifiers, sort and display
// hints, revision stamps.
bool isBookkeeping(const QByteArray &name)
{
    // Lines named here are dropped without a report. X-ABLABEL is read separately by
    // readCardLines.
    static const QList<QByteArray> names = {
        "PRODID", "REV", "UID", "X-ABUID", "CLIENTPIDMAP", "SORT-STRING", "X-ABSHOWAS", "X-IMAGETYPE",
        "X-IMAGEHASH", "X-SHARED-PHOTO-DISPLAY-PREF", "LABEL", "KIND", "SOURCE", "NAME", "MAILER", "TZ", "GEO",
        "X-ABLABEL", "X-ABADR", "X-WAB-GENDER"};
    return names.contains(name);
}

void takeLine(CardReading &card, const ContentLine &line)
{
    const QByteArray &name = line.name;
    // PHOTO is taken before rawText because its value is base64 or a URI, not text to decode by
    // charset.
    if (name == "PHOTO")
        return takePhoto(card, line);
    // readVCards consumes BEGIN:VCARD and every END line, but a BEGIN of another kind, or VERSION,
    // arrives here and is ignored.
    if (name == "BEGIN" || name == "END" || name == "VERSION" || isBookkeeping(name))
        return;
    const QString text = rawText(line);
    if (name == "FN")
        card.formattedName = unescaped(text).trimmed();
    else if (name == "N")
        card.nameParts = components(text);
    else if (name == "NICKNAME")
        card.contact.netName = unescaped(text);
    else if (name == "GENDER" || name == "X-GENDER" || name == "X-SEX") {
        // Only a value starting with F, or 女, sets female; "M", "男" or anything unknown leaves
        // male as it was.
        const QString sex = components(text).first().trimmed();
        if (sex.startsWith(u'F', Qt::CaseInsensitive) || sex == QStringLiteral("女"))
            card.contact.male = false;
    } else if (name == "TEL") {
        QString number = unescaped(text).trimmed();
        // "tel:+86-10-1234" keeps "+86-10-1234"; the prefix test ignores case.
        if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))  // a 4.0 URI value
            number = number.mid(4);
        card.phones.append(labelledPhone(labelOf(card, line), number));
    } else if (name == "ORG") {
        card.organization = components(text);
        // Empty components are dropped, so "公司;;" leaves no gaps when joined into 单位.
        card.organization.removeAll(QString());
    } else if (name == "TITLE")
        card.titles.append(unescaped(text).trimmed());
    else if (name == "IMPP")
        takeInstantMessaging(card, line, text);
    else if (name == "X-QQ")
        card.qq = unescaped(text).trimmed();
    else if (name == "BDAY")
        card.bday = line.hasParameter("VALUE", "TEXT") ? unescaped(text) : text.trimmed();
    else if (name == "X-ALTBDAY" && line.hasParameter("CALSCALE", "CHINESE"))
        card.altBday = text.trimmed();
    else if (name == "X-QUILLMERE-BORN")
        card.bornText = unescaped(text);
    else if (name == "EMAIL")
        card.emails.append({unescaped(text).trimmed(), labelOf(card, line)});
    else if (name == "URL")
        card.urls.append({unescaped(text).trimmed(), labelOf(card, line)});
    else if (name == "ADR")
        takeAddress(card, line, components(text));
    else if (name == "NOTE")
        card.notes.append(unescaped(text));
    else if (name == "CATEGORIES")
        card.contact.category = unescaped(text);
    else if (name == "ROLE")
        card.extras.append({QStringLiteral("职责"), unescaped(text)});
    else if (name == "X-ANDROID-CUSTOM")
        takeAndroidCustom(card, text);
    else if (name == "X-ABDATE" || name == "ANNIVERSARY") {
        // A date birthdayText can read is shown in its form; otherwise the unescaped raw text is
        // kept. An unlabelled date is noted as 纪念日.
        const QString date = birthdayText(text);
        const QString label = labelOf(card, line);
        card.extras.append({label.isEmpty() ? QStringLiteral("纪念日") : label, date.isEmpty() ? unescaped(text) : date});
    } else if (name == "X-ABRELATEDNAMES" || name == "RELATED")
        card.extras.append({labelledCaption(QStringLiteral("亲友"), labelOf(card, line)), unescaped(text)});
    else if (name == "X-PHONETIC-FIRST-NAME" || name == "X-PHONETIC-LAST-NAME" || name == "X-PHONETIC-MIDDLE-NAME")
        card.extras.append({QStringLiteral("姓名读音"), unescaped(text)});
    else if (name == "X-ALTBDAY")
        card.report.leaveOut(QStringLiteral("其他历法的生日“%1”").arg(text.trimmed()));
    else
        card.report.leaveOut(QString::fromUtf8(name));
}

// A name as people write it: a Chinese name without spaces, any other with
// its words apart.
QString writtenName(const QString &name)
{
    return hasChinese(name) ? withoutSpaces(name) : name.simplified();
}

// A Chinese name joins family, additional and given with no spaces: ["王","小明",""] gives "王小明". Any
// other runs given, additional, family with spaces. ["Smith","John",""] gives "John  Smith", and
// writtenName then collapses the double space.
QString nameFromParts(const QStringList &parts)
{
    const QString family = parts.value(0).trimmed();
    const QString given = parts.value(1).trimmed();
    const QString additional = parts.value(2).trimmed();
    if (hasChinese(family + given))
        return family + additional + given;
    return QStringList{given, additional, family}.join(u' ');
}

// Reads the card's lines, each property knowing its group's label.
void readCardLines(CardReading &card)
{
    // Labels are gathered first, so a property finds its group's label wherever the X-ABLabel line
    // stands in the card.
    for (const ContentLine &line : card.lines)
        if (line.name == "X-ABLABEL" && !line.group.isEmpty())
            card.groupLabels.insert(line.group, chineseLabel(unescaped(rawText(line))));
    for (const ContentLine &line : card.lines)
        takeLine(card, line);
}

// The contact of a finished card; nothing for a card without any name.
std::optional<Contact> finishCard(CardReading &card, int cardNumber, QStringList &changed)
{
    readCardLines(card);
    Contact &contact = card.contact;
    // FN wins over N, and the nickname stands in when both give nothing. A card still without a
    // name is dropped, but only after its postcode and QQ have been checked.
    contact.name = writtenName(card.formattedName.isEmpty() ? nameFromParts(card.nameParts) : card.formattedName);
    if (contact.name.isEmpty())
        contact.name = writtenName(contact.netName);
    // The phones are joined with phoneSeparator(); on writing, splitPhones undoes only such a
    // join.
    contact.phone = card.phones.join(phoneSeparator());
    contact.employer = (card.organization + card.titles).join(u' ');
    // Only the first URL and the first email fill fields; the rest are noted into 备注 with their
    // labels.
    contact.homepage = card.urls.value(0).first;
    contact.notes = card.notes.join(u'\n');
    ContactReport &report = card.report;
    if (!card.emails.isEmpty())
        contact.email = card.emails.first().first;
    for (qsizetype i = 1; i < card.emails.size(); ++i)
        report.note(contact, labelledCaption(QStringLiteral("电子邮件"), card.emails[i].second), card.emails[i].first);
    for (qsizetype i = 1; i < card.urls.size(); ++i)
        report.note(contact, labelledCaption(QStringLiteral("主页"), card.urls[i].second), card.urls[i].first);
    for (const auto &[caption, value] : card.extras)
        report.note(contact, caption, value);
    // The birth date is chosen in order. The X-QUILLMERE-BORN text comes first. Next is a readable
    // lunar date, with any BDAY noted as 公历生日. Last is BDAY, formatted when readable and raw
    // otherwise. An unreadable lunar value is noted as 农历生日.
    const QString solar = card.bday.isEmpty() ? QString() : birthdayText(card.bday);
    const QString lunarText = altBirthdayText(card.altBday);
    if (!card.bornText.isEmpty())
        contact.born = card.bornText;
    else if (!lunarText.isEmpty()) {
        contact.born = lunarText;
        if (!card.bday.isEmpty())
            report.note(contact, QStringLiteral("公历生日"), solar.isEmpty() ? card.bday : solar);
    } else if (!card.bday.isEmpty())
        contact.born = solar.isEmpty() ? card.bday : solar;
    if (!card.altBday.isEmpty() && lunarText.isEmpty())
        report.note(contact, QStringLiteral("农历生日"), card.altBday);
    const QString where = itemLabel(cardNumber, QStringLiteral("张名片"), contact.name);
    takePostcode(contact, card.postcode, where, changed);
    takeQq(contact, card.qq, where, changed);
    if (contact.name.isEmpty())
        return std::nullopt;
    report.reportTo(where, changed);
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
    // The first piece may hold 75 octets, and each continuation 74 after its leading blank. A
    // three-byte character at offsets 73–75 moves whole to the next line, leaving 73 octets on the
    // first.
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

void appendText(QByteArray &out, const QByteArray &name, const QString &value, bool structured = false)
{
    // An empty value writes nothing, so an empty field leaves no line.
    if (value.isEmpty())
        return;
    appendFolded(out, name + ':' + escaped(value, structured).toUtf8());
}

// The entries of a 电话 text our own joining made ("手机：138；住宅：010"),
// else the text as one entry.
QStringList splitPhones(const QString &phone)
{
    static const QRegularExpression separators(QStringLiteral("\\s*[,，;；/、]\\s*"));
    // The split is accepted only if joining the parts with phoneSeparator() rebuilds the text
    // exactly. Text separated in any other way stays one entry.
    QStringList parts = phone.split(separators, Qt::SkipEmptyParts);
    if (parts.size() > 1 && parts.join(phoneSeparator()) == phone)
        return parts;
    return {phone};
}

// A phone entry's TEL line(s): a label the standard types name as TYPE, any
// other as the label of a group ("item1.TEL" and "item1.X-ABLabel").
void appendPhone(QByteArray &out, const QString &entry, int &group)
{
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("手机"), "CELL"},          {QStringLiteral("住宅"), "HOME"},
        {QStringLiteral("单位"), "WORK"},          {QStringLiteral("传真"), "FAX"},
        {QStringLiteral("住宅传真"), "HOME,FAX"}, {QStringLiteral("单位传真"), "WORK,FAX"},
        {QStringLiteral("寻呼机"), "PAGER"},
    };
    // The label ends at the first full-width colon. A colon at position 0 counts as no label.
    const qsizetype colon = entry.indexOf(QStringLiteral("："));
    const QString label = colon > 0 ? entry.left(colon) : QString();
    const QString number = colon > 0 ? entry.mid(colon + 1) : entry;
    if (label.isEmpty()) {
        appendText(out, "TEL", number);
    } else if (const auto type = types.constFind(label); type != types.cend()) {
        appendText(out, "TEL;TYPE=" + *type, number);
    } else {
        // A label outside the table gets a group numbered across the card. "公司总机：010" becomes
        // item1.TEL:010 and item1.X-ABLabel:公司总机, which readCardLines picks up as that group's
        // label.
        const QByteArray item = "item" + QByteArray::number(++group) + '.';
        appendText(out, item + "TEL", number);
        appendText(out, item + "X-ABLabel", label);
    }
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

// The birthday lines of a 出生年月 text: BDAY for a solar date, X-ALTBDAY
// for a lunar one, the text itself beside them when the date alone would
// not give it back, BDAY as text when it is no date.
void appendBirthday(QByteArray &out, const QString &born)
{
    if (born.isEmpty())
        return;
    // Text that readBirthday cannot read goes out as text. A date is written year first, with "--"
    // for year 0 and "L" after the month only for a lunar leap month: lunar 1990, leap fourth
    // month, eighth day gives 1990-04L-08.
    const std::optional<Birthday> birthday = readBirthday(born);
    if (!birthday) {
        appendText(out, "BDAY;VALUE=text", born);
        return;
    }
    const QString monthDay = twoDigits(birthday->month) + (birthday->lunar && birthday->leap ? "L" : "") + u'-' +
                             twoDigits(birthday->day);
    const QString date = (birthday->year ? QString::number(birthday->year) + u'-' : QStringLiteral("--")) + monthDay;
    QString readBack;
    if (birthday->lunar) {
        appendFolded(out, "X-ALTBDAY;CALSCALE=chinese:" + date.toUtf8());
        readBack = altBirthdayText(date);
    } else {
        appendFolded(out, "BDAY:" + date.toUtf8());
        readBack = birthdayText(date);
    }
    // The written date is read back with the reader's own helpers. Only when the result differs
    // from 出生年月 is the original text added.
    if (readBack != born)
        appendText(out, "X-QUILLMERE-BORN", born);
}

void appendCard(QByteArray &out, const Contact &contact)
{
    out.append("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    appendText(out, "FN", contact.name);
    // N comes from the single name. A Chinese family name splits off the front (诸葛亮 gives 诸葛;亮).
    // Otherwise the last space separates family from given (John Smith gives Smith;John).
    // Otherwise the whole name is given.
    const QString family = chineseFamilyName(contact.name);
    const qsizetype space = contact.name.lastIndexOf(u' ');
    QByteArray name;  // N: family; given
    if (!family.isEmpty())
        name = escaped(family, true).toUtf8() + ';' + escaped(contact.name.mid(family.size()), true).toUtf8();
    else if (space > 0)
        name = escaped(contact.name.mid(space + 1), true).toUtf8() + ';' + escaped(contact.name.left(space), true).toUtf8();
    else
        name = ';' + escaped(contact.name, true).toUtf8();
    appendFolded(out, "N:" + name + ";;;");
    appendText(out, "NICKNAME", contact.netName);
    // male is a plain bool, so sex is written for every card.
    out.append(contact.male ? "X-GENDER:Male\r\n" : "X-GENDER:Female\r\n");
    int group = 0;
    if (!contact.phone.isEmpty())
        for (const QString &entry : splitPhones(contact.phone))
            appendPhone(out, entry, group);
    appendText(out, "ORG", contact.employer, true);
    // A QQ of 0 writes no QQ lines.
    if (contact.qq != 0) {
        // Phones of either kind read one of the two.
        appendFolded(out, "IMPP;X-SERVICE-TYPE=QQ:x-apple:" + qqText(contact.qq).toUtf8());
        appendFolded(out, "X-QQ:" + qqText(contact.qq).toUtf8());
    }
    appendBirthday(out, contact.born);
    appendText(out, "EMAIL;TYPE=INTERNET", contact.email);
    appendText(out, "URL", contact.homepage);
    if (!contact.homeAddress.isEmpty() || contact.postcode != 0) {
        // Only the street and postcode slots are filled, so addressText on reading returns the
        // street text alone.
        appendFolded(out, "ADR;TYPE=HOME:;;" + escaped(contact.homeAddress, true).toUtf8() + ";;;" +
                              postcodeText(contact.postcode).toUtf8() + ';');
    }
    appendText(out, "NOTE", contact.notes);
    if (!contact.photo.isEmpty())
        appendFolded(out, "PHOTO;ENCODING=b;TYPE=" + pictureType(contact.photo) + ':' + contact.photo.toBase64());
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
    // A compound surname counts only when the name is longer than it, so "欧阳" alone gives family
    // 欧. Names under two characters, or not starting with a Chinese character, have no family
    // name.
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
    // A UTF-8 byte order mark is dropped before the lines are split.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    std::optional<CardReading> card;
    int cardNumber = 0;
    int strayLine = 0;
    // finish runs before the next BEGIN increments cardNumber, so labels name the right card. A
    // card without a name becomes a problem instead of a contact.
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
        // Blank lines are skipped wherever they stand.
        if (QByteArrayView(line.text).trimmed().isEmpty())
            continue;
        std::optional<ContentLine> content = parseContentLine(line);
        const bool begins = content && content->name == "BEGIN" && content->value.trimmed().toUpper() == "VCARD";
        if (begins) {
            // A BEGIN inside an open card closes that card as if END had come on the line before,
            // and reports it.
            if (card) {
                card->problems.append(QStringLiteral("：缺少 END:VCARD，至第 %1 行为止").arg(line.number - 1));
                finish();
            }
            card.emplace();
            ++cardNumber;
            continue;
        }
        // Lines outside any card are skipped. Only the first one's number is kept, for a single
        // summary problem.
        if (!card) {
            if (!strayLine)
                strayLine = line.number;
            continue;
        }
        if (!content) {
            card->problems.append(QStringLiteral("第 %1 行：不是“名称:值”的格式，已跳过").arg(line.number));
            continue;
        }
        // END closes the card whatever its value.
        if (content->name == "END") {
            finish();
            continue;
        }
        card->lines.append(std::move(*content));
    }
    if (card) {
        card->problems.append(QStringLiteral("：文件在名片结束之前就结束了"));
        finish();
    }
    // With no BEGIN:VCARD at all, the input is reported as not a vCard file, and stray lines are
    // not reported separately.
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
