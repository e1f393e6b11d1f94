#include "platform/mail/pop3_message.h"

#include "platform/mail/html_text.h"
#include "platform/mail/mail_libraries.h"
#include "platform/text/gbk.h"

#include <gmime/gmime.h>
#include <iconv.h>

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace qm {
namespace {

// Character set labels as mail clients write them, by the encoding they
// name, where the converter would not know the label or would read it as a
// smaller set than the one that writers use (the common WHATWG and IANA
// aliases). The Chinese national sets are read as their largest superset,
// which also covers text mislabelled as GB2312.
struct CharsetAliases {
    const char *encoding;  // the converter's name; "HZ" is decoded here
    QList<QByteArray> labels;
};

const QList<CharsetAliases> &charsetAliases()
{
    static const QList<CharsetAliases> aliases = {
        {"UTF-8", {"utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"}},
        {"GB18030", {"gb2312", "gbk", "x-gbk", "cp936", "ms936", "windows-936", "euc-cn", "x-euc-cn", "csgb2312",
                     "gb_2312", "gb_2312-80", "csiso58gb231280", "iso-ir-58", "chinese", "gb18030"}},
        {"HZ", {"hz-gb-2312", "hz", "cshzgb2312"}},
        {"BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5", "x-big5"}},
        {"CP949", {"ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "csksc56011987", "korean",
                   "iso-ir-149", "euc-kr", "cseuckr", "windows-949", "cp949", "uhc", "x-windows-949"}},
        {"CP932", {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "csshiftjis", "ms932", "windows-31j",
                   "cp932"}},
        {"UTF-7", {"utf-7", "unicode-1-1-utf-7", "csunicode11utf7", "x-unicode-2-0-utf-7"}},
        {"UTF-16LE", {"utf-16le", "unicode", "unicodefeff", "csunicode", "ucs-2", "iso-10646-ucs-2"}},
        {"UTF-16BE", {"utf-16be", "unicodefffe"}},
        {"CP874", {"windows-874", "dos-874", "tis-620", "iso-8859-11", "iso8859-11", "iso885911"}},
        {"KOI8-U", {"koi8-u", "koi8-ru"}},
        {"KOI8-R", {"koi8-r", "koi8_r", "koi8", "koi", "cskoi8r"}},
        {"MACINTOSH", {"macintosh", "mac", "csmacintosh", "x-mac-roman"}},
        {"MAC-CYRILLIC", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    };
    return aliases;
}

QByteArray effectiveCharset(const QByteArray &charset)
{
    QByteArray name = charset.trimmed().toLower();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2).trimmed();
    for (const CharsetAliases &alias : charsetAliases())
        if (alias.labels.contains(name))
            return alias.encoding;
    return name.toUpper();
}

// HZ (RFC 1843): "~{" switches to GB2312 written as pairs of 7-bit bytes,
// "~}" back to ASCII; "~~" is "~" and "~" before a line end joins lines.
QString decodeHz(const QByteArray &bytes)
{
    QByteArray gb;
    bool chinese = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
        if (c == '~' && next == '{') {
            chinese = true, ++i;
        } else if (c == '~' && next == '}') {
            chinese = false, ++i;
        } else if (c == '~' && next == '~' && !chinese) {
            gb += '~', ++i;
        } else if (c == '~' && next == '\n' && !chinese) {
            ++i;
        } else if (c == '~' && next == '\r' && i + 2 < bytes.size() && bytes[i + 2] == '\n' && !chinese) {
            i += 2;
        } else if (chinese && c >= 0x21 && c <= 0x7e && next >= 0x21 && next <= 0x7e) {
            gb += char(c | 0x80);
            gb += char(next | 0x80);
            ++i;
        } else {
            if (c == '\n' || c == '\r')
                chinese = false;  // a line never carries the mode over
            gb += c;
        }
    }
    return decodeCharset(gb, "GB18030");
}

