/*
 * Turns what the send window holds into message bytes plus an SMTP envelope. The four address
 * boxes go through parseAddressList into MailAddress lists, are checked, and are merged into one
 * recipient list, and every attachment is read into memory before anything is built. Header lines
 * are written by hand as CRLF lines folded by foldedHeader, with encodedWords used for non-ASCII
 * text. GMime writes only the text part (textPart, partBytes), and attachmentPart builds each file
 * part itself. startMailLibraries must run before the first GMime call, and buildMessage makes
 * that call only after validation has passed.
 */
#include "platform/mail/outgoing_message.h"

#include "platform/mail/mail_libraries.h"

#include <gmime/gmime.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace qm {

namespace {

// Takes the full-width comma and semicolon as well as the ASCII ones, so a list typed with either
// form splits the same way.
bool isSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'，' || c == u'；';
}

// The test below 128 comes first, so non-ASCII letters that isLetterOrNumber accepts are still
// refused and the local part stays ASCII.
bool isAtomCharacter(QChar c)
{
    static const QString specials = QStringLiteral("!#$%&'*+/=?^_`{|}~-");
    return c.unicode() < 128 && (c.isLetterOrNumber() || specials.contains(c));
}

// Dot-atom form: 1 to 64 characters with no leading, trailing or doubled dot. "a.b" passes, while
// ".a", "a." and "a..b" fail.
bool isValidLocalPart(const QString &local)
{
    if (local.isEmpty() || local.size() > 64 || local.startsWith(u'.') || local.endsWith(u'.')
        || local.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : local) {
        if (c != u'.' && !isAtomCharacter(c))
            return false;
    }
    return true;
}

// Each dot-separated label must be 1 to 63 ASCII letters, digits or hyphens, with no hyphen at
// either end. A trailing dot makes the last label empty and fails, and so does a bracketed IP
// literal.
bool isValidDomain(const QString &domain)
{
    if (domain.isEmpty() || domain.size() > 253)
        return false;
    for (const QString &label : domain.split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label) {
            if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'-'))
                return false;
        }
    }
    return true;
}

bool isValidAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return at > 0 && isValidLocalPart(address.left(at)) && isValidDomain(address.mid(at + 1));
}

// Header texts never carry line breaks of their own.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Deleter for unique_ptr, so every GMime object taken here is unreferenced on each return path.
template <typename T>
struct GObjectUnref {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Builds a GDateTime with the same wall-clock fields and UTC offset as the QDateTime; an offset of
// 28800 seconds gives a +08:00 zone. Milliseconds are dropped. g_date_time_new takes its own
// reference on the zone, which is why the zone is unreffed straight away.
GDateTime *gDateTime(const QDateTime &date)
{
    GTimeZone *zone = g_time_zone_new_offset(date.offsetFromUtc());
    const QDate day = date.date();
    const QTime time = date.time();
    GDateTime *result = g_date_time_new(zone, day.year(), day.month(), day.day(), time.hour(), time.minute(),
                                        time.second());
    g_time_zone_unref(zone);
    return result;
}

// The body as UTF-8 text with CRLF line ends, quoted-printable or base64,
// whichever suits it better.
GMimeObject *textPart(const QString &body)
{
    QString text = body;
    // Incoming CRLF is first folded to LF, so a pasted CRLF cannot become CR CR LF when line ends
    // are converted later.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(part, text.toUtf8().constData());
    g_mime_text_part_set_charset(part, "utf-8");
    // Asks GMime what 7-bit transport needs for this text. Only a base64 verdict is kept; 7bit and
    // quoted-printable both end up as quoted-printable.
    GMimeContentEncoding encoding =
        g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
        // Line ends inside base64 are not converted on output.
        g_mime_text_part_set_text(part, text.replace(u'\n', QStringLiteral("\r\n")).toUtf8().constData());
        g_mime_text_part_set_charset(part, "utf-8");
    } else {
        // Quoted-printable even for pure ASCII text, so the encoder soft-wraps over-long lines.
        encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    }
    g_mime_part_set_content_encoding(GMIME_PART(part), encoding);
    return GMIME_OBJECT(part);
}

// The longest header line this program writes, and the longest encoded
// word (RFC 5322 2.1.1, RFC 2047 2).
constexpr int kLineLength = 78;
constexpr int kEncodedWordLength = 75;

