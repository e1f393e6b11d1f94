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
    QString listener;  // "starttls", "smtps", "stranger", "plain", "denied" or "login"
    QString mailFrom;
    QStringList recipients;
    QByteArray bytes;
};

// A connection to the SMTP sink as it ended.
struct SmtpSession {
    QString listener;
    QStringList logins;  // the user names tried
    bool quit = false;   // the client ended it with QUIT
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
    // The ended connections in which `login` was tried, in order.
    QList<SmtpSession> sessionsOf(const QString &login) const;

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
    QStringList attachmentCharsets;  // empty where a part names none
    QStringList attachmentEncodings;
};
ParsedMessage parseMessage(const QByteArray &bytes);

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int closedPort();

}  // namespace qm::test
