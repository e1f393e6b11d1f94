/*
 * Speaks POP3 over a connection that curl opens, upgrades to TLS and logs in on in connect-only
 * mode, then hands over to MailConnection. connect prepares the handle and calls open(). When the
 * server refused CAPA, curl cannot see STLS, so openWithoutCapabilities does the STLS upgrade by
 * hand on a duplicated socket. After that, command() pairs send() with readStatus(), and
 * readBody() unstuffs multi-line replies. All of them share input_, where inputRead_ marks the
 * bytes already consumed. retrieve() may send up to kRetrievesAhead further RETR commands and
 * tracks them in sentAhead_; any other command while those are outstanding drops the connection.
 * Errors are kept in lastError_.
 */
#include "platform/mail/pop3_client.h"

#include "platform/mail/certificate_policy.h"
#include "platform/mail/mail_libraries.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qm {
namespace {

// The most bytes asked for in one read from the connection.
constexpr qsizetype kReceiveChunk = 64 * 1024;
// A status line longer than this is no POP3 server's.
constexpr qsizetype kLongestStatusLine = 64 * 1024;
// How many RETR commands go out before their replies are read.
constexpr size_t kRetrievesAhead = 4;

// Splits on LF and trims CR and spaces. Blank lines are dropped, so a listing's lines keep their
// order without gaps.
QList<QByteArray> replyLines(const QByteArray &body)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : body.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// "<number> <rest>" of a listing line.
bool splitListing(const QByteArray &line, int *number, QByteArray *rest)
{
    // A missing space or a leading space (index 0) is rejected. "3 1204" gives 3 and "1204".
    const qsizetype space = line.indexOf(' ');
    if (space <= 0)
        return false;
    bool ok = false;
    *number = line.left(space).toInt(&ok);
    *rest = line.mid(space + 1).trimmed();
    return ok;
}

}  // namespace

// curl's global state must be set up before any easy handle is made.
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
    // Reconnecting first closes the previous session, with QUIT when that session is still in
    // step.
    disconnect();
    lastError_.clear();
    if (port < 1 || port > 65535)
        return fail(QStringLiteral("端口号无效：%1").arg(port));
    CURLU *url = curl_url();
    const QByteArray host = server.toUtf8();
    const QByteArray portText = QByteArray::number(port);
    const bool tls = implicitTls;
    // Building the address through curl's URL API rejects host names curl cannot parse before any
    // connection is attempted. pop3s is used for implicit TLS and pop3 for the plain port.
    const bool valid = !host.isEmpty() && curl_url_set(url, CURLUPART_SCHEME, tls ? "pop3s" : "pop3", 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK
        && curl_url_set(url, CURLUPART_PORT, portText.constData(), 0) == CURLUE_OK;
    char *text = nullptr;
    QByteArray address;
    if (valid && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        address = QByteArray(text);
    curl_free(text);
    curl_url_cleanup(url);
    if (address.isEmpty())
        return fail(QStringLiteral("服务器名称无效：%1").arg(server));
    server_ = server;

    handle_ = curl_easy_init();
    if (!handle_)
        return fail(QStringLiteral("无法建立连接"));
    timeoutMs_ = timeoutMs;
    // curl connects, upgrades and logs in, then leaves the connection to us.
    curl_easy_setopt(handle_, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle_, CURLOPT_CONNECT_ONLY, 1L);
    // The credentials are kept as bytes because openWithoutCapabilities sends them itself in USER
    // and PASS.
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    curl_easy_setopt(handle_, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(handle_, CURLOPT_PASSWORD, passwordBytes.constData());
    setWaitingOptions(handle_);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &Pop3Client::watchServer);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    applyCertificatePolicy(handle_);

    // The password never crosses an unencrypted connection: a server that
    // does not offer STLS on the plain port is not logged in to.
    bool opened = open();
    // The manual upgrade is tried only on the plain port, only after curl's TLS requirement
    // failed, and only when the server answered CAPA with -ERR, which left curl unable to learn of
    // STLS.
    if (!opened && !tls && lastCode_ == CURLE_USE_SSL_FAILED && capaRefused_)
        opened = openWithoutCapabilities(address, server, port, userBytes, passwordBytes);
    if (!opened) {
        if (handle_)
            curl_easy_cleanup(handle_);
        handle_ = nullptr;
        connection_.detach();
    }
    return opened;
}

// NOSIGNAL allows use off the main thread. The server response time-out is in whole seconds,
// rounded up: 2500 ms gives 3 s. Turning progress on makes curl call checkStop, so a stop request
// aborts a connect or login under way.
void Pop3Client::setWaitingOptions(CURL *handle)
{
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs_));
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeoutMs_ + 999) / 1000));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Pop3Client::checkStop);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

