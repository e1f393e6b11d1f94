#include "platform/mail/outgoing_message.h"

#include "platform/mail/mail_libraries.h"

#include <gmime/gmime.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <memory>

namespace qm {

namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'，' || c == u'；';
}

bool isAtomCharacter(QChar c)
{
    static const QString specials = QStringLiteral("!#$%&'*+/=?^_`{|}~-");
    return c.unicode() < 128 && (c.isLetterOrNumber() || specials.contains(c));
}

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

template <typename T>
struct GObjectUnref {
    void operator()(T *object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

void addMailboxes(GMimeMessage *message, GMimeAddressType type, const QList<MailAddress> &addresses)
{
    for (const MailAddress &mailbox : addresses) {
        const QByteArray name = oneLine(mailbox.name).toUtf8();
        g_mime_message_add_mailbox(message, type, name.isEmpty() ? nullptr : name.constData(),
                                   mailbox.address.toUtf8().constData());
    }
}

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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_text(part, text.toUtf8().constData());
    g_mime_text_part_set_charset(part, "utf-8");
    GMimeContentEncoding encoding =
        g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64) {
        // Line ends inside base64 are not converted on output.
        g_mime_text_part_set_text(part, text.replace(u'\n', QStringLiteral("\r\n")).toUtf8().constData());
        g_mime_text_part_set_charset(part, "utf-8");
    } else {
        encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    }
    g_mime_part_set_content_encoding(GMIME_PART(part), encoding);
    return GMIME_OBJECT(part);
}

GMimeObject *attachmentPart(const QString &path, const QByteArray &bytes)
{
    static const QMimeDatabase types;
    const QString fileName = QFileInfo(path).fileName();
    const QStringList type = types.mimeTypeForFileNameAndData(fileName, bytes).name().split(u'/');
    const bool known = type.size() == 2;
    GMimePart *part = g_mime_part_new_with_type(known ? type[0].toLatin1().constData() : "application",
                                                known ? type[1].toLatin1().constData() : "octet-stream");
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, fileName.toUtf8().constData());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    GObjectPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    return GMIME_OBJECT(part);
}

QByteArray messageBytes(GMimeMessage *message)
{
    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream.get());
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

BuiltMessage buildMessage(const OutgoingMessage &message)
{
    BuiltMessage built;
    QList<MailAddress> to, cc, bcc, from;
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
    built.sender = from.first().address;

    QList<QByteArray> files;
    for (const QString &path : message.attachments) {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            built.error = QStringLiteral("读不出附件“%1”，邮件没有发送").arg(path);
            built.recipients.clear();
            return built;
        }
        files.append(bytes);
    }

    startMailLibraries();
    GObjectPtr<GMimeMessage> mime(g_mime_message_new(TRUE));
    g_mime_object_set_header(GMIME_OBJECT(mime.get()), "MIME-Version", "1.0", nullptr);
    addMailboxes(mime.get(), GMIME_ADDRESS_TYPE_FROM, from);
    addMailboxes(mime.get(), GMIME_ADDRESS_TYPE_TO, to);
    addMailboxes(mime.get(), GMIME_ADDRESS_TYPE_CC, cc);
    g_mime_message_set_subject(mime.get(), oneLine(message.subject).toUtf8().constData(), "utf-8");
    GDateTime *date = gDateTime(message.date.isValid() ? message.date : QDateTime::currentDateTime());
    g_mime_message_set_date(mime.get(), date);
    g_date_time_unref(date);
    const QByteArray domain = built.sender.mid(built.sender.lastIndexOf(u'@') + 1).toUtf8();
    char *messageId = g_mime_utils_generate_message_id(domain.constData());
    g_mime_message_set_message_id(mime.get(), messageId);
    g_free(messageId);

    GObjectPtr<GMimeObject> text(textPart(message.body));
    if (files.isEmpty()) {
        g_mime_message_set_mime_part(mime.get(), text.get());
    } else {
        GObjectPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), text.get());
        for (qsizetype i = 0; i < files.size(); ++i) {
            GObjectPtr<GMimeObject> part(attachmentPart(message.attachments[i], files[i]));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(mime.get(), GMIME_OBJECT(mixed.get()));
    }
    built.bytes = messageBytes(mime.get());
    return built;
}

}  // namespace qm
