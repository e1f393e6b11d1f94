#include "platform/mail/pop3_client.h"

#include "platform/mail/certificate_policy.h"
#include "platform/mail/mail_libraries.h"

#include <curl/curl.h>

namespace qm {
namespace {

QList<QByteArray> replyLines(const QByteArray &body)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : body.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != ".")
            lines.append(trimmed);
    }
    return lines;
}

// "<number> <rest>" of a listing line.
bool splitListing(const QByteArray &line, int *number, QByteArray *rest)
{
    const qsizetype space = line.indexOf(' ');
    if (space <= 0)
        return false;
    bool ok = false;
    *number = line.left(space).toInt(&ok);
    *rest = line.mid(space + 1).trimmed();
    return ok;
}

}  // namespace

Pop3Client::Pop3Client() { startMailLibraries(); }

Pop3Client::~Pop3Client() { disconnect(); }

bool Pop3Client::fail(const QString &text)
{
    lastError_ = text;
    return false;
}

bool Pop3Client::connect(const QString &server, int port, const QString &user, const QString &password, int timeoutMs,
                         bool implicitTls)
{
    disconnect();
    lastError_.clear();
    stopRequested_ = false;
    if (port < 1 || port > 65535)
        return fail(QStringLiteral("端口号无效：%1").arg(port));
    CURLU *url = curl_url();
    const QByteArray host = server.toUtf8();
    const QByteArray portText = QByteArray::number(port);
    const bool tls = implicitTls;
    const bool valid = !host.isEmpty() && curl_url_set(url, CURLUPART_SCHEME, tls ? "pop3s" : "pop3", 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_PORT, portText.constData(), 0) == CURLUE_OK;
    char *text = nullptr;
    if (valid && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        baseUrl_ = QByteArray(text);
        if (baseUrl_.endsWith('/'))
            baseUrl_.chop(1);
    }
    curl_free(text);
    curl_url_cleanup(url);
    if (baseUrl_.isEmpty())
        return fail(QStringLiteral("服务器名称无效：%1").arg(server));
    server_ = server;

    handle_ = curl_easy_init();
    if (!handle_)
        return fail(QStringLiteral("无法建立连接"));
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    curl_easy_setopt(handle_, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(handle_, CURLOPT_PASSWORD, passwordBytes.constData());
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeoutMs + 999) / 1000));
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, long((timeoutMs + 999) / 1000));
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &Pop3Client::collectHeader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &Pop3Client::checkStop);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &Pop3Client::watchServer);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    applyCertificatePolicy(handle_);

    // A server that does not offer STLS is spoken to in plain text; one that
    // offers it and then fails is not.
    const bool opened = tls ? open(true, false) : open(false, true) || (lastCode_ == CURLE_USE_SSL_FAILED && !offersStls_ && open(false, false));
    if (!opened) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
    return opened;
}

bool Pop3Client::open(bool tls, bool upgrade)
{
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, long(tls || upgrade ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    offersStls_ = false;
    // The server's lines reach watchServer() only while logging in, for its
    // capability list; its status lines reach collectHeader() throughout.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    connected_ = perform(QString(), "NOOP", Reply::None, nullptr);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 0L);
    return connected_;
}

bool Pop3Client::perform(const QString &path, const char *command, Reply reply, QByteArray *body)
{
    if (!handle_)
        return lastError_.isEmpty() ? fail(QStringLiteral("没有连接服务器")) : false;
    const QByteArray url = baseUrl_ + '/' + path.toUtf8();
    curl_easy_setopt(handle_, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(handle_, CURLOPT_NOBODY, reply == Reply::None ? 1L : 0L);
    if (receiving_) {
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &Pop3Client::collectMessage);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    } else {
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &Pop3Client::collectBody);
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, body);
    }
    serverReply_.clear();
    errorBuffer_[0] = 0;
    const CURLcode result = curl_easy_perform(handle_);
    lastCode_ = result;
    long connects = 0;
    curl_easy_getinfo(handle_, CURLINFO_NUM_CONNECTS, &connects);
    if (connects > 0 && connected_) {
        // A silent reconnect: the old connection and its deletions are gone.
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
        connected_ = false;
        return fail(QStringLiteral("与服务器的连接已中断"));
    }
    return result == CURLE_OK ? true : fail(describe(result));
}

