#pragma once

#include "platform/mail/mail_connection.h"
#include "platform/mail/pop3_message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace qm {

// The port on which the program speaks TLS from the start (POP3S).
inline constexpr int kImplicitTlsPort = 995;

// A POP3 mailbox over one connection, either in TLS from the start or
// upgraded with STLS (also when the server refuses CAPA, so that it never
// says whether it offers STLS); a server that offers neither is refused
// before any login, so that the password never crosses an unencrypted
// connection. Certificates are checked (certificate_policy.h). curl
// connects, upgrades and logs in; the commands
// after that are spoken on that one connection, and a lost connection fails
// the command, so that pending deletions are never dropped unnoticed.
// Failures leave a readable text (in Chinese where the cause is known) in
// lastError().
//
// One thread at a time; requestStop() alone may be called from any thread.
class Pop3Client {
public:
    Pop3Client();
    ~Pop3Client();  // disconnects
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // Connects and logs in; timeoutMs bounds the connection and every wait
    // for the server. An earlier connection is closed first.
    bool connect(const QString &server, int port, const QString &user, const QString &password, int timeoutMs,
                 bool implicitTls);
    // STAT: the number of messages and their total size.
    bool status(int *count, qint64 *totalSize);
    // LIST: the size of every message in server order.
    bool sizes(QList<qint64> *sizes);
    // The server's unique identifier of a message (from one UIDL listing per
    // connection, asked for once even when refused); empty on failure.
    QString uniqueId(int message);
    // RETR: the message as the server sent it, for parsePop3Message(). The
    // progress callback sees the bytes as they arrive; null when the
    // transfer fails or is stopped. With lastMessage, the RETRs of a few of
    // the messages after this one, up to lastMessage, go out before it is
    // read (when the server accepts commands in a row), so that they follow
    // without a pause; the next commands must then be their retrieve()s,
    // in order.
    std::unique_ptr<RawMessage> retrieve(int message, qint64 expectedSize = 0, int lastMessage = 0);
    // DELE: marks a message for deletion, carried out when the connection
    // closes normally.
    bool deleteMessage(int message);
    // Closes the connection with QUIT, so that the server carries out the
    // deletions; after a failure or with a RETR still unread, closes it
    // without, and the server keeps every message. Does nothing when not
    // connected.
    void disconnect();
    QString lastError() const { return lastError_; }

    // Called on the retrieving thread with the message number and the bytes
    // of it received so far; returning false stops the transfer.
    using Progress = std::function<bool(int message, qint64 received)>;
    void setProgressCallback(Progress progress) { progress_ = std::move(progress); }
    // Makes the running and every later command, connecting included, fail
    // soon, until clearStop().
    void requestStop() { stopRequested_ = true; }
    void clearStop() { stopRequested_ = false; }

private:
    bool open();
    // Upgrades with STLS a server that refused CAPA (which curl would not),
    // then logs in.
    bool openWithoutCapabilities(const QByteArray &address, const QString &server, int port, const QByteArray &user,
                                 const QByteArray &password);
    void setWaitingOptions(CURL *handle);
    bool fail(const QString &text);
    QString describe(int code) const;
    // The failure of a command: the connection is then closed without QUIT.
    bool failCommand(const QString &text);
    // True (the connection dropped, the cause in lastError()) unless Done.
    bool failed(MailConnection::Outcome outcome);
    bool send(const QByteArray &command);
    // Reads the status line of the oldest unanswered command; false on
    // "-ERR" (its text in lastError()) or a lost connection.
    bool readStatus();
    // Reads a multi-line reply's body up to its closing "." line, undoing
    // the dot-stuffing, into sink.
    template <typename Sink> bool readBody(Sink &sink, int message);
    bool command(const QByteArray &command);
    bool receiveMore();
    static int checkStop(void *self, long long, long long, long long, long long);
    static int watchServer(CURL *, int type, char *data, size_t size, void *self);

    CURL *handle_ = nullptr;
    MailConnection connection_;
    int timeoutMs_ = 0;
    QString server_;
    QString lastError_;
    int lastCode_ = 0;            // curl's result of connecting
    QByteArray serverReply_;      // the last status line the server sent
    bool offersStls_ = false;     // seen in the server's capability list
    bool offersPipelining_ = false;
    bool capaSent_ = false;       // while connecting: CAPA went out,
    bool capaAnswered_ = false;   // the server answered it,
    bool capaRefused_ = false;    // with -ERR
    std::deque<int> sentAhead_;   // messages whose RETR went out, in order
    QByteArray input_;            // received and not yet read
    qsizetype inputRead_ = 0;
    QHash<int, QString> uniqueIds_;
    bool uniqueIdsRead_ = false;
    Progress progress_;
    std::atomic<bool> stopRequested_ = false;
};

}  // namespace qm