// Converts with iconv; a byte that does not fit becomes U+FFFD. False when
// the character set is unknown.
bool convertWithIconv(const QByteArray &bytes, const QByteArray &charset, QString *text)
{
    iconv_t cd = iconv_open("UTF-16LE", charset.constData());
    if (cd == iconv_t(-1))
        return false;
    QString out;
    out.reserve(bytes.size());
    char buffer[8192];
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(QStringView(reinterpret_cast<const char16_t *>(buffer), (sizeof buffer - outLeft) / 2));
        if (result == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: mark it and go on after it.
            out.append(QChar::ReplacementCharacter);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    *text = out;
    return true;
}

// A body's text with its line ends as the program keeps them, "\n".
QString bodyText(const QByteArray &bytes, const QByteArray &charset)
{
    QString text = decodeCharset(bytes, charset);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString unfolded(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QString());
    return text;
}

// The raw bytes of the first header of that name, unfolded; empty if none.
QByteArray rawHeader(GMimeObject *object, const char *name)
{
    GMimeHeaderList *headers = g_mime_object_get_header_list(object);
    GMimeHeader *header = headers ? g_mime_header_list_get_header(headers, name) : nullptr;
    const char *raw = header ? g_mime_header_get_raw_value(header) : nullptr;
    if (!raw)
        return {};
    QByteArray value(raw);
    value.replace("\r\n", "").replace('\n', "");
    return value.trimmed();
}

QString utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// Splits an address list at the commas that stand outside quotes, angle
// brackets and comments.
QList<QByteArray> splitAddresses(const QByteArray &raw)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    int angle = 0, comment = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted && c == '\\' && i + 1 < raw.size()) {
            current += c;
            current += raw[++i];
            continue;
        }
        if (c == '"' && !comment)
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++angle;
        else if (!quoted && c == '>' && angle)
            --angle;
        else if (!quoted && c == '(')
            ++comment;
        else if (!quoted && c == ')' && comment)
            --comment;
        if (c == ',' && !quoted && !angle && !comment) {
            if (!current.trimmed().isEmpty())
                parts.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        parts.append(current.trimmed());
    return parts;
}

struct Mailbox {
    QString name;
    QString address;
};

QByteArray unquoted(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) {
        text = text.mid(1, text.size() - 2);
        QByteArray plain;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] != '\\' || ++i < text.size())
                plain += text[i];
        return plain;
    }
    return text;
}

// The text without its RFC 5322 comments (outside quoted strings, nested,
// with escapes), each replaced by one space; the comments' texts in order.
QByteArray withoutComments(const QByteArray &raw, QList<QByteArray> *comments = nullptr)
{
    QByteArray kept, comment;
    bool quoted = false;
    int depth = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        QByteArray &into = depth ? comment : kept;
        if (c == '\\' && (quoted || depth) && i + 1 < raw.size()) {
            into += c;
            into += raw[++i];
        } else if (c == '"' && !depth) {
            quoted = !quoted;
            kept += c;
        } else if (c == '(' && !quoted) {
            if (depth++)
                comment += c;
        } else if (c == ')' && depth) {
            if (--depth) {
                comment += c;
            } else {
                kept += ' ';
                if (comments)
                    comments->append(comment.trimmed());
                comment.clear();
            }
        } else {
            into += c;
        }
    }
    return kept;
}

// The words of a text without angle brackets, split at white space outside
// quoted strings; the parts of one address written with spaces around its
// "@" or its dots ("bb @ bug.com") are joined again.
QList<QByteArray> bareWords(const QByteArray &text)
{
    QList<QByteArray> words;
    QByteArray word;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            word += c;
            word += text[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
            continue;
        }
        word += c;
    }
    if (!word.isEmpty())
        words.append(word);
    QList<QByteArray> joined;
    for (const QByteArray &next : words) {
        const bool continues = !joined.isEmpty() && !joined.last().startsWith('"') && !next.startsWith('"')
                               && (joined.last().endsWith('@') || joined.last().endsWith('.') || next.startsWith('@')
                                   || next.startsWith('.'));
        if (continues)
            joined.last() += next;
        else
            joined.append(next);
    }
    return joined;
}

bool isBareAddress(const QByteArray &word) { return !word.startsWith('"') && word.contains('@'); }

// The mailboxes of one entry of an address list. With angle brackets it is
// one named mailbox. Without them every word holding an "@" is an address
// of its own and the words before it name it ("Big Bug bb@bug.com"); a
// single comment after a lone address names it too ("addr@host (Name)").
// An entry with no address at all is kept as written.
QList<Mailbox> parseMailboxes(const QByteArray &raw)
{
    QList<QByteArray> comments;
    const QByteArray text = withoutComments(raw, &comments);
    const qsizetype open = text.lastIndexOf('<');
    const qsizetype close = text.lastIndexOf('>');
    if (open >= 0 && close > open) {
        QByteArray address = text.mid(open + 1, close - open - 1);
        address.replace(' ', QByteArray());
        return {{decodeHeaderText(unquoted(text.left(open).simplified())), QString::fromUtf8(address.trimmed())}};
    }
    const QList<QByteArray> words = bareWords(text);
    const auto addresses = std::count_if(words.begin(), words.end(), isBareAddress);
    if (addresses == 0)
        return {{QString(), decodeHeaderText(text.trimmed())}};
    QList<Mailbox> mailboxes;
    QList<QByteArray> name;
    for (const QByteArray &word : words) {
        if (!isBareAddress(word)) {
            name.append(unquoted(word));
            continue;
        }
        mailboxes.append({decodeHeaderText(name.join(' ')), decodeHeaderText(word)});
        name.clear();
    }
    if (!name.isEmpty() && mailboxes.last().name.isEmpty())
        mailboxes.last().name = decodeHeaderText(name.join(' '));
    const bool namedByComment = addresses == 1 && words.size() == 1 && comments.size() == 1 && raw.trimmed().endsWith(')');
    if (namedByComment)
        mailboxes.first().name = decodeHeaderText(comments.first());
    return mailboxes;
}

