#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qm::test {

// A message as the SMTP sink received it.
struct SpooledMessage {
    QString listener;  // "starttls", "smtps", "stranger" or "plain"
    QString mailFrom;
    QStringList recipients;
    QByteArray bytes;
};

// The SMTP sink that the tests' CTest fixture started; its folder is named
// by the environment variable QM_SMTP_SINK_DIR.
class SmtpSink {
public:
    // Reads the sink's ready file. False, with the reason (the sink's own
    // log where there is one), when the sink is not running.
    bool connect(QString &reason);
    int port(const QString &listener) const { return ports_.value(listener); }
    QString password() const { return password_; }
    // The messages received so far whose envelope sender is `sender`, in
    // the order of arrival.
    QList<SpooledMessage> messagesFrom(const QString &sender) const;

private:
    QString folder_;
    QHash<QString, int> ports_;
    QString password_;
};

// A received message read back with a MIME parser.
struct ParsedMessage {
    bool valid = false;
    QByteArray headers;  // the raw header block
    QString subject;     // decoded
    QString from;        // decoded address lists, as "名字 <a@b.cn>, c@d.cn"
    QString to;
    QString cc;
    QString contentType;  // of the top part
    QString body;         // the text part, decoded
    QString bodyCharset;
    QString bodyEncoding;
    QList<QPair<QString, QByteArray>> attachments;  // decoded name and bytes
    QStringList attachmentTypes;
    QStringList attachmentEncodings;
};
ParsedMessage parseMessage(const QByteArray &bytes);

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int closedPort();

}  // namespace qm::test
