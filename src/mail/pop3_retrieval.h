#pragma once

#include "mail/mail_store.h"
#include "platform/mail/pop3_client.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class QThread;

namespace qm {

// What the receive command connects with.
struct Pop3Account {
    QString server;
    int port = 0;
    QString user;
    QString password;
};

// The numbers (1-based) of the messages to download, given the server's
// unique identifier of each message in order: those not among the stored
// ones, each identifier once; a message without an identifier always.
QList<int> messagesToFetch(const QStringList &uniqueIds, const QSet<QString> &storedIds);

// One POP3 retrieval of the messages not yet stored: a worker thread
// connects and downloads, and a second worker parses the messages and
// appends them to the mail store through connections of its own. Messages are known by the server's unique
// identifiers; a server that gives none has every message downloaded, and a
// message whose identity (Message-ID and date) is stored is not stored again. The workers
// touch no widget: they report through the signals below, which reach the
// receiver's thread queued. The rows of
// messages are reported once their records are committed, so that a reader
// finds record k when row k is shown.
class Pop3Retrieval : public QObject {
    Q_OBJECT
public:
    // The time-out of the connection and of every wait for the server.
    static constexpr int kTimeoutMs = 20000;

    Pop3Retrieval(const QString &messagePath, const QString &attachmentPath, QObject *parent = nullptr);
    ~Pop3Retrieval() override;  // stops a running worker and waits for it

    // Starts the worker, which connects and logs in, reports connected(),
    // and goes on (also after a failed connection: it then reports the
    // failure of its first step). Does nothing while one runs.
    void start(const Pop3Account &account);
    bool isRunning() const { return running_; }
    // Makes a running worker stop soon at whatever step it is, without
    // waiting: what it has received whole is still stored, and it then
    // reports cancelled(), or nothing when it was still connecting.
    void cancel();
    // Stops a running worker at its next step and waits for it.
    void stop();
    // Waits for a worker that has reported failed() or finished() to
    // return, so that isRunning() is false from then on.
    void waitForEnd();
    // The least time between two progress reports (0: every chunk).
    void setProgressInterval(int milliseconds) { progressInterval_ = milliseconds; }
    // The time-out of the connection and of every wait for the server.
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

Q_SIGNALS:
    // The connection was made and logged in (connected), or not, with the
    // cause in error. Not reported when cancelled while connecting.
    void connectionMade(bool connected, const QString &error);
    // A new message of the store was committed; its mail list row.
    void rowReady(const qm::StoredMessageRow &row);
    // `received` of the `size` octets of message `message` have arrived.
    void progress(int message, qint64 size, qint64 received);
    // The retrieval stopped early; text names the step and the cause.
    void failed(const QString &text);
    // Every new message was stored; `stored` of them.
    void finished(int stored);
    // The retrieval was cancelled once connected; the `stored` messages
    // received whole before are in the store.
    void cancelled(int stored);
    // The worker has ended, after failed(), finished() or cancelled().
    void ended();

private:
    class ReceivedQueue;
    void run(const Pop3Account &account);
    // Stores the messages the store lacks, over the connection made; the
    // number stored, and the failure that ended it early in `failure`.
    int receiveNew(QString *failure);
    // Parses and stores the received messages until the queue closes,
    // leaving out those of a stored identity; the number stored.
    int storeReceived(ReceivedQueue &received, QSet<QString> storedIdentities);

    QString messagePath_;
    QString attachmentPath_;
    Pop3Client client_;
    QThread *thread_ = nullptr;
    std::atomic<bool> running_ = false;
    std::atomic<bool> stopping_ = false;
    int progressInterval_ = 200;
    int timeoutMs_ = kTimeoutMs;
};

}  // namespace qm
