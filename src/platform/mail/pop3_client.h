#pragma once

#include "platform/mail/pop3_message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

typedef void CURL;

namespace qm {

// The port on which the program speaks TLS from the start (POP3S).
inline constexpr int kImplicitTlsPort = 995;

// A POP3 mailbox over one connection, either in TLS from the start or
// upgraded with STLS whenever the server offers it and never
// goes on in plain text after a failed upgrade. Certificates are checked
// (certificate_policy.h). Every command runs on that one connection: if the
// connection is lost, the command fails rather than reconnect, so that
// pending deletions are never dropped unnoticed. Failures leave a readable
// text (in Chinese where the cause is known) in lastError().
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
    // connection); empty on failure.
    QString uniqueId(int message);
    // RETR: the message as the server sent it, for parsePop3Message(). The
    // progress callback sees the bytes as they arrive; null when the
    // transfer fails or is stopped.
    std::unique_ptr<RawMessage> retrieve(int message, qint64 expectedSize = 0);
    // DELE: marks a message for deletion, carried out when the connection
    // closes normally.
    bool deleteMessage(int message);
    // Closes the connection with QUIT, so that the server carries out the
    // deletions. Does nothing when not connected.
    void disconnect();
    QString lastError() const { return lastError_; }

    // Called on the retrieving thread with the message number and the bytes
    // of it received so far; returning false stops the transfer.
    using Progress = std::function<bool(int message, qint64 received)>;
    void setProgressCallback(Progress progress) { progress_ = std::move(progress); }
    // Makes the running and every later command fail soon.
    void requestStop() { stopRequested_ = true; }

private:
    enum class Reply { Body, None };
    bool perform(const QString &path, const char *command, Reply reply, QByteArray *body);
    bool open(bool tls, bool upgrade);
    bool fail(const QString &text);
    QString describe(int code) const;
    static size_t collectBody(char *data, size_t size, size_t count, void *self);
    static size_t collectHeader(char *data, size_t size, size_t count, void *self);
    static size_t collectMessage(char *data, size_t size, size_t count, void *self);
    static int checkStop(void *self, long long, long long, long long, long long);
    static int watchServer(CURL *, int type, char *data, size_t size, void *self);

    CURL *handle_ = nullptr;
    bool connected_ = false;  // logged in; a new connection after this is a loss
    QByteArray baseUrl_;
    QString server_;
    QString lastError_;
    int lastCode_ = 0;            // curl's result of the last command
    QByteArray serverReply_;      // the last status line the server sent
    bool offersStls_ = false;     // seen in the server's capability list
    bool inCapabilities_ = false;
    QHash<int, QString> uniqueIds_;
    bool uniqueIdsRead_ = false;
    Progress progress_;
    std::atomic<bool> stopRequested_ = false;
    RawMessage *receiving_ = nullptr;
    int receivingNumber_ = 0;
    char errorBuffer_[256] = {};
};

}  // namespace qm