QString contentTypeText(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type)
        return QStringLiteral("text/plain");
    return QStringLiteral("%1/%2").arg(utf8(g_mime_content_type_get_media_type(type)),
                                       utf8(g_mime_content_type_get_media_subtype(type)))
        .toLower();
}

QByteArray partCharset(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    const char *charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
    return charset ? QByteArray(charset) : QByteArray();
}

QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    GMimeStream *out = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, out);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
    QByteArray data(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(out);
    return data;
}

QString transferEncodingText(GMimePart *part)
{
    const GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
    if (encoding == GMIME_CONTENT_ENCODING_DEFAULT)
        return QStringLiteral("7bit");
    return utf8(g_mime_content_encoding_to_string(encoding)).toLower();
}

// The value of a plain (not RFC 2231) parameter as the header carries it,
// quotes removed and folding kept as white space; null when absent.
QByteArray rawParameter(const QByteArray &header, const QByteArray &name)
{
    qsizetype at = header.indexOf(';');
    while (at >= 0 && at < header.size()) {
        const qsizetype start = at + 1;
        qsizetype end = start;
        bool quoted = false;
        while (end < header.size() && (quoted || header[end] != ';')) {
            if (header[end] == '\\' && quoted)
                ++end;
            else if (header[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const QByteArray parameter = header.mid(start, end - start).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return unquoted(parameter.mid(equals + 1));
        at = end;
    }
    return {};
}

// The file name of a part: its disposition's or type's name parameter,
// RFC 2231 and RFC 2047 forms included. Encoded words are decoded here, as
// one text however many words the name spans, like a subject; an RFC 2231
// form beside them is preferred.
QString partFileName(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    GMimeContentType *type = g_mime_object_get_content_type(object);
    const struct {
        const char *header;
        const char *parameter;
        const char *value;  // as GMime read it
    } places[] = {
        {"Content-Disposition", "filename", disposition ? g_mime_content_disposition_get_parameter(disposition, "filename") : nullptr},
        {"Content-Type", "name", type ? g_mime_content_type_get_parameter(type, "name") : nullptr},
    };
    for (const auto &place : places) {
        const QByteArray header = rawHeader(object, place.header);
        const QRegularExpression extended(QStringLiteral("[;\\s]%1\\*").arg(QLatin1String(place.parameter)),
                                          QRegularExpression::CaseInsensitiveOption);
        const QByteArray raw = rawParameter(header, place.parameter);
        if (raw.contains("=?") && !extended.match(QString::fromLatin1(header)).hasMatch())
            return decodeHeaderText(raw);
        if (place.value)
            return utf8(place.value);
    }
    return {};
}

class PartWalker {
public:
    explicit PartWalker(Pop3Message &message) : message_(message) {}

    void walk(GMimeObject *object, bool inRelated, bool inAlternative = false)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            const QString type = contentTypeText(object);
            const bool related = type == QLatin1String("multipart/related");
            const bool alternative = type == QLatin1String("multipart/alternative");
            for (int index = 0; index < count; ++index)
                walk(g_mime_multipart_get_part(multipart, index), related && index > 0, alternative);
            if (count == 0)
                takeUnstructuredText(multipart);
            return;
        }
        if (GMIME_IS_MESSAGE_PART(object)) {
            addMessagePart(GMIME_MESSAGE_PART(object));
            return;
        }
        if (GMIME_IS_PART(object))
            addPart(GMIME_PART(object), inRelated, inAlternative);
    }

private:
    // A multipart whose boundary never occurs: its text stands in the
    // prologue, which is all the parser found.
    void takeUnstructuredText(GMimeMultipart *multipart)
    {
        if (!message_.plainBody.isEmpty())
            return;
        message_.plainBody = bodyText(QByteArray(g_mime_multipart_get_prologue(multipart)), QByteArray());
    }

    void addMessagePart(GMimeMessagePart *part)
    {
        Pop3Attachment attachment;
        attachment.contentType = contentTypeText(GMIME_OBJECT(part));
        attachment.transferEncoding = QStringLiteral("7bit");
        attachment.fileName = partFileName(GMIME_OBJECT(part));
        if (GMimeMessage *inner = g_mime_message_part_get_message(part)) {
            GMimeStream *out = g_mime_stream_mem_new();
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out);
            GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
            attachment.data = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
            g_object_unref(out);
            if (attachment.fileName.isEmpty())
                attachment.fileName = decodeHeaderText(rawHeader(GMIME_OBJECT(inner), "Subject")) + QStringLiteral(".eml");
        }
        message_.attachments.append(std::move(attachment));
    }

    void addPart(GMimePart *part, bool inRelated, bool inAlternative)
    {
        GMimeObject *object = GMIME_OBJECT(part);
        const QString type = contentTypeText(object);
        GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
        const bool attachedFile = disposition && g_mime_content_disposition_is_attachment(disposition);
        const QString fileName = partFileName(object);
        const bool text = !attachedFile && fileName.isEmpty();
        if (text && type == QLatin1String("text/plain") && message_.plainBody.isEmpty()) {
            message_.plainBody = bodyText(decodedContent(part), partCharset(object));
            return;
        }
        if (text && type == QLatin1String("text/html") && message_.htmlBody.isEmpty()) {
            message_.htmlBody = bodyText(decodedContent(part), partCharset(object));
            return;
        }
        // Another form of the body (text/enriched and the like), no file.
        if (text && inAlternative && type.startsWith(QLatin1String("text/")))
            return;
        Pop3Attachment attachment;
        attachment.embeddedName = utf8(g_mime_object_get_content_id(object));
        attachment.embedded = inRelated && !attachment.embeddedName.isEmpty();
        attachment.fileName = fileName;
        attachment.contentType = type;
        attachment.transferEncoding = transferEncodingText(part);
        attachment.data = decodedContent(part);
        message_.attachments.append(std::move(attachment));
    }

    Pop3Message &message_;
};

