#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>

namespace qm {

// A server as connect found it.
struct SmtpServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    int timeoutMs = 0;
    bool implicitTls = false;
    bool startTls = true;      // false: the server offers no STARTTLS
};

// The SMTP client of the send window: it holds the list of files to attach
// for the whole run, checks the server and the login, and sends one message
// at a time. Port 465 speaks TLS from the start; any other port switches to
// TLS with STARTTLS whenever the server offers it and never goes on in plain
// text after a failed STARTTLS. Certificates are checked by the certificate
// policy. A password is sent over a plain connection only to a loopback
// server. connect, send and disconnect block; they may run on a worker
// thread while the other operations are used from the user's thread.
class SmtpClient {
public:
    SmtpClient() = default;
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // Reaches the server, sets up the encryption and logs in (no login for
    // an empty user name); timeoutMs bounds the connection and every wait
    // for the server. True when the server accepted; the settings are kept
    // for send. False with the reason in lastError().
    bool connect(const QString &server, int port, const QString &user, const QString &password, int timeoutMs);
    QString lastError() const { return lastError_; }

    // The port on which servers speak TLS from the start; 465 unless set.
    void setImplicitTlsPort(int port) { implicitTlsPort_ = port; }

    // Adds a readable file to the list; false (list unchanged) otherwise.
    bool addAttachment(const QString &path);
    void clearAttachments();
    QStringList attachments() const;

    // Builds the message (see buildMessage) with every file of the list and
    // hands it to the server connected to, each recipient of the three
    // address boxes in the envelope. Empty when the server took it,
    // otherwise the reason, with the server's own answer where it gave one.
    // `date` is the date the message carries, now when invalid.
    QString send(const QString &subject, const QString &body, const QString &to, const QString &cc,
                 const QString &bcc, const QString &from, const QDateTime &date = QDateTime());

    // Forgets the connection; a cancel still pending is dropped.
    void disconnect();
    // Makes a running or the next connect or send stop at once with a
    // reason (from any thread); disconnect clears it.
    void cancel() { cancelled_ = true; }

private:
    mutable QMutex attachmentsLock_;
    QStringList attachments_;
    int implicitTlsPort_ = 465;
    SmtpServer server_;
    bool connected_ = false;
    QString lastError_;
    std::atomic<bool> cancelled_ = false;
};

}  // namespace qm
