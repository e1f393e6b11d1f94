#pragma once

#include "platform/mail/mail_connection.h"
#include "platform/mail/outgoing_message.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace qm {

// A server as connect found it.
struct SmtpServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    int timeoutMs = 0;
    bool implicitTls = false;
};

// The SMTP client of the send window: it holds the list of files to attach
// for the whole run, and sends one message per connection. Port 465 speaks
// TLS from the start; any other port switches to TLS with STARTTLS whenever
// the server offers it and never goes on in plain text after a failed
// STARTTLS. Certificates are checked by the certificate policy. A password
// never crosses a plain connection: a server without TLS is used only with
// an empty user name (no login). Every session the server greeted ends
// with QUIT, a refused login and a refused STARTTLS included (unless it was
// cancelled or the connection is lost). connect, send and disconnect block; they
// may run on a worker thread while the other operations are used from the
// user's thread.
class SmtpClient {
public:
    SmtpClient() = default;
    ~SmtpClient();  // disconnects
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // Reaches the server, sets up the encryption and logs in (no login for
    // an empty user name), and keeps that connection for send; timeoutMs
    // bounds the connection and every wait for the server. False with the
    // reason in lastError(). An earlier connection is closed first.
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
    // address boxes in the envelope, then ends the connection with QUIT.
    // Empty when the server took it, otherwise the reason, with the
    // server's own answer where it gave one. When the server refuses any
    // recipient nothing is sent, to nobody: the reason names each refused
    // address with the server's answer, and those it would have taken.
    // `date` is the date the message carries, now when invalid; `thread`
    // names the message a reply answers.
    QString send(const QString &subject, const QString &body, const QString &to, const QString &cc,
                 const QString &bcc, const QString &from, const QDateTime &date = QDateTime(),
                 const MessageThread &thread = {});

    // Called on the sending thread while the message goes out, with the
    // bytes sent so far and the total.
    using Progress = std::function<void(qint64 sent, qint64 total)>;
    void setProgressCallback(Progress progress) { progress_ = std::move(progress); }

    // Ends the connection (with QUIT when it is still in step); a cancel
    // still pending is dropped.
    void disconnect();
    // Makes a running or the next connect or send stop soon with a reason
    // (from any thread); disconnect clears it.
    void cancel() { cancelled_ = true; }

private:
    // One reply: its code and its lines as the server sent them.
    struct Reply {
        int code = 0;
        QString text;
    };
    bool command(const QByteArray &line, Reply *reply);
    // Logs in with the first of PLAIN and LOGIN the server offers; empty
    // when it took the user, else the reason.
    QString logIn(const QStringList &mechanisms);
    bool readReply(Reply *reply);
    // Closes the connection, after QUIT when withQuit.
    void close(bool withQuit);
    // The reason of a failed exchange, for the user.
    QString lostReason(MailConnection::Outcome outcome) const;
    QString deliver(const QByteArray &sender, const QStringList &recipients, const QByteArray &bytes);

    mutable QMutex attachmentsLock_;
    QStringList attachments_;
    int implicitTlsPort_ = 465;
    SmtpServer server_;
    CURL *handle_ = nullptr;  // while connected
    MailConnection connection_;
    MailConnection::Outcome lastOutcome_ = MailConnection::Outcome::Done;
    QByteArray input_;
    QString lastError_;
    Progress progress_;
    std::atomic<bool> cancelled_ = false;
};

}  // namespace qm