bool Pop3Client::open()
{
    // CURLUSESSL_ALL makes curl fail with CURLE_USE_SSL_FAILED rather than log in over a plain
    // connection.
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The capability flags are reset on every attempt, so values from an earlier server cannot
    // leak into this one.
    offersStls_ = false;
    offersPipelining_ = false;
    capaSent_ = false;
    capaAnswered_ = false;
    capaRefused_ = false;
    serverReply_.clear();
    // The server's lines reach watchServer() only while logging in, for its
    // capability list and its answer to the login.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    lastCode_ = curl_easy_perform(handle_);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 0L);
    curl_socket_t socket = CURL_SOCKET_BAD;
    // A result of OK with no usable socket is reported below as a refused connection.
    if (lastCode_ == CURLE_OK && curl_easy_getinfo(handle_, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK
        && socket != CURL_SOCKET_BAD) {
        connection_.attach(handle_, int(socket), timeoutMs_, &stopRequested_);
        return true;
    }
    return fail(describe(lastCode_ == CURLE_OK ? CURLE_COULDNT_CONNECT : lastCode_));
}

namespace {

// The socket a connect-only TLS handle is to use instead of one of its own;
// once taken, the handle closes it.
struct GivenSocket {
    // The descriptor curl is to use, and whether curl actually took it; until it is taken the
    // caller must close it.
    curl_socket_t socket;
    bool taken = false;
};

// curl's open-socket callback: hands over the given descriptor instead of letting curl create one.
curl_socket_t takeGivenSocket(void *given, curlsocktype, curl_sockaddr *)
{
    static_cast<GivenSocket *>(given)->taken = true;
    return static_cast<GivenSocket *>(given)->socket;
}

// Tells curl the socket is already connected, so it skips connecting and goes straight to the TLS
// handshake.
int alreadyConnected(void *, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

}  // namespace

bool Pop3Client::openWithoutCapabilities(const QByteArray &address, const QString &server, int port,
                                         const QByteArray &user, const QByteArray &password)
{
    // curl upgrades with STLS only after a capability list. Here it greets
    // the server and goes no further, the client asks for STLS, and a second
    // handle, connect-only on https (which says nothing of its own), makes
    // the TLS handshake on a copy of that socket, the certificate checked as
    // always. The login follows on the encrypted connection.
    lastError_.clear();
    // The reset clears every earlier option, including the debug callback and the certificate
    // policy, which the plain greeting does not need; the TLS handle sets the policy again.
    curl_easy_reset(handle_);
    curl_easy_setopt(handle_, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle_, CURLOPT_CONNECT_ONLY, 1L);
    // With TLS off and no credentials given, curl stops after the greeting on the plain
    // connection.
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    setWaitingOptions(handle_);
    lastCode_ = curl_easy_perform(handle_);
    curl_socket_t plain = CURL_SOCKET_BAD;
    if (lastCode_ != CURLE_OK || curl_easy_getinfo(handle_, CURLINFO_ACTIVESOCKET, &plain) != CURLE_OK
        || plain == CURL_SOCKET_BAD)
        return fail(describe(lastCode_ == CURLE_OK ? CURLE_COULDNT_CONNECT : lastCode_));
    connection_.attach(handle_, int(plain), timeoutMs_, &stopRequested_);
    // Only a refusal with -ERR is reported as the server refusing encryption; any other failure
    // has already been recorded by failCommand.
    if (!command("STLS")) {
        if (!serverReply_.startsWith("-ERR"))
            return false;
        // The reason is taken before disconnect(), because disconnect's QUIT overwrites
        // serverReply_.
        const QString reason = describe(CURLE_USE_SSL_FAILED);
        disconnect();
        return fail(reason);
    }
    // Bytes received before the handshake must not be read as part of the encrypted stream.
    input_.clear();
    inputRead_ = 0;

    CURL *tls = curl_easy_init();
    // The duplicate belongs to the TLS handle and the original to the plain handle, so each
    // cleanup closes only its own descriptor.
    GivenSocket copy{::dup(plain)};
    // An IPv6 literal needs brackets in the URL.
    const QString host = server.contains(u':') ? u'[' + server + u']' : server;
    const QByteArray url = "https://" + host.toUtf8() + ':' + QByteArray::number(port) + '/';
    curl_easy_setopt(tls, CURLOPT_URL, url.constData());
    // An https URL that is limited to https, goes through no proxy, connects only and has ALPN off
    // yields a bare TLS handshake with nothing sent after it.
    curl_easy_setopt(tls, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(tls, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(tls, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(tls, CURLOPT_SSL_ENABLE_ALPN, 0L);
    curl_easy_setopt(tls, CURLOPT_OPENSOCKETFUNCTION, &takeGivenSocket);
    curl_easy_setopt(tls, CURLOPT_OPENSOCKETDATA, &copy);
    curl_easy_setopt(tls, CURLOPT_SOCKOPTFUNCTION, &alreadyConnected);
    setWaitingOptions(tls);
    applyCertificatePolicy(tls);
    lastCode_ = curl_easy_perform(tls);
    // curl never took the duplicate, so nothing else will close it.
    if (!copy.taken)
        ::close(copy.socket);
    connection_.detach();
    curl_easy_cleanup(handle_);
    // The TLS handle becomes handle_ even when the handshake failed, so connect() cleans it up.
    handle_ = tls;
    curl_socket_t encrypted = CURL_SOCKET_BAD;
    if (lastCode_ != CURLE_OK || curl_easy_getinfo(tls, CURLINFO_ACTIVESOCKET, &encrypted) != CURLE_OK
        || encrypted == CURL_SOCKET_BAD)
        return fail(describe(lastCode_ == CURLE_OK ? CURLE_SSL_CONNECT_ERROR : lastCode_));
    connection_.attach(tls, int(encrypted), timeoutMs_, &stopRequested_);
    // The login now travels only over the encrypted connection.
    if (command("USER " + user) && command("PASS " + password))
        return true;
    if (!serverReply_.startsWith("-ERR"))
        return false;
    const QString reason = describe(CURLE_LOGIN_DENIED);
    disconnect();
    return fail(reason);
}

// Maps a curl result to a message for the user. A last server line starting with -ERR has its text
// appended in brackets.
QString Pop3Client::describe(int code) const
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: text = QStringLiteral("找不到服务器 %1").arg(server_); break;
    case CURLE_COULDNT_CONNECT: text = QStringLiteral("服务器拒绝连接"); break;
    case CURLE_OPERATION_TIMEDOUT:
        // Rounded up the same way as the response time-out in setWaitingOptions.
        text = QStringLiteral("连接超时：服务器 %1 在 %2 秒内没有应答").arg(server_).arg((timeoutMs_ + 999) / 1000);
        break;
    case CURLE_LOGIN_DENIED: text = QStringLiteral("用户名或密码错误"); break;
    case CURLE_PEER_FAILED_VERIFICATION: text = QStringLiteral("服务器的证书未通过验证，连接已拒绝"); break;
    case CURLE_SSL_CONNECT_ERROR: text = QStringLiteral("加密连接失败"); break;
    case CURLE_SSL_CACERT_BADFILE: text = unreadableCertificatesReason(); break;
    case CURLE_USE_SSL_FAILED:
        text = offersStls_ ? QStringLiteral("服务器拒绝加密连接")
                           : QStringLiteral("服务器不支持加密连接，为保护密码未登录（服务器须在 %1 端口提供 TLS，"
                                            "或在普通端口提供 STLS）").arg(kImplicitTlsPort);
        break;
    case CURLE_ABORTED_BY_CALLBACK: text = QStringLiteral("接收已停止"); break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: text = QStringLiteral("与服务器的连接已中断"); break;
    case CURLE_WEIRD_SERVER_REPLY: text = QStringLiteral("服务器拒绝了请求"); break;
    default: text = QStringLiteral("与服务器的通信失败（代码 %1）").arg(code); break;
    }
    if (serverReply_.startsWith("-ERR"))
        text += QStringLiteral("（%1）").arg(QString::fromUtf8(serverReply_.mid(4).trimmed()));
    return text;
}

bool Pop3Client::failCommand(const QString &text)
{
    // The connection can no longer be trusted to be in step with the
    // server: it is dropped, so that no pending deletion is carried out.
    if (handle_)
        curl_easy_cleanup(handle_);
    handle_ = nullptr;
    connection_.detach();
    sentAhead_.clear();
    return fail(text);
}

// Returns true for every outcome except Done. failCommand returns false, so !failCommand is true,
// and the connection has already been dropped by then.
bool Pop3Client::failed(MailConnection::Outcome outcome)
{
    switch (outcome) {
    case MailConnection::Outcome::Done: return false;
    case MailConnection::Outcome::Stopped: return !failCommand(QStringLiteral("接收已停止"));
    case MailConnection::Outcome::TimedOut: return !failCommand(describe(CURLE_OPERATION_TIMEDOUT));
    case MailConnection::Outcome::Lost: break;
    }
    return !failCommand(QStringLiteral("与服务器的连接已中断"));
}

bool Pop3Client::send(const QByteArray &command)
{
    // Without a connection, an earlier error is kept rather than being replaced by "not
    // connected".
    if (!handle_)
        return lastError_.isEmpty() ? fail(QStringLiteral("没有连接服务器")) : false;
    return !failed(connection_.send(command + "\r\n"));
}

// Consumed bytes are removed before reading again, so the buffer holds only unread data plus the
// new chunk.
bool Pop3Client::receiveMore()
{
    if (inputRead_ == input_.size())
        input_.resize(0);
    else if (inputRead_ > 0)
        input_.remove(0, inputRead_);
    inputRead_ = 0;
    return !failed(connection_.receive(input_, kReceiveChunk));
}

// A status line ends at LF, and trimming removes its CR. More than kLongestStatusLine bytes
// without an LF drops the connection.
bool Pop3Client::readStatus()
{
    for (;;) {
        const qsizetype end = input_.indexOf('\n', inputRead_);
        if (end >= 0) {
            serverReply_ = input_.mid(inputRead_, end - inputRead_).trimmed();
            inputRead_ = end + 1;
            break;
        }
        if (input_.size() - inputRead_ > kLongestStatusLine)
            return failCommand(QStringLiteral("服务器的回答无法识别"));
        if (!receiveMore())
            return false;
    }
    if (serverReply_.startsWith("+OK"))
        return true;
    if (serverReply_.startsWith("-ERR"))  // refused; the connection stays in step
        return fail(QStringLiteral("服务器拒绝了请求（%1）").arg(QString::fromUtf8(serverReply_.mid(4).trimmed())));
    return failCommand(QStringLiteral("服务器的回答无法识别"));
}

// Feeds a multi-line reply to sink with dot-stuffing undone, keeping each line's CRLF and leaving
// out the end mark. Trace: "..x\r\n" gives ".x\r\n", with one dot dropped at LineStart. ".\r\n"
// ends the body. ".\rY" moves through AfterDotCr, gives back the held "\r" and goes on Inside. The
// state survives across receiveMore(), so a line may be split over any number of reads.
template <typename Sink> bool Pop3Client::readBody(Sink &sink, int message)
{
    // Where the reader stands in the current line: at its start, inside it,
    // after its first "." (dropped: a stuffed dot, or the end mark), or
    // after "." and CR.
    enum { LineStart, Inside, AfterDot, AfterDotCr } state = LineStart;
    qint64 received = 0;
    for (;;) {
        const char *data = input_.constData();
        const qsizetype end = input_.size();
        qsizetype at = inputRead_;
        bool complete = false;
        while (at < end && !complete) {
            switch (state) {
            case Inside: {
                const void *newline = std::memchr(data + at, '\n', size_t(end - at));
                // Copies up to and including the next LF in one call; without an LF the rest of
                // the buffer is copied and the line continues on the next read.
                const qsizetype stop = newline ? static_cast<const char *>(newline) - data + 1 : end;
                sink.append(data + at, stop - at);
                received += stop - at;
                at = stop;
                if (newline)
                    state = LineStart;
                break;
            }
            case LineStart:
                if (data[at] == '.')
                    ++at, state = AfterDot;
                else
                    state = Inside;
                break;
            case AfterDot:
                if (data[at] == '\r')
                    ++at, state = AfterDotCr;
                else if (data[at] == '\n')
                    ++at, complete = true;
                else
                    state = Inside;
                break;
            case AfterDotCr:
                if (data[at] == '\n') {
                    ++at, complete = true;
                } else {
                    sink.append("\r", 1);
                    ++received;
                    state = Inside;
                }
                break;
            }
        }
        inputRead_ = at;
        // Progress is reported after each batch, but not for listings (message 0). A progress
        // callback returning false stops the transfer unless the body has just completed.
        const bool goOn = !message || !progress_ || progress_(message, received);
        if (complete)
            return true;
        // Stopping mid-body leaves unread reply bytes on the stream, so the connection is dropped.
        if (!goOn || stopRequested_)
            return failCommand(QStringLiteral("接收已停止"));
        if (!receiveMore())
            return false;
    }
}

bool Pop3Client::command(const QByteArray &command)
{
    // Outstanding RETR replies come first on the stream, so a new command's answer could not be
    // told apart from them.
    if (!sentAhead_.empty())
        return failCommand(QStringLiteral("命令次序错误：还有邮件未读取"));
    return send(command) && readStatus();
}

bool Pop3Client::status(int *count, qint64 *totalSize)
{
    if (!command("STAT"))
        return false;
    // "+OK 3 12345" gives a count of 3 and a total of 12345 bytes.
    const QList<QByteArray> parts = serverReply_.simplified().split(' ');
    bool countOk = false, sizeOk = false;
    if (parts.size() >= 3) {
        *count = parts[1].toInt(&countOk);
        *totalSize = parts[2].toLongLong(&sizeOk);
    }
    return countOk && sizeOk ? true : fail(QStringLiteral("服务器的回答无法识别"));
}

bool Pop3Client::sizes(QList<qint64> *sizes)
{
    QByteArray body;
    if (!command("LIST") || !readBody(body, 0))
        return false;
    sizes->clear();
    for (const QByteArray &line : replyLines(body)) {
        int number = 0;
        QByteArray rest;
        // Numbers must run 1, 2, 3 without gaps, so index i of sizes always holds message i + 1.
        if (!splitListing(line, &number, &rest) || number != sizes->size() + 1)
            return fail(QStringLiteral("服务器的邮件大小列表无法识别"));
        sizes->append(rest.toLongLong());
    }
    return true;
}

QString Pop3Client::uniqueId(int message)
{
    if (!uniqueIdsRead_) {
        uniqueIdsRead_ = true;  // also when refused: asked once per connection
        QByteArray body;
        if (!command("UIDL") || !readBody(body, 0))
            return QString();
        uniqueIds_.clear();
        for (const QByteArray &line : replyLines(body)) {
            int number = 0;
            QByteArray rest;
            // Malformed lines are skipped; a message without an id yields an empty string from
            // value().
            if (splitListing(line, &number, &rest))
                uniqueIds_.insert(number, QString::fromUtf8(rest));
        }
    }
    return uniqueIds_.value(message);
}

std::unique_ptr<RawMessage> Pop3Client::retrieve(int message, qint64 expectedSize, int lastMessage)
{
    // The message asked for must be the oldest outstanding RETR. With pipelining, retrieve(1, …,
    // 10) sends RETR 1 and then RETR 2 to 5; retrieve(2) takes 2 off the queue and sends RETR 6.
    if (sentAhead_.empty()) {
        if (!send("RETR " + QByteArray::number(message)))
            return nullptr;
    } else if (sentAhead_.front() == message) {
        sentAhead_.pop_front();
    } else {
        failCommand(QStringLiteral("命令次序错误：还有邮件未读取"));
        return nullptr;
    }
    if (offersPipelining_) {
        // Further requests start after the last one sent and never pass lastMessage.
        for (int next = (sentAhead_.empty() ? message : sentAhead_.back()) + 1;
             next <= lastMessage && sentAhead_.size() < kRetrievesAhead; ++next) {
            if (!send("RETR " + QByteArray::number(next)))
                return nullptr;
            sentAhead_.push_back(next);
        }
    }
    if (!readStatus())
        return nullptr;
    // The expected size is handed to the sink, which receives the unstuffed body.
    auto raw = std::make_unique<RawMessage>(expectedSize);
    if (!readBody(*raw, message))
        return nullptr;
    return raw;
}

// POP3 carries out deletions only when QUIT ends the session, so a dropped connection leaves the
// messages in place.
bool Pop3Client::deleteMessage(int message) { return command("DELE " + QByteArray::number(message)); }

void Pop3Client::disconnect()
{
    // QUIT is sent only while the stream is in step and no stop has been asked for; otherwise the
    // connection is simply closed.
    if (handle_ && sentAhead_.empty() && !stopRequested_ && send("QUIT"))
        readStatus();
    if (handle_)
        curl_easy_cleanup(handle_);
    handle_ = nullptr;
    connection_.detach();
    sentAhead_.clear();
    input_.clear();
    inputRead_ = 0;
    uniqueIds_.clear();
    // The UIDL listing is asked for again on the next connection.
    uniqueIdsRead_ = false;
}

// A nonzero return makes curl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
int Pop3Client::checkStop(void *self, long long, long long, long long, long long)
{
    return static_cast<Pop3Client *>(self)->stopRequested_ ? 1 : 0;
}

// curl's debug callback: HEADER_OUT and HEADER_IN carry the protocol lines sent and received while
// curl logs in.
int Pop3Client::watchServer(CURL *, int type, char *data, size_t size, void *self)
{
    auto *client = static_cast<Pop3Client *>(self);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    // Of the client's lines only CAPA counts: the server's next line answers it.
    if (type == CURLINFO_HEADER_OUT) {
        if (line.compare("CAPA", Qt::CaseInsensitive) == 0)
            client->capaSent_ = true;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    // The first server line after CAPA is its answer; -ERR there is what makes connect() try the
    // manual upgrade.
    if (client->capaSent_ && !client->capaAnswered_) {
        client->capaAnswered_ = true;
        client->capaRefused_ = line.startsWith("-ERR");
    }
    // Capability lines are matched whole after trimming, so a line with arguments after the
    // keyword is not counted.
    if (line.compare("STLS", Qt::CaseInsensitive) == 0)
        client->offersStls_ = true;
    if (line.compare("PIPELINING", Qt::CaseInsensitive) == 0)
        client->offersPipelining_ = true;
    // The latest status line is kept so describe() can quote a -ERR reason.
    if (line.startsWith("+OK") || line.startsWith("-ERR"))
        client->serverReply_ = line;
    return 0;
}

}  // namespace qm