// A header field folded at kLineLength: the tokens follow one another with
// one space, or with a line break and a space where the line would grow
// too long. A token is never split.
QByteArray foldedHeader(const QByteArray &name, const QList<QByteArray> &tokens)
{
    // Returns the field terminated by CRLF. Each token adds one space, which also becomes the
    // leading space of a continuation line, since lineLength restarts at 0 after a break.
    QByteArray field = name + ':';
    qsizetype lineLength = field.size();
    for (const QByteArray &token : tokens) {
        // A break happens only if something already follows "Name:". So a first token that is too
        // long stays on the name line: "Subject:" (8) plus a 75-character word gives 84
        // characters, yet there is no break.
        if (lineLength + 1 + token.size() > kLineLength && lineLength > name.size() + 1) {
            field += "\r\n";
            lineLength = 0;
        }
        field += ' ' + token;
        lineLength += 1 + token.size();
    }
    return field + "\r\n";
}

// The text as UTF-8 "B" encoded words of at most kEncodedWordLength
// characters, the first no longer than firstLength; a character is never
// split between two words.
QList<QByteArray> encodedWords(const QString &text, qsizetype firstLength)
{
    // The prefix and suffix cost 12 characters in every word.
    static const QByteArray open = "=?UTF-8?B?", close = "?=";
    QList<QByteArray> words;
    QByteArray pending;
    qsizetype room = std::min<qsizetype>(firstLength, kEncodedWordLength);
    // Base64 room left after those 12 characters, rounded down to whole 4-character groups, times
    // 3 bytes, and never less than 3. Room 75 gives (63/4)=15 groups, so 45 bytes and a
    // 72-character word. The first Subject word gets room 69, so 14 groups and 42 bytes.
    const auto bytesFitting = [&] { return std::max<qsizetype>((room - open.size() - close.size()) / 4, 1) * 3; };
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one unit, so a character outside the BMP becomes a single
        // 4-byte UTF-8 sequence that the next check keeps whole.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length;
        // A new word starts only when pending already holds something. A single character larger
        // than the room (4 bytes against a minimum of 3) therefore still gets a word of its own.
        if (!pending.isEmpty() && pending.size() + character.size() > bytesFitting()) {
            words.append(open + pending.toBase64() + close);
            pending.clear();
            room = kEncodedWordLength;
        }
        pending += character;
    }
    // Empty text still yields one empty encoded word, so the header always has a token.
    if (!pending.isEmpty() || words.isEmpty())
        words.append(open + pending.toBase64() + close);
    return words;
}

// Plain ASCII that needs no encoding and no quoting in a phrase or an
// unstructured header: printable, no "=?" that a reader would take for an
// encoded word, no word too long to fold.
bool isPlainText(const QString &text)
{
    // Anything looking like an encoded word must itself be encoded, or a reader would decode the
    // user's literal text.
    if (text.contains(QStringLiteral("=?")))
        return false;
    for (const QString &word : text.split(u' '))
        if (word.size() > kEncodedWordLength)
            return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// An unstructured header (the subject) exactly as typed: plain ASCII as it
// stands, anything else as encoded words.
QByteArray textHeader(const QByteArray &name, const QString &text)
{
    // Splitting at single spaces keeps the empty pieces left by doubled spaces. Rejoining with one
    // space per token therefore restores the original spacing: "a  b" gives "a", "", "b" and then
    // "a  b" again.
    if (isPlainText(text)) {
        QList<QByteArray> words = text.toLatin1().split(' ');
        return foldedHeader(name, words);
    }
    // The first word leaves room on the opening line for the name, the colon and the space.
    return foldedHeader(name, encodedWords(text, kLineLength - name.size() - 2));
}

// An address header: each display name as atoms, a quoted string or
// encoded words, before its address in angle brackets.
QByteArray addressHeader(const QByteArray &name, const QList<MailAddress> &addresses)
{
    // A plain display name containing any of these characters must be a quoted string. For
    // example, Li, Si becomes "Li, Si".
    static const QString atomSpecials = QStringLiteral("()<>[]:;@\\,.\"");
    QList<QByteArray> tokens;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString display = oneLine(addresses[i].name).trimmed();
        if (isPlainText(display)) {
            const bool atoms = std::none_of(display.begin(), display.end(), [](QChar c) { return atomSpecials.contains(c); });
            if (atoms) {
                // As atoms the name is split at spaces and empty pieces are dropped, so runs of
                // spaces collapse to one.
                for (const QByteArray &word : display.toLatin1().split(' '))
                    if (!word.isEmpty())
                        tokens.append(word);
            } else {
                QByteArray quoted = display.toLatin1();
                // Backslashes are escaped before quotes, so the backslashes added for quotes are
                // not doubled again.
                quoted.replace('\\', "\\\\").replace('"', "\\\"");
                tokens.append('"' + quoted + '"');
            }
        } else {
            // Only an encoded name that opens the header gets the shorter first length; later
            // names may start mid-line and are bounded only by kEncodedWordLength.
            tokens.append(encodedWords(display, tokens.isEmpty() ? kLineLength - name.size() - 2 : kEncodedWordLength));
        }
        const QByteArray address = addresses[i].address.toLatin1();
        // Without a display name the address is written bare. The list comma is glued to the last
        // token, so a folded line never starts with a comma.
        QByteArray last = display.isEmpty() ? address : '<' + address + '>';
        if (i + 1 < addresses.size())
            last += ',';
        tokens.append(last);
    }
    return foldedHeader(name, tokens);
}