// Where the header fields begin: lines before the first one that are no
// header field (a stray "From " line, a line of junk) would make the whole
// message unreadable. 0 when the message starts with a field, or has none
// before its first empty line.
size_t headerStart(const guint8 *data, size_t size)
{
    static const QRegularExpression field(QStringLiteral("^[!-9;-~]+[ \\t]*:"));
    size_t line = 0;
    while (line < size) {
        const auto *newline = static_cast<const guint8 *>(std::memchr(data + line, '\n', size - line));
        const size_t end = newline ? size_t(newline - data) : size;
        const QByteArray text(reinterpret_cast<const char *>(data + line), qsizetype(end - line));
        if (text.trimmed().isEmpty())
            return 0;
        if (field.match(QString::fromLatin1(text)).hasMatch())
            return line;
        line = end + 1;
    }
    return 0;
}

// A message whose header holds Content-Type twice is read by its first, as
// standard readers do: the others are renamed in place ("Xontent-Type"),
// which leaves them unread.
void keepFirstContentType(guint8 *data, size_t start, size_t size)
{
    static const QByteArray name = "content-type:";
    bool seen = false;
    for (size_t line = start; line < size;) {
        const auto *newline = static_cast<const guint8 *>(std::memchr(data + line, '\n', size - line));
        const size_t end = newline ? size_t(newline - data) : size;
        const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data + line), qsizetype(end - line));
        if (text == "\r" || text.isEmpty())
            return;  // the end of the header
        if (text.size() >= name.size() && text.first(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            if (seen)
                data[line] = 'X';
            seen = true;
        }
        line = end + 1;
    }
}

}  // namespace

RawMessage::RawMessage(qint64 expectedSize)
    : bytes_(g_byte_array_sized_new(guint(std::clamp<qint64>(expectedSize, 0, 0x7fffffff))))
{
}

RawMessage::RawMessage(const QByteArray &bytes) : RawMessage(bytes.size())
{
    append(bytes.constData(), bytes.size());
}

RawMessage::~RawMessage()
{
    if (bytes_)
        g_byte_array_unref(bytes_);
}

void RawMessage::append(const char *data, qsizetype size)
{
    g_byte_array_append(bytes_, reinterpret_cast<const guint8 *>(data), guint(size));
}

