/*
 * Reads the results of an SMTP sink running outside this process, through the files it keeps in
 * the folder named by QM_SMTP_SINK_DIR: a ready file with ports and password, a spool of envelope
 * JSON files each paired with an .eml file, and a sessions log of one JSON object per line.
 * connect must succeed before the other SmtpSink methods, since it sets the folder they read.
 * parseMessage reads raw message bytes with GMime, and closedPort finds a loopback port with no
 * listener.
 */
#include "support/smtp_sink.h"

#include "support/file_contents.h"

#include <gmime/gmime.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::test {

namespace {

QString addressText(GMimeMessage *message, GMimeAddressType type)
{
    InternetAddressList *list = g_mime_message_get_addresses(message, type);
    // Rendered with no formatting options and without header encoding, so non-ASCII names come
    // back decoded; the returned string is freed below.
    char *text = internet_address_list_to_string(list, nullptr, FALSE);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QByteArray decodedContent(GMimePart *part)
{
    GMimeStream *stream = g_mime_stream_mem_new();
    // Writing the content's data wrapper to a stream undoes the transfer encoding, so base64 or
    // quoted-printable parts come back as their raw bytes.
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), stream);
    const GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    // Copied out before the memory stream, which owns the array, is released.
    const QByteArray bytes(reinterpret_cast<const char *>(array->data), static_cast<qsizetype>(array->len));
    g_object_unref(stream);
    return bytes;
}

void readPart(GMimeObject *object, ParsedMessage &parsed)
{
    // Multiparts are walked depth-first in part order; with several text parts the last one read
    // becomes the body, while attachments accumulate.
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            readPart(g_mime_multipart_get_part(multipart, i), parsed);
        return;
    }
    // Any other object, such as an embedded message part, is skipped.
    if (!GMIME_IS_PART(object))
        return;
    GMimePart *part = GMIME_PART(object);
    const QString encoding = QString::fromLatin1(g_mime_content_encoding_to_string(g_mime_part_get_content_encoding(part)));
    char *type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    const QString mimeType = QString::fromLatin1(type);
    g_free(type);
    // The four attachment lists are appended together, so index i of each describes the same
    // attachment.
    if (g_mime_part_is_attachment(part)) {
        parsed.attachments.append({QString::fromUtf8(g_mime_part_get_filename(part)), decodedContent(part)});
        parsed.attachmentTypes.append(mimeType);
        // A missing charset parameter yields a null string, which is how an entry ends up empty.
        parsed.attachmentCharsets.append(QString::fromLatin1(
            g_mime_content_type_get_parameter(g_mime_object_get_content_type(object), "charset")));
        parsed.attachmentEncodings.append(encoding);
    } else {
        parsed.body = QString::fromUtf8(decodedContent(part));
        parsed.bodyCharset = QString::fromLatin1(
            g_mime_content_type_get_parameter(g_mime_object_get_content_type(object), "charset"));
        parsed.bodyEncoding = encoding;
    }
}

}  // namespace

bool SmtpSink::connect(QString &reason)
{
    folder_ = qEnvironmentVariable("QM_SMTP_SINK_DIR");
    if (folder_.isEmpty()) {
        reason = QStringLiteral("QM_SMTP_SINK_DIR is not set: run the test through ctest (fixture smtp_sink)");
        return false;
    }
    // A missing ready file reads as "<missing>", which is not JSON, so ports comes out empty and
    // the sink counts as not running.
    const QJsonObject ready = QJsonDocument::fromJson(readFile(folder_ + QStringLiteral("/ready.json"))).object();
    const QJsonObject ports = ready.value(QStringLiteral("ports")).toObject();
    if (ports.isEmpty()) {
        reason = QStringLiteral("the SMTP sink in %1 is not running; its log: %2")
                     .arg(folder_, QString::fromUtf8(readFile(folder_ + QStringLiteral("/sink.log"))));
        return false;
    }
    for (auto port = ports.begin(); port != ports.end(); ++port)
        ports_.insert(port.key(), port.value().toInt());
    password_ = ready.value(QStringLiteral("password")).toString();
    return true;
}

QList<SpooledMessage> SmtpSink::messagesFrom(const QString &sender) const
{
    QList<SpooledMessage> found;
    const QDir spool(folder_ + QStringLiteral("/spool"));
    for (const QString &name : spool.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QJsonObject envelope = QJsonDocument::fromJson(readFile(spool.filePath(name))).object();
        if (envelope.value(QStringLiteral("mail_from")).toString() != sender)
            continue;
        SpooledMessage message;
        message.listener = envelope.value(QStringLiteral("listener")).toString();
        message.mailFrom = sender;
        for (const QJsonValue &recipient : envelope.value(QStringLiteral("rcpt_tos")).toArray())
            message.recipients.append(recipient.toString());
        // Each envelope name.json is paired with name.eml; chopped(5) drops the ".json".
        message.bytes = readFile(spool.filePath(name.chopped(5) + QStringLiteral(".eml")));
        found.append(message);
    }
    return found;
}

QList<SmtpSession> SmtpSink::sessionsOf(const QString &login) const
{
    QList<SmtpSession> found;
    // The trailing newline gives an empty last line; it parses to an empty object with no logins
    // and is skipped by the contains check.
    for (const QByteArray &line : readFile(folder_ + QStringLiteral("/sessions.jsonl")).split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        SmtpSession session;
        for (const QJsonValue &tried : record.value(QStringLiteral("logins")).toArray())
            session.logins.append(tried.toString());
        if (!session.logins.contains(login))
            continue;
        session.listener = record.value(QStringLiteral("listener")).toString();
        session.quit = record.value(QStringLiteral("quit")).toBool();
        found.append(session);
    }
    return found;
}

ParsedMessage parseMessage(const QByteArray &bytes)
{
    static std::once_flag once;
    // GMime is initialised once per process, on the first parse, even when several threads parse
    // at once.
    std::call_once(once, [] { g_mime_init(); });
    ParsedMessage parsed;
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    // Keeps the header block up to and including its last line end; e.g. "A: 1\r\nB:
    // 2\r\n\r\nbody" gives "A: 1\r\nB: 2\r\n", and bytes with no blank line give empty headers.
    parsed.headers = bytes.left(headerEnd < 0 ? 0 : headerEnd + 2);
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
        parsed.valid = true;
        parsed.subject = QString::fromUtf8(g_mime_message_get_subject(message));
        parsed.from = addressText(message, GMIME_ADDRESS_TYPE_FROM);
        parsed.to = addressText(message, GMIME_ADDRESS_TYPE_TO);
        parsed.cc = addressText(message, GMIME_ADDRESS_TYPE_CC);
        GMimeObject *top = g_mime_message_get_mime_part(message);
        char *type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(top));
        parsed.contentType = QString::fromLatin1(type);
        g_free(type);
        readPart(top, parsed);
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return parsed;
}

int closedPort()
{
    // Binding port 0 lets the system choose a free port; closing the socket without listening
    // releases it, so connecting there is refused unless something else takes the port in the
    // meantime.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

}  // namespace qm::test
