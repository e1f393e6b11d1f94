#include "mail/pop3_retrieval.h"

#include "mail/mail_store.h"

#include <QElapsedTimer>
#include <QThread>

namespace qm {
namespace {

// Held writes are committed at most this often; rows appear as they commit.
constexpr int kCommitIntervalMs = 100;

}  // namespace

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
    MailStoreWriter store(messagePath_, attachmentPath_);
    store.openEmptied();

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

    QList<QPair<int, QStringList>> uncommitted;
    auto commit = [&] {
        store.commit();
        for (const auto &[record, cells] : uncommitted)
            Q_EMIT rowReady(record, cells);
        uncommitted.clear();
    };
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    for (int number = 1; number <= count; ++number) {
        const QString uniqueId = client_.uniqueId(number);
        std::optional<Pop3Message> message = client_.retrieve(number, sizes[number - 1]);
        if (!message) {
            commit();
            if (!stopping_)
                Q_EMIT failed(QStringLiteral("接收第%1封邮件出错:").arg(number) + client_.lastError());
            client_.disconnect();
            return;
        }
        if (const int record = store.append(*message, sizes[number - 1], uniqueId))
            uncommitted.append({record, store.lastRowCells()});
        message.reset();
        if (sinceCommit.elapsed() >= kCommitIntervalMs) {
            commit();
            sinceCommit.restart();
        }
    }
    commit();
    client_.setProgressCallback({});
    client_.disconnect();
    Q_EMIT finished();
}

}  // namespace qm