// A parameter value in the RFC 2231 form, percent-encoded UTF-8: whole
// when it fits on a line, otherwise in numbered sections that each end
// between two characters.
QByteArray extendedParameter(const QByteArray &name, const QString &value)
{
    QList<QByteArray> characters;
    for (qsizetype i = 0; i < value.size();) {
        const qsizetype length = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        // Each character is percent-encoded on its own, so a section boundary can fall only
        // between whole characters, never inside a %XX run. For example, "报告.pdf" becomes six %XX
        // triples followed by ".pdf".
        characters.append(value.mid(i, length).toUtf8().toPercentEncoding());
        i += length;
    }
    const QByteArray whole = name + "*=UTF-8''" + characters.join();
    // The whole form is kept only if it fits on a line together with its leading space and
    // trailing semicolon.
    if (whole.size() + 1 <= kLineLength - 1)
        return whole;
    QList<QByteArray> sections;
    QByteArray section;
    const auto flush = [&] {
        // Only section 0 carries the UTF-8'' charset prefix, giving name*0*=UTF-8''… and then
        // name*1*=…, name*2*=….
        const QByteArray head = name + '*' + QByteArray::number(sections.size()) + "*=" + (sections.isEmpty() ? "UTF-8''" : "");
        sections.append(head + section);
        section.clear();
    };
    for (const QByteArray &character : characters) {
        // The 16 characters allow for the star, the section number, "*=", the charset prefix and
        // the line's punctuation, keeping each section's line under kLineLength.
        if (!section.isEmpty() && name.size() + 16 + section.size() + character.size() > kLineLength - 2)
            flush();
        section += character;
    }
    flush();
    // Each section goes on its own folded line; the caller adds the semicolon or line end after
    // the last one.
    return sections.join(";\r\n ");
}

// A parameter as quoted encoded words, the form many mail readers still
// look for beside the RFC 2231 one.
QByteArray encodedParameter(const QByteArray &name, const QString &value)
{
    // Written as-is in quotes only when no escaping is needed; otherwise the value becomes encoded
    // words inside the quotes, folded between words.
    if (isPlainText(value) && !value.contains(u'"') && !value.contains(u'\\'))
        return name + "=\"" + value.toLatin1() + '"';
    return name + "=\"" + encodedWords(value, kEncodedWordLength).join("\r\n ") + '"';
}

// The character set of a text file, as the program reads a user's text
// (decodeUserText): ASCII, UTF-8 (with or without a byte-order mark),
// UTF-16 with its byte-order mark, otherwise GB18030.
QByteArray textFileCharset(const QByteArray &bytes)
{
    // An empty file passes all_of as well and is labelled us-ascii.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return "us-ascii";
    // Only a byte-order mark identifies UTF-16; UTF-16 without one falls through to the UTF-8 test
    // and usually ends up as gb18030.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return "utf-16";
    // A UTF-8 byte-order mark decodes without error, so such files are reported as utf-8 too.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);  // decoding sets hasError()
    return utf8.hasError() ? "gb18030" : "utf-8";
}

