#include "mail/pop3_retrieval.h"

#include "mail/mail_store.h"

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
    QString uniqueId;
    std::unique_ptr<RawMessage> raw;
};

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

bool Pop3Retrieval::connect(const Pop3Account &account)
{
    if (running_)
        return false;
    return client_.connect(account.server, account.port, account.user, account.password, kTimeoutMs,
                           account.port == kImplicitTlsPort);
}

void Pop3Retrieval::start()
{
    if (running_)
        return;
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
    running_ = true;
    stopping_ = false;
    thread_ = QThread::create([this] { run(); });
    QObject::connect(thread_, &QThread::finished, this, [this] {
        running_ = false;
        Q_EMIT ended();
    });
    thread_->start();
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

void Pop3Retrieval::run()
{
    int count = 0;
    qint64 total = 0;
    if (!client_.status(&count, &total)) {
        Q_EMIT failed(QStringLiteral("获取邮件信息出错:") + client_.lastError());
        client_.disconnect();
        return;
    }
    QList<qint64> sizes;
    if (!client_.sizes(&sizes) || sizes.size() != count) {
        Q_EMIT failed(QStringLiteral("获取邮件大小出错:") + client_.lastError());
        client_.disconnect();
        return;
    }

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
    std::thread storing([this, &received] { storeReceived(received); });
    QString failure;
    int number = 1;
    for (; number <= count; ++number) {
        const qint64 size = sizes[number - 1];
        ReceivedMessage message{size, client_.uniqueId(number), nullptr};
        received.reserve(size);
        message.raw = client_.retrieve(number, size, count);
        if (!message.raw) {
            received.release(size);
            if (!stopping_)
                failure = QStringLiteral("接收第%1封邮件出错:").arg(number) + client_.lastError();
            break;
        }
        received.push(std::move(message));
    }
    received.close();
    storing.join();
    client_.setProgressCallback({});
    client_.disconnect();
    if (!failure.isEmpty())
        Q_EMIT failed(failure);
    else if (number > count)
        Q_EMIT finished();
}

void Pop3Retrieval::storeReceived(ReceivedQueue &received)
{
    MailStoreWriter store(messagePath_, attachmentPath_);
    store.openEmptied();
    QList<QPair<int, QStringList>> uncommitted;
    auto commit = [&](bool last) {
        if (last)
            store.finish();
        else
            store.commit();
        for (const auto &[record, cells] : uncommitted)
            Q_EMIT rowReady(record, cells);
        uncommitted.clear();
    };
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    while (std::optional<ReceivedMessage> message = received.take()) {
        const Pop3Message parsed = parsePop3Message(std::move(*message->raw));
        message->raw.reset();
        if (const int record = store.append(parsed, message->listedSize, message->uniqueId))
            uncommitted.append({record, store.lastRowCells()});
        received.release(message->listedSize);
        if (sinceCommit.elapsed() >= kCommitIntervalMs) {
            commit(false);
            sinceCommit.restart();
        }
    }
    commit(true);
}

}  // namespace qm
