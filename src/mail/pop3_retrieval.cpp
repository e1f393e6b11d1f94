#include "mail/pop3_retrieval.h"

#include "mail/mail_store.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qm {
namespace {

// Held writes are committed at most this often; rows appear as they commit.
constexpr int kCommitIntervalMs = 100;
// The most listed bytes received but not yet stored, unless a single
// message is larger: that one is then held alone.
constexpr qint64 kHeldBytesLimit = 4 << 20;

struct ReceivedMessage {
    qint64 listedSize = 0;
    QString uniqueId;  // empty: the server gave none
    std::unique_ptr<RawMessage> raw;
};

// The identifier a message is stored under when the server gives none.
QString identifierOf(const Pop3Message &message)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(messageIdentity(message).toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace

// Messages handed from the receiving thread to the storing thread.
class Pop3Retrieval::ReceivedQueue {
public:
    // Waits until a message of `size` listed bytes may be held beside those
    // not yet released, and counts it as held.
    void reserve(qint64 size)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return heldBytes_ == 0 || heldBytes_ + size <= kHeldBytesLimit; });
        heldBytes_ += size;
    }
    // Stops counting `size` reserved bytes as held.
    void release(qint64 size)
    {
        const std::lock_guard lock(mutex_);
        heldBytes_ -= size;
        changed_.notify_all();
    }
    void push(ReceivedMessage message)
    {
        const std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
        changed_.notify_all();
    }
    // No more messages will come.
    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    // The next message, waiting for one; nullopt once closed and empty.
    std::optional<ReceivedMessage> take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !messages_.empty(); });
        if (messages_.empty())
            return std::nullopt;
        ReceivedMessage message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReceivedMessage> messages_;
    qint64 heldBytes_ = 0;
    bool closed_ = false;
};

Pop3Retrieval::Pop3Retrieval(const QString &messagePath, const QString &attachmentPath, QObject *parent)
    : QObject(parent), messagePath_(messagePath), attachmentPath_(attachmentPath)
{
}

Pop3Retrieval::~Pop3Retrieval() { stop(); }

void Pop3Retrieval::start(const Pop3Account &account)
{
    if (running_)
        return;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
    running_ = true;
    stopping_ = false;
    client_.clearStop();
    thread_ = QThread::create([this, account] { run(account); });
    QObject::connect(thread_, &QThread::finished, this, [this] {
        running_ = false;
        Q_EMIT ended();
    });
    thread_->start();
}

void Pop3Retrieval::cancel()
{
    stopping_ = true;
    client_.requestStop();
}

void Pop3Retrieval::stop()
{
    if (!thread_)
        return;
    stopping_ = true;
    client_.requestStop();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    running_ = false;
}

void Pop3Retrieval::waitForEnd()
{
    if (thread_)
        thread_->wait();
    running_ = false;
}

QList<int> messagesToFetch(const QStringList &uniqueIds, const QSet<QString> &storedIds)
{
    QList<int> wanted;
    QSet<QString> listed;
    for (int index = 0; index < uniqueIds.size(); ++index) {
        const QString &id = uniqueIds[index];
        if (id.isEmpty() || (!storedIds.contains(id) && !listed.contains(id)))
            wanted.append(index + 1);
        listed.insert(id);
    }
    return wanted;
}

void Pop3Retrieval::run(const Pop3Account &account)
{
    const bool connected = client_.connect(account.server, account.port, account.user, account.password, timeoutMs_,
                                           account.port == kImplicitTlsPort);
    // Cancelled while connecting: there is nothing to tell.
    if (stopping_) {
        client_.disconnect();
        return;
    }
    Q_EMIT connectionMade(connected, client_.lastError());
    QString failure;
    const int stored = receiveNew(&failure);
    client_.disconnect();
    if (stopping_)
        Q_EMIT cancelled(stored);
    else if (!failure.isEmpty())
        Q_EMIT failed(failure);
    else
        Q_EMIT finished(stored);
}

int Pop3Retrieval::receiveNew(QString *failure)
{
    int count = 0;
    qint64 total = 0;
    if (!client_.status(&count, &total)) {
        *failure = QStringLiteral("获取邮件信息出错:") + client_.lastError();
        return 0;
    }
    QList<qint64> sizes;
    if (!client_.sizes(&sizes) || sizes.size() != count) {
        *failure = QStringLiteral("获取邮件大小出错:") + client_.lastError();
        return 0;
    }
    QStringList uniqueIds;
    for (int number = 1; number <= count; ++number)
        uniqueIds.append(client_.uniqueId(number));
    StoredIdentities stored = readStoredIdentities(messagePath_);
    const QList<int> wanted = messagesToFetch(uniqueIds, stored.uniqueIds);

    QElapsedTimer sinceProgress;
    sinceProgress.start();
    bool firstReport = true;
    client_.setProgressCallback([&](int message, qint64 received) {
        if (firstReport || sinceProgress.elapsed() >= progressInterval_) {
            firstReport = false;
            sinceProgress.restart();
            Q_EMIT progress(message, sizes.value(message - 1), received);
        }
        return !stopping_;
    });

    // The server sends the next message while the last one is parsed and
    // stored on a thread of its own.
    ReceivedQueue received;
    int stores = 0;
    std::thread storing([&] { stores = storeReceived(received, std::move(stored.identities)); });
    int runEnd = 0;  // the last of the wanted messages in a row with this one
    for (qsizetype index = 0; index < wanted.size(); ++index) {
        const int number = wanted[index];
        if (number > runEnd) {
            runEnd = number;
            for (qsizetype next = index + 1; next < wanted.size() && wanted[next] == runEnd + 1; ++next)
                ++runEnd;
        }
        const qint64 size = sizes[number - 1];
        ReceivedMessage message{size, uniqueIds[number - 1], nullptr};
        received.reserve(size);
        message.raw = client_.retrieve(number, size, runEnd);
        if (!message.raw) {
            received.release(size);
            *failure = QStringLiteral("接收第%1封邮件出错:").arg(number) + client_.lastError();
            break;
        }
        received.push(std::move(message));
    }
    received.close();
    storing.join();
    client_.setProgressCallback({});
    return stores;
}

int Pop3Retrieval::storeReceived(ReceivedQueue &received, QSet<QString> storedIdentities)
{
    MailStoreWriter store(messagePath_, attachmentPath_);
    store.open();
    int stored = 0;
    QList<StoredMessageRow> uncommitted;
    auto commit = [&](bool last) {
        if (last)
            store.finish();
        else
            store.commit();
        for (const StoredMessageRow &row : uncommitted)
            Q_EMIT rowReady(row);
        uncommitted.clear();
    };
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    while (std::optional<ReceivedMessage> message = received.take()) {
        const Pop3Message parsed = parsePop3Message(std::move(*message->raw));
        message->raw.reset();
        // Without the server's identifiers a message is known by its identity.
        const QString identity = messageIdentity(parsed);
        const bool known = message->uniqueId.isEmpty() && storedIdentities.contains(identity);
        const QString id = message->uniqueId.isEmpty() ? identifierOf(parsed) : message->uniqueId;
        if (!known) {
            if (const int record = store.append(parsed, message->listedSize, id)) {
                uncommitted.append({record, parsed.date, store.lastRowCells()});
                storedIdentities.insert(identity);
                ++stored;
            }
        }
        received.release(message->listedSize);
        if (sinceCommit.elapsed() >= kCommitIntervalMs) {
            commit(false);
            sinceCommit.restart();
        }
    }
    commit(true);
    return stored;
}

}  // namespace qm