QString Pop3Client::describe(int code) const
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: text = QStringLiteral("找不到服务器 %1").arg(server_); break;
    case CURLE_COULDNT_CONNECT: text = QStringLiteral("服务器拒绝连接"); break;
    case CURLE_OPERATION_TIMEDOUT: text = QStringLiteral("连接超时"); break;
    case CURLE_LOGIN_DENIED: text = QStringLiteral("用户名或密码错误"); break;
    case CURLE_PEER_FAILED_VERIFICATION: text = QStringLiteral("服务器的证书未通过验证，连接已拒绝"); break;
    case CURLE_SSL_CONNECT_ERROR: text = QStringLiteral("加密连接失败"); break;
    case CURLE_USE_SSL_FAILED:
        text = offersStls_ ? QStringLiteral("服务器拒绝加密连接") : QStringLiteral("服务器不支持加密连接");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: text = QStringLiteral("接收已停止"); break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: text = QStringLiteral("与服务器的连接已中断"); break;
    case CURLE_WEIRD_SERVER_REPLY: text = QStringLiteral("服务器拒绝了请求"); break;
    default: text = QString::fromUtf8(*errorBuffer_ ? errorBuffer_ : curl_easy_strerror(CURLcode(code))); break;
    }
    if (serverReply_.startsWith("-ERR"))
        text += QStringLiteral("（%1）").arg(QString::fromUtf8(serverReply_.mid(4).trimmed()));
    return text;
}

bool Pop3Client::status(int *count, qint64 *totalSize)
{
    if (!perform(QString(), "STAT", Reply::None, nullptr))
        return false;
    const QList<QByteArray> parts = serverReply_.simplified().split(' ');
    bool countOk = false, sizeOk = false;
    if (parts.size() >= 3 && parts[0] == "+OK") {
        *count = parts[1].toInt(&countOk);
        *totalSize = parts[2].toLongLong(&sizeOk);
    }
    return countOk && sizeOk ? true : fail(QStringLiteral("服务器的回答无法识别"));
}

bool Pop3Client::sizes(QList<qint64> *sizes)
{
    QByteArray body;
    if (!perform(QString(), nullptr, Reply::Body, &body))
        return false;
    sizes->clear();
    for (const QByteArray &line : replyLines(body)) {
        int number = 0;
        QByteArray rest;
        if (!splitListing(line, &number, &rest) || number != sizes->size() + 1)
            return fail(QStringLiteral("服务器的邮件大小列表无法识别"));
        sizes->append(rest.toLongLong());
    }
    return true;
}

QString Pop3Client::uniqueId(int message)
{
    if (!uniqueIdsRead_) {
        QByteArray body;
        if (!perform(QString(), "UIDL", Reply::Body, &body))
            return QString();
        uniqueIds_.clear();
        for (const QByteArray &line : replyLines(body)) {
            int number = 0;
            QByteArray rest;
            if (splitListing(line, &number, &rest))
                uniqueIds_.insert(number, QString::fromUtf8(rest));
        }
        uniqueIdsRead_ = true;
    }
    return uniqueIds_.value(message);
}

std::unique_ptr<RawMessage> Pop3Client::retrieve(int message, qint64 expectedSize)
{
    auto raw = std::make_unique<RawMessage>(expectedSize);
    receiving_ = raw.get();
    receivingNumber_ = message;
    const bool received = perform(QString::number(message), nullptr, Reply::Body, nullptr);
    receiving_ = nullptr;
    return received ? std::move(raw) : nullptr;
}

bool Pop3Client::deleteMessage(int message)
{
    return perform(QString::number(message), "DELE", Reply::None, nullptr);
}

void Pop3Client::disconnect()
{
    if (handle_)
        curl_easy_cleanup(handle_);  // sends QUIT on a live connection
    handle_ = nullptr;
    connected_ = false;
    baseUrl_.clear();
    uniqueIds_.clear();
    uniqueIdsRead_ = false;
}

size_t Pop3Client::collectBody(char *data, size_t size, size_t count, void *body)
{
    if (body)
        static_cast<QByteArray *>(body)->append(data, qsizetype(size * count));
    return size * count;
}

size_t Pop3Client::collectHeader(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<Pop3Client *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("+OK") || line.startsWith("-ERR"))
        client->serverReply_ = line;
    return size * count;
}

size_t Pop3Client::collectMessage(char *data, size_t size, size_t count, void *self)
{
    auto *client = static_cast<Pop3Client *>(self);
    client->receiving_->append(data, qsizetype(size * count));
    if (client->stopRequested_)
        return 0;
    if (client->progress_ && !client->progress_(client->receivingNumber_, client->receiving_->size()))
        return 0;
    return size * count;
}

int Pop3Client::checkStop(void *self, long long, long long, long long, long long)
{
    return static_cast<Pop3Client *>(self)->stopRequested_ ? 1 : 0;
}

int Pop3Client::watchServer(CURL *, int type, char *data, size_t size, void *self)
{
    // Only the server's own lines are looked at, for its capability list.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto *client = static_cast<Pop3Client *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.compare("STLS", Qt::CaseInsensitive) == 0)
        client->offersStls_ = true;
    if (line.startsWith("+OK") || line.startsWith("-ERR"))
        client->serverReply_ = line;
    return 0;
}

}  // namespace qm