// Builds a complete MIME part from headers and body. The content type comes from the file name
// together with its bytes, and anything that is not exactly "type/subtype" falls back to
// application/octet-stream.
QByteArray attachmentPart(const QString &path, const QByteArray &bytes)
{
    static const QMimeDatabase types;
    const QString fileName = QFileInfo(path).fileName();
    const QString type = types.mimeTypeForFileNameAndData(fileName, bytes).name();
    QByteArray mediaType = type.count(u'/') == 1 ? type.toLatin1() : QByteArrayLiteral("application/octet-stream");
    if (mediaType.startsWith("text/"))
        mediaType += "; charset=" + textFileCharset(bytes);
    QByteArray part = "Content-Type: " + mediaType + ";\r\n " + encodedParameter("name", fileName) + "\r\n"
                      + "Content-Disposition: attachment;\r\n " + extendedParameter("filename", fileName) + ";\r\n "
                      + encodedParameter("filename", fileName) + "\r\n"
                      + "Content-Transfer-Encoding: base64\r\n\r\n";
    // 76 characters a line.
    const QByteArray encoded = bytes.toBase64();
    // Reserves room for a CRLF after every 76-character line plus the last one, so the loop below
    // appends without reallocating.
    part.reserve(part.size() + encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        part.append(encoded.constData() + at, std::min<qsizetype>(76, encoded.size() - at)).append("\r\n");
    return part;
}

// Serialises a GMime object (its own headers and body) with CRLF line ends into a memory stream.
// The bytes are copied out before the stream, which owns the GByteArray, is unreffed.
QByteArray partBytes(GMimeObject *object)
{
    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options, stream.get());
    g_mime_format_options_free(options);
    const GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return QByteArray(reinterpret_cast<const char *>(array->data), static_cast<qsizetype>(array->len));
}

}  // namespace

bool parseAddressList(const QString &text, QList<MailAddress> &addresses, QString &bad)
{
    QStringList pendingName;  // words waiting for the "<address>" they name
    const auto nameLeftOver = [&] {
        if (pendingName.isEmpty())
            return false;
        bad = pendingName.join(u' ');
        return true;
    };
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (isSeparator(c)) {
            if (nameLeftOver())
                return false;
            ++i;
        } else if (c == u'<') {
            const qsizetype close = text.indexOf(u'>', i);
            if (close < 0) {
                bad = text.mid(i).trimmed();
                return false;
            }
            const QString address = text.mid(i + 1, close - i - 1).trimmed();
            if (!isValidAddress(address)) {
                bad = text.mid(i, close - i + 1);
                return false;
            }
            addresses.append({pendingName.join(u' '), address});
            pendingName.clear();
            i = close + 1;
        } else if (c == u'"') {
            // No escapes are honoured inside a quoted name: the next quote character always closes
            // it.
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                bad = text.mid(i).trimmed();
                return false;
            }
            pendingName.append(text.mid(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < length && !text[i].isSpace() && !isSeparator(text[i]) && text[i] != u'<' && text[i] != u'"')
                ++i;
            const QString word = text.mid(start, i - start);
            // An '@' marks a bare address; every other word becomes part of a display name.
            if (!word.contains(u'@')) {
                pendingName.append(word);
                continue;
            }
            if (nameLeftOver())
                return false;
            if (!isValidAddress(word)) {
                bad = word;
                return false;
            }
            addresses.append({QString(), word});
        }
    }
    return !nameLeftOver();
}

namespace {

// In-Reply-To and References, each identifier in angle brackets, folded
// between identifiers.
QByteArray threadHeaders(const MessageThread &thread)
{
    // Identifiers containing spaces, control characters, non-ASCII or angle brackets are dropped
    // rather than escaped, since they could not be written between brackets.
    const auto usable = [](const QString &id) {
        if (id.isEmpty())
            return false;
        for (const QChar c : id)
            if (c.unicode() < 0x21 || c.unicode() > 0x7e || c == u'<' || c == u'>')
                return false;
        return true;
    };
    QByteArray headers;
    if (usable(thread.inReplyTo))
        headers += "In-Reply-To: <" + thread.inReplyTo.toLatin1() + ">\r\n";
    QByteArray line = "References:";
    bool any = false;
    for (const QString &id : thread.references) {
        if (!usable(id))
            continue;
        const QByteArray item = '<' + id.toLatin1() + '>';
        // The first identifier always stays on the "References:" line. After a break the line is
        // cleared, and the ' ' prepended to the next item becomes the continuation's leading
        // space.
        if (any && line.size() + 1 + item.size() > 78) {
            headers += line + "\r\n";
            line.clear();
        }
        line += ' ' + item;
        any = true;
    }
    if (any)
        headers += line + "\r\n";
    return headers;
}

}  // namespace

