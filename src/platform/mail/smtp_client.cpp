#include "platform/mail/smtp_client.h"

#include "platform/mail/certificate_policy.h"
#include "platform/mail/mail_libraries.h"
#include "platform/mail/outgoing_message.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

bool isValidHost(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[\\w-]+(\\.[\\w-]+)*\\.?$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return name.match(host).hasMatch() || (host.contains(u':') && ipv6.match(host).hasMatch());
}

bool isLoopback(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts[0] != QStringLiteral("127"))
        return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) {
        bool number = false;
        const int value = part.toInt(&number);
        return number && value >= 0 && value <= 255;
    });
}

// The name this machine greets the server with.
QByteArray greetingName()
{
    QByteArray name = QSysInfo::machineHostName().toLatin1();
    name.removeIf([](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'); });
    return name.isEmpty() ? QByteArrayLiteral("localhost") : name;
}

// One curl transfer with a server: the login check or the sending of one
// message. Keeps the server's answers for the reason of a failure.
class Transfer {
public:
    Transfer(const SmtpServer &server, const std::atomic<bool> &cancelled);
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Connects, sets up TLS and logs in, then stops.
    CURLcode checkLogin();
    CURLcode upload(const BuiltMessage &message);
    bool serverOffersStartTls() const;
    QString reason(CURLcode code) const;

private:
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const SmtpServer &server_;
    const std::atomic<bool> &cancelled_;
    CURL *handle_;
    char errorText_[CURL_ERROR_SIZE] = {};
    QList<QByteArray> replyLines_;  // every line the server sent
    const QByteArray *message_ = nullptr;
    qsizetype sent_ = 0;
    curl_slist *recipients_ = nullptr;
};

Transfer::Transfer(const SmtpServer &server, const std::atomic<bool> &cancelled)
    : server_(server), cancelled_(cancelled), handle_((startMailLibraries(), curl_easy_init()))
{
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    const QByteArray url = (server.implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
                           + host.toUtf8() + ':' + QByteArray::number(server.port) + '/' + greetingName();
    const long seconds = std::max(1, (server.timeoutMs + 999) / 1000);
    curl_easy_setopt(handle_, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.timeoutMs));
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, server.startTls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    applyCertificatePolicy(handle_);
    if (!server.user.isEmpty()) {
        curl_easy_setopt(handle_, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(handle_, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
}

Transfer::~Transfer()
{
    curl_easy_cleanup(handle_);
    curl_slist_free_all(recipients_);
}

CURLcode Transfer::checkLogin()
{
    curl_easy_setopt(handle_, CURLOPT_CONNECT_ONLY, 1L);
    return curl_easy_perform(handle_);
}

CURLcode Transfer::upload(const BuiltMessage &message)
{
    const QByteArray sender = '<' + message.sender.toUtf8() + '>';
    for (const QString &recipient : message.recipients)
        recipients_ = curl_slist_append(recipients_, ('<' + recipient.toUtf8() + '>').constData());
    message_ = &message.bytes;
    curl_easy_setopt(handle_, CURLOPT_MAIL_FROM, sender.constData());
    curl_easy_setopt(handle_, CURLOPT_MAIL_RCPT, recipients_);
    curl_easy_setopt(handle_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(handle_, CURLOPT_READDATA, this);
    curl_easy_setopt(handle_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.bytes.size()));
    return curl_easy_perform(handle_);
}

bool Transfer::serverOffersStartTls() const
{
    static const QRegularExpression startTls(QStringLiteral("^250[ -]STARTTLS\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return std::any_of(replyLines_.begin(), replyLines_.end(),
                       [](const QByteArray &line) { return startTls.match(QString::fromLatin1(line)).hasMatch(); });
}

QString Transfer::reason(CURLcode code) const
{
    // The last complete answer, when it was a refusal.
    QString refusal;
    for (auto line = replyLines_.rbegin(); line != replyLines_.rend(); ++line) {
        if (line->size() >= 3 && (line->size() == 3 || line->at(3) == ' ')) {
            if (line->startsWith('4') || line->startsWith('5'))
                refusal = QString::fromUtf8(*line);
            break;
        }
    }
    QString what;
    switch (code) {
    case CURLE_LOGIN_DENIED:
        what = QStringLiteral("服务器拒绝登录，请检查用户名和密码");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        what = QStringLiteral("找不到服务器 %1").arg(server_.host);
        break;
    case CURLE_COULDNT_CONNECT:
        what = QStringLiteral("连不上服务器 %1 的 %2 端口").arg(server_.host).arg(server_.port);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        what = QStringLiteral("服务器 %1 秒内没有回应").arg(std::max(1, (server_.timeoutMs + 999) / 1000));
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        what = QStringLiteral("服务器的证书未通过验证，连接已中止");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        what = QStringLiteral("建立加密连接失败");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        what = QStringLiteral("读不出证书文件");
        break;
    case CURLE_USE_SSL_FAILED:
        what = QStringLiteral("服务器不接受加密连接");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        what = QStringLiteral("已取消");
        break;
    default:
        what = refusal.isEmpty() ? QStringLiteral("与邮件服务器的通信中断") : QStringLiteral("邮件服务器拒绝了邮件");
        break;
    }
    if (!refusal.isEmpty())
        return QStringLiteral("%1（服务器答复：%2）").arg(what, refusal);
    const QString detail = QString::fromUtf8(errorText_).trimmed();
    return detail.isEmpty() ? what : QStringLiteral("%1（%2）").arg(what, detail);
}

int Transfer::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    if (type == CURLINFO_HEADER_IN) {
        auto *transfer = static_cast<Transfer *>(self);
        for (const QByteArray &line : QByteArray(data, static_cast<qsizetype>(size)).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                transfer->replyLines_.append(trimmed);
        }
    }
    return 0;
}

size_t Transfer::onRead(char *buffer, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<Transfer *>(self);
    const size_t left = static_cast<size_t>(transfer->message_->size() - transfer->sent_);
    const size_t length = std::min(size * count, left);
    std::memcpy(buffer, transfer->message_->constData() + transfer->sent_, length);
    transfer->sent_ += static_cast<qsizetype>(length);
    return length;
}

int Transfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(self)->cancelled_ ? 1 : 0;
}

}  // namespace

bool SmtpClient::connect(const QString &server, int port, const QString &user, const QString &password,
                         int timeoutMs)
{
    connected_ = false;
    lastError_.clear();
    const bool implicitTls = port == implicitTlsPort_;
    SmtpServer found{server.trimmed(), port, user, password, timeoutMs, implicitTls, !implicitTls};
    if (!isValidHost(found.host)) {
        lastError_ = QStringLiteral("服务器地址“%1”不对").arg(server);
        return false;
    }
    if (port < 1 || port > 65535) {
        lastError_ = QStringLiteral("端口 %1 不对").arg(port);
        return false;
    }
    const auto finish = [&](const Transfer &transfer, CURLcode code) {
        if (code != CURLE_OK) {
            lastError_ = transfer.reason(code);
            return false;
        }
        server_ = found;
        connected_ = true;
        return true;
    };
    if (found.startTls) {
        Transfer transfer(found, cancelled_);
        const CURLcode code = transfer.checkLogin();
        if (code != CURLE_USE_SSL_FAILED || transfer.serverOffersStartTls())
            return finish(transfer, code);
        // The server offers no STARTTLS at all: plain text, but no password
        // leaves this machine over it.
        if (!user.isEmpty() && !isLoopback(found.host)) {
            lastError_ = QStringLiteral("服务器不提供加密连接，密码不能以明文发送");
            return false;
        }
        found.startTls = false;
    }
    Transfer transfer(found, cancelled_);
    return finish(transfer, transfer.checkLogin());
}

bool SmtpClient::addAttachment(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    QMutexLocker lock(&attachmentsLock_);
    attachments_.append(file.absoluteFilePath());
    return true;
}

void SmtpClient::clearAttachments()
{
    QMutexLocker lock(&attachmentsLock_);
    attachments_.clear();
}

QStringList SmtpClient::attachments() const
{
    QMutexLocker lock(&attachmentsLock_);
    return attachments_;
}

QString SmtpClient::send(const QString &subject, const QString &body, const QString &to, const QString &cc,
                         const QString &bcc, const QString &from, const QDateTime &date)
{
    if (!connected_)
        return QStringLiteral("没有连上邮件服务器，邮件没有发送");
    const BuiltMessage message = buildMessage({subject, body, to, cc, bcc, from, attachments(), date});
    if (!message.error.isEmpty())
        return message.error;
    Transfer transfer(server_, cancelled_);
    const CURLcode code = transfer.upload(message);
    return code == CURLE_OK ? QString() : transfer.reason(code);
}

void SmtpClient::disconnect()
{
    connected_ = false;
    server_ = SmtpServer();
    cancelled_ = false;
}

}  // namespace qm