qint64 RawMessage::size() const { return bytes_ ? qint64(bytes_->len) : 0; }

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset)
{
    const QByteArray name = effectiveCharset(charset);
    if (name.isEmpty() || name == "US-ASCII" || name == "ASCII")
        return decodeUserText(bytes);
    if (name == "UTF-8")
        return QString::fromUtf8(bytes);
    if (name == "HZ")
        return decodeHz(bytes);
    QString text;
    return convertWithIconv(bytes, name, &text) ? text : decodeUserText(bytes);
}

QString decodeHeaderText(const QByteArray &raw)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=)"));
    const QString latin = QString::fromLatin1(raw);  // one character per byte
    QString text;
    QByteArray pendingBytes, pendingCharset;
    auto flushWords = [&] {
        if (!pendingBytes.isEmpty())
            text += decodeCharset(pendingBytes, pendingCharset);
        pendingBytes.clear();
    };
    qsizetype from = 0;
    auto matches = word.globalMatch(latin);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QByteArray between = raw.mid(from, match.capturedStart() - from);
        // Only white space between two encoded words is dropped.
        if (!between.trimmed().isEmpty() || from == 0) {
            flushWords();
            text += decodeUserText(between);
        }
        QByteArray charset = match.captured(1).toLatin1();
        charset = charset.left(charset.indexOf('*') < 0 ? charset.size() : charset.indexOf('*'));
        QByteArray payload = match.captured(3).toLatin1();
        QByteArray bytes;
        if (match.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0) {
            bytes = QByteArray::fromBase64(payload);
        } else {
            payload.replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(payload, '=');
        }
        // Words of one character set are joined before decoding: a
        // character may be split across two of them.
        if (effectiveCharset(charset) != effectiveCharset(pendingCharset))
            flushWords();
        pendingCharset = charset;
        pendingBytes += bytes;
        from = match.capturedEnd();
    }
    flushWords();
    text += decodeUserText(raw.mid(from));
    return unfolded(text).trimmed();
}

Pop3Message parsePop3Message(RawMessage &&raw)
{
    startMailLibraries();
    Pop3Message message;
    const size_t start = headerStart(raw.bytes_->data, raw.bytes_->len);
    keepFirstContentType(raw.bytes_->data, start, raw.bytes_->len);
    GMimeStream *stream = g_mime_stream_mem_new_with_byte_array(raw.bytes_);
    raw.bytes_ = nullptr;  // the stream owns the bytes now
    if (start > 0)
        g_mime_stream_set_bounds(stream, gint64(start), -1);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeParserOptions *options = g_mime_parser_options_new();
    g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
    const char *fallback[] = {"UTF-8", "GB18030", nullptr};
    g_mime_parser_options_set_fallback_charsets(options, fallback);
    GMimeMessage *parsed = g_mime_parser_construct_message(parser, options);
    g_mime_parser_options_free(options);
    g_object_unref(parser);
    if (!parsed)
        return message;
    GMimeObject *object = GMIME_OBJECT(parsed);
    message.subject = decodeHeaderText(rawHeader(object, "Subject"));
    QList<Mailbox> senders;
    for (const QByteArray &entry : splitAddresses(rawHeader(object, "From")))
        senders += parseMailboxes(entry);
    if (!senders.isEmpty()) {
        message.senderName = senders.first().name;
        message.senderAddress = senders.first().address;
    }
    QStringList replyTo;
    for (const QByteArray &entry : splitAddresses(rawHeader(object, "Reply-To")))
        for (const Mailbox &mailbox : parseMailboxes(entry))
            replyTo.append(mailbox.address);
    message.replyTo = replyTo.join(QStringLiteral(", "));
    // Comments are no part of a date, wherever they stand.
    const QByteArray dateText =
        withoutComments(rawHeader(object, "Date")).simplified().replace(" :", ":").replace(": ", ":");
    if (GDateTime *date = dateText.isEmpty() ? nullptr : g_mime_utils_header_decode_date(dateText.constData())) {
        message.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)).toLocalTime();
        g_date_time_unref(date);
    }
    message.messageId = utf8(g_mime_message_get_message_id(parsed));
    if (GMimeObject *body = g_mime_message_get_mime_part(parsed))
        PartWalker(message).walk(body, false);
    g_object_unref(parsed);
    // A message sent as HTML only still shows its words in the mail text.
    if (message.plainBody.trimmed().isEmpty() && !message.htmlBody.isEmpty())
        message.plainBody = plainTextOfHtml(message.htmlBody);
    return message;
}

}  // namespace qm