BuiltMessage buildMessage(const OutgoingMessage &message)
{
    BuiltMessage built;
    QList<MailAddress> to, cc, bcc, from;
    // The entries refer to the local lists, so parseAddressList fills to, cc, bcc and from in
    // place. The label names the box in the error text, and the array order decides which box's
    // error is reported first.
    const struct {
        const QString &text;
        QList<MailAddress> &addresses;
        QString box;
    } boxes[] = {
        {message.to, to, QStringLiteral("收信人邮件地址")},
        {message.cc, cc, QStringLiteral("抄送邮件地址")},
        {message.bcc, bcc, QStringLiteral("暗送邮件地址")},
        {message.from, from, QStringLiteral("发信人邮件地址")},
    };
    for (const auto &box : boxes) {
        QString bad;
        if (!parseAddressList(box.text, box.addresses, bad)) {
            built.error = QStringLiteral("%1中的“%2”不是有效的邮件地址，邮件没有发送").arg(box.box, bad);
            return built;
        }
    }
    if (from.size() != 1) {
        built.error = from.isEmpty() ? QStringLiteral("请填写发信人邮件地址，邮件没有发送")
                                     : QStringLiteral("发信人邮件地址只能有一个，邮件没有发送");
        return built;
    }
    for (const QList<MailAddress> *list : {&to, &cc, &bcc}) {
        for (const MailAddress &mailbox : *list) {
            if (!built.recipients.contains(mailbox.address, Qt::CaseInsensitive))
                built.recipients.append(mailbox.address);
        }
    }
    if (built.recipients.isEmpty()) {
        built.error = QStringLiteral("请填写收信人邮件地址，邮件没有发送");
        return built;
    }
    // The envelope sender is the bare address; the display name appears only in the From header.
    built.sender = from.first().address;

    QList<QByteArray> files;
    for (const QString &path : message.attachments) {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // Catches both a file that would not open and one whose readAll failed after opening.
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            built.error = QStringLiteral("读不出附件“%1”，邮件没有发送").arg(path);
            // A failed BuiltMessage carries no envelope, matching the earlier error returns.
            built.recipients.clear();
            return built;
        }
        files.append(bytes);
    }

    // Everything from here on uses GMime.
    startMailLibraries();
    QByteArray bytes;
    // An invalid date falls back to the current local time.
    GDateTime *date = gDateTime(message.date.isValid() ? message.date : QDateTime::currentDateTime());
    char *dateText = g_mime_utils_header_format_date(date);
    g_date_time_unref(date);
    bytes += "Date: " + QByteArray(dateText) + "\r\n";
    g_free(dateText);
    // The Message-Id's domain is the part of the sender after its last '@'.
    const QByteArray domain = built.sender.mid(built.sender.lastIndexOf(u'@') + 1).toUtf8();
    char *messageId = g_mime_utils_generate_message_id(domain.constData());
    bytes += "Message-Id: <" + QByteArray(messageId) + ">\r\n";
    g_free(messageId);
    bytes += addressHeader("From", from);
    if (!to.isEmpty())
        bytes += addressHeader("To", to);
    if (!cc.isEmpty())
        bytes += addressHeader("Cc", cc);
    // Bcc never becomes a header; those addresses travel only in recipients.
    bytes += textHeader("Subject", oneLine(message.subject));
    bytes += threadHeaders(message.thread);
    bytes += "MIME-Version: 1.0\r\n";

    GObjectPtr<GMimeObject> text(textPart(message.body));
    if (files.isEmpty()) {
        bytes += partBytes(text.get());
    } else {
        // A UUID gives 32 hex digits. "=-" cannot occur in base64 output, and in quoted-printable
        // '=' is only followed by hex digits or a line break, so the boundary cannot appear inside
        // either encoded body.
        const QByteArray boundary = "=-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        bytes += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        bytes += "--" + boundary + "\r\n" + partBytes(text.get());
        for (qsizetype i = 0; i < files.size(); ++i)
            bytes += "\r\n--" + boundary + "\r\n" + attachmentPart(message.attachments[i], files[i]);
        bytes += "\r\n--" + boundary + "--\r\n";
    }
    built.bytes = bytes;
    return built;
}

}  // namespace qm
