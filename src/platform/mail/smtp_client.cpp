/*
 * Sends mail over SMTP, one message per connection. connect has curl reach the server in
 * connect-only mode, set up implicit TLS or try STARTTLS, and greet it; Login records the server's
 * lines through curl's debug callback to learn whether STARTTLS was offered and accepted and which
 * AUTH mechanisms were listed. The socket and handle then pass to connection_, and the client runs
 * AUTH, MAIL FROM, RCPT TO and DATA itself through command and readReply, with input_ holding
 * bytes not yet consumed. send builds the message, delivers it and always closes afterwards, so
 * each further message needs a new connect. lastOutcome_ records how the last transfer ended and
 * decides whether close sends QUIT; cancelled_ is read by curl's progress callback and handed to
 * connection_.
 */
#include "platform/mail/smtp_client.h"

#include "platform/mail/certificate_policy.h"
#include "platform/mail/mail_libraries.h"
#include "platform/mail/outgoing_message.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// Accepts dot-separated labels of word characters and hyphens, Unicode letters included, with an
// optional trailing dot ("mail.example.com."), or, only when a colon is present, a bare IPv6
// literal of hex digits, colons and dots; "a b" and "[::1]" both fail.
bool isValidHost(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[\\w-]+(\\.[\\w-]+)*\\.?$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    return name.match(host).hasMatch() || (host.contains(u':') && ipv6.match(host).hasMatch());
}

// The name this machine greets the server with.
QByteArray greetingName()
{
    // Characters outside Latin-1 become '?' and are then removed with everything else except ASCII
    // letters, digits, '-' and '.', so a name that loses every character falls back to localhost.
    QByteArray name = QSysInfo::machineHostName().toLatin1();
    name.removeIf([](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'); });
    return name.isEmpty() ? QByteArrayLiteral("localhost") : name;
}

// The most bytes handed to the connection at a time while the message goes
// out, and read from it at a time.
constexpr qsizetype kChunk = 256 * 1024;

// Connecting with curl: it reaches the server, sets up TLS and logs in,
// then leaves the connection to the client. Keeps the server's answers for
// the reason of a failure.
class Login {
public:
    Login(const SmtpServer &server, const std::atomic<bool> &cancelled);
    ~Login() { curl_easy_cleanup(handle_); }
    Login(const Login &) = delete;
    Login &operator=(const Login &) = delete;

    CURLcode perform();
    // The connected handle and its socket, now the caller's.
    CURL *release(int *socket);
    bool serverOffersStartTls() const;
    // The login mechanisms of the server's last EHLO answer, upper case.
    QStringList loginMechanisms() const;
    // The server answered STARTTLS with its go-ahead.
    bool startedTls() const { return startTlsAccepted_; }
    QString reason(CURLcode code) const;

private:
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const SmtpServer &server_;
    const std::atomic<bool> &cancelled_;
    CURL *handle_;
    QList<QByteArray> replyLines_;  // every line the server sent
    bool startTlsSent_ = false;
    bool startTlsAnswered_ = false;
    bool startTlsAccepted_ = false;
};

// The comma expression makes startMailLibraries run before curl_easy_init. An IPv6 host gets
// brackets in the URL, and the URL path carries greetingName, which curl uses as its EHLO domain.
Login::Login(const SmtpServer &server, const std::atomic<bool> &cancelled)
    : server_(server), cancelled_(cancelled), handle_((startMailLibraries(), curl_easy_init()))
{
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    const QByteArray url = (server.implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
                           + host.toUtf8() + ':' + QByteArray::number(server.port) + '/' + greetingName();
    // Whole seconds, rounded up and at least 1: 2500 ms gives 3 s, and 0 ms gives 1 s.
    const long seconds = std::max(1, (server.timeoutMs + 999) / 1000);
    curl_easy_setopt(handle_, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle_, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.timeoutMs));
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // Progress calls must be turned on for onProgress, the cancel check, to be called at all.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &Login::onProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    // curl calls onDebug only when verbose output is on, and onDebug is the only way the server's
    // EHLO and STARTTLS lines reach this class.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &Login::onDebug);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    // curl goes as far as STARTTLS and leaves the login to the client, so
    // that every session it opened can still be ended with QUIT: whether
    // the connection is encrypted enough for what follows is checked after.
    curl_easy_setopt(handle_, CURLOPT_USE_SSL, CURLUSESSL_TRY);
    applyCertificatePolicy(handle_);
}

CURLcode Login::perform()
{
    // Verbose output is switched off once perform returns, so replyLines_ keeps only the
    // connecting dialogue.
    const CURLcode code = curl_easy_perform(handle_);
    // The dialogue after the login is the client's own.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 0L);
    return code;
}

// Fails, returning null and keeping the handle, when curl reports no active socket. On success
// handle_ becomes null, so the destructor's curl_easy_cleanup does nothing and the caller must
// clean the handle up.
CURL *Login::release(int *socket)
{
    curl_socket_t active = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle_, CURLINFO_ACTIVESOCKET, &active) != CURLE_OK || active == CURL_SOCKET_BAD)
        return nullptr;
    *socket = int(active);
    return std::exchange(handle_, nullptr);
}

bool Login::serverOffersStartTls() const
{
    // Looks at every recorded line, so "250-STARTTLS" in any EHLO answer counts, in any letter
    // case.
    static const QRegularExpression startTls(QStringLiteral("^250[ -]STARTTLS\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return std::any_of(replyLines_.begin(), replyLines_.end(),
                       [](const QByteArray &line) { return startTls.match(QString::fromLatin1(line)).hasMatch(); });
}

QStringList Login::loginMechanisms() const
{
    // Searches from the newest line, so the EHLO repeated after STARTTLS takes precedence:
    // "250-AUTH PLAIN LOGIN" and "250 AUTH=login" give ["PLAIN","LOGIN"] and ["LOGIN"].
    static const QRegularExpression auth(QStringLiteral("^250[ -]AUTH[ =](.*)$"), QRegularExpression::CaseInsensitiveOption);
    for (auto line = replyLines_.rbegin(); line != replyLines_.rend(); ++line) {
        const QRegularExpressionMatch match = auth.match(QString::fromLatin1(*line));
        if (match.hasMatch())
            return match.captured(1).toUpper().split(u' ', Qt::SkipEmptyParts);
    }
    return {};
}

QString Login::reason(CURLcode code) const
{
    // The last complete answer, when it was a refusal.
    QString refusal;
    // Skips continuation lines ("250-...") and stops at the last final line, three digits followed
    // by a space or by nothing. "535 5.7.8 bad" is kept as the refusal, while "250 OK" stops the
    // search with no refusal.
    for (auto line = replyLines_.rbegin(); line != replyLines_.rend(); ++line) {
        if (line->size() >= 3 && (line->size() == 3 || line->at(3) == ' ')) {
            if (line->startsWith('4') || line->startsWith('5'))
                refusal = QString::fromUtf8(*line);
            break;
        }
    }
    QString what;
    switch (code) {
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
        what = unreadableCertificatesReason();
        break;
    case CURLE_USE_SSL_FAILED:
        what = QStringLiteral("服务器不接受加密连接");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        what = QStringLiteral("已取消");
        break;
    default:
        // Without a recorded refusal the cause is taken as a broken exchange, with one as the
        // server saying no.
        what = refusal.isEmpty() ? QStringLiteral("与邮件服务器的通信中断") : QStringLiteral("邮件服务器拒绝了请求");
        break;
    }
    return refusal.isEmpty() ? what : QStringLiteral("%1（服务器答复：%2）").arg(what, refusal);
}

int Login::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    auto *login = static_cast<Login *>(self);
    // Outgoing header data is what curl writes to the server; its STARTTLS command is recognised
    // here so the next answer can be tied to it.
    if (type == CURLINFO_HEADER_OUT && QByteArray(data, qsizetype(size)).trimmed().compare("STARTTLS", Qt::CaseInsensitive) == 0)
        login->startTlsSent_ = true;
    if (type == CURLINFO_HEADER_IN) {
        // One call can bring several lines; splitting on LF and trimming also drops the CR.
        for (const QByteArray &line : QByteArray(data, static_cast<qsizetype>(size)).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            login->replyLines_.append(trimmed);
            // Only the first nonempty line after STARTTLS decides, and 220 means the server agreed
            // to start TLS.
            if (login->startTlsSent_ && !login->startTlsAnswered_) {
                login->startTlsAnswered_ = true;
                login->startTlsAccepted_ = trimmed.startsWith("220");
            }
        }
    }
    return 0;
}

int Login::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which reason reports as
    // cancelled.
    return static_cast<Login *>(self)->cancelled_ ? 1 : 0;
}

// The message as it goes out after DATA: every line that begins with "."
// gets a second one, and the end mark follows the last line end.
QByteArray dotStuffed(const QByteArray &bytes)
{
    // Searching for "\n." misses a dot at the very start, hence the separate check before the
    // loop. "Hi\r\n.x" becomes "Hi\r\n..x\r\n.\r\n", and empty input becomes "\r\n.\r\n".
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 64 + 8);
    qsizetype from = 0;
    if (bytes.startsWith('.'))
        out.append('.');
    for (qsizetype dot = bytes.indexOf("\n.", from); dot >= 0; dot = bytes.indexOf("\n.", from)) {
        out.append(bytes.constData() + from, dot + 1 - from);
        out.append('.');
        from = dot + 1;
    }
    out.append(bytes.constData() + from, bytes.size() - from);
    if (!out.endsWith("\r\n"))
        out.append("\r\n");
    out.append(".\r\n");
    return out;
}

QString joinedAddresses(const QStringList &addresses) { return addresses.join(QStringLiteral("、")); }

}  // namespace

// Via disconnect, sends QUIT if a session is open and nothing was cancelled.
SmtpClient::~SmtpClient() { disconnect(); }

bool SmtpClient::connect(const QString &server, int port, const QString &user, const QString &password,
                         int timeoutMs)
{
    // Ends any earlier session first. The two input checks below fail before any network traffic,
    // and connect returns false with lastError_ set.
    close(true);
    lastError_.clear();
    lastOutcome_ = MailConnection::Outcome::Done;
    const bool implicitTls = port == implicitTlsPort_;
    const SmtpServer found{server.trimmed(), port, user, password, timeoutMs, implicitTls};
    if (!isValidHost(found.host)) {
        lastError_ = QStringLiteral("服务器地址“%1”不对").arg(server);
        return false;
    }
    if (port < 1 || port > 65535) {
        lastError_ = QStringLiteral("端口 %1 不对").arg(port);
        return false;
    }
    Login login(found, cancelled_);
    const CURLcode code = login.perform();
    int socket = -1;
    // Success from curl without a usable socket is reported as a failure to connect.
    CURL *handle = code == CURLE_OK ? login.release(&socket) : nullptr;
    if (!handle) {
        lastError_ = login.reason(code == CURLE_OK ? CURLE_COULDNT_CONNECT : code);
        return false;
    }
    server_ = found;
    handle_ = handle;
    connection_.attach(handle, socket, timeoutMs, &cancelled_);
    // With encryption missing, a server that offered STARTTLS means it was refused or failed and
    // the session stops. Without STARTTLS and with a user name, it stops so the password is never
    // sent in clear. With no user name, the plain session stays open without logging in.
    const bool encrypted = implicitTls || login.startedTls();
    // Never plain text after a STARTTLS that failed, login or not.
    if (!encrypted && login.serverOffersStartTls())
        lastError_ = login.reason(CURLE_USE_SSL_FAILED);
    else if (!encrypted && !user.isEmpty())
        lastError_ = QStringLiteral("服务器不支持加密连接，为保护密码未登录（服务器须在 %1 端口提供 TLS，"
                                    "或提供 STARTTLS）")
                         .arg(implicitTlsPort_);
    else if (!user.isEmpty())
        lastError_ = logIn(login.loginMechanisms());
    if (lastError_.isEmpty())
        return true;
    // QUIT is sent only while the last transfer went normally, because after a timeout or a lost
    // link the dialogue is out of step.
    close(lastOutcome_ == MailConnection::Outcome::Done);
    return false;
}

// An empty mechanism list also chooses PLAIN. PLAIN sends the user and password in a single line:
// user "a" and password "b" give "AUTH PLAIN AGEAYg==". LOGIN sends each of them in answer to a
// 334 prompt.
QString SmtpClient::logIn(const QStringList &mechanisms)
{
    const QByteArray user = server_.user.toUtf8();
    const QByteArray password = server_.password.toUtf8();
    Reply reply;
    // PLAIN unless the server names LOGIN alone; both cross TLS only.
    const bool plain = mechanisms.contains(QStringLiteral("PLAIN")) || !mechanisms.contains(QStringLiteral("LOGIN"));
    bool exchanged = false;
    if (plain) {
        exchanged = command("AUTH PLAIN " + ('\0' + user + '\0' + password).toBase64(), &reply);
    } else {
        exchanged = command("AUTH LOGIN", &reply);
        if (exchanged && reply.code == 334)
            exchanged = command(user.toBase64(), &reply);
        if (exchanged && reply.code == 334)
            exchanged = command(password.toBase64(), &reply);
    }
    if (!exchanged) {
        if (lastOutcome_ == MailConnection::Outcome::Stopped)
            return QStringLiteral("已取消");
        if (lastOutcome_ == MailConnection::Outcome::TimedOut)
            return QStringLiteral("服务器 %1 秒内没有回应").arg(std::max(1, (server_.timeoutMs + 999) / 1000));
        return QStringLiteral("与邮件服务器的通信中断");
    }
    if (reply.code == 235)
        return QString();
    // A refusal in the middle of LOGIN leaves the server waiting for a line.
    if (reply.code == 334)
        command("*", &reply);
    return QStringLiteral("服务器拒绝登录，请检查用户名和密码（服务器答复：%1）").arg(reply.text);
}

// Each line's code is read from its first three characters, and "250-a\r\n250 b\r\n" yields {250,
// "250-a\n250 b"}. Bytes after the final line stay in input_ for the next call. A line that is too
// long or has no code returns false while lastOutcome_ stays Done, which lostReason reports as an
// unreadable answer.
bool SmtpClient::readReply(Reply *reply)
{
    QStringList lines;
    for (;;) {
        const qsizetype end = input_.indexOf('\n');
        if (end < 0) {
            if (input_.size() > kChunk)  // no SMTP server's line
                return false;
            lastOutcome_ = connection_.receive(input_, kChunk);
            if (lastOutcome_ != MailConnection::Outcome::Done)
                return false;
            continue;
        }
        const QByteArray line = input_.left(end).trimmed();
        input_.remove(0, end + 1);
        bool number = false;
        const int code = line.left(3).toInt(&number);
        if (!number || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
            return false;
        lines.append(QString::fromUtf8(line));
        if (line.size() == 3 || line[3] == ' ') {
            *reply = {code, lines.join(u'\n')};
            return true;
        }
    }
}

// Reads a reply only after the whole line, with CRLF added, was sent.
bool SmtpClient::command(const QByteArray &line, Reply *reply)
{
    lastOutcome_ = connection_.send(line + "\r\n");
    return lastOutcome_ == MailConnection::Outcome::Done && readReply(reply);
}

QString SmtpClient::lostReason(MailConnection::Outcome outcome) const
{
    switch (outcome) {
    case MailConnection::Outcome::Stopped: return QStringLiteral("发送已中止，邮件没有发送");
    case MailConnection::Outcome::TimedOut:
        return QStringLiteral("服务器 %1 秒内没有回应，邮件没有发送").arg(std::max(1, (server_.timeoutMs + 999) / 1000));
    // Done here means the link worked but readReply could not parse the server's answer.
    case MailConnection::Outcome::Done: return QStringLiteral("服务器的答复无法识别，邮件没有发送");
    case MailConnection::Outcome::Lost: break;
    }
    return QStringLiteral("与邮件服务器的连接中断，邮件没有发送");
}

void SmtpClient::close(bool withQuit)
{
    // The answer to QUIT is not checked.
    if (handle_ && withQuit && !cancelled_) {
        Reply reply;
        command("QUIT", &reply);
    }
    // The connection is detached before the handle it uses is cleaned up, and input_ is cleared so
    // leftover bytes cannot reach the next session.
    connection_.detach();
    if (handle_)
        curl_easy_cleanup(handle_);
    handle_ = nullptr;
    input_.clear();
}

bool SmtpClient::addAttachment(const QString &path)
{
    // The absolute path is stored, so a later change of working directory has no effect. Each
    // access to attachments_ takes attachmentsLock_.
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
                         const QString &bcc, const QString &from, const QDateTime &date,
                         const MessageThread &thread)
{
    // After every send the connection is closed, so this also catches a second send without a new
    // connect.
    if (!handle_)
        return QStringLiteral("没有连上邮件服务器，邮件没有发送");
    const BuiltMessage message = buildMessage({subject, body, to, cc, bcc, from, attachments(), date, thread});
    const QString result = message.error.isEmpty()
                               ? deliver(message.sender.toUtf8(), message.recipients, message.bytes)
                               : message.error;
    close(lastOutcome_ == MailConnection::Outcome::Done);
    return result;
}

QString SmtpClient::deliver(const QByteArray &sender, const QStringList &recipients, const QByteArray &bytes)
{
    Reply reply;
    if (!command("MAIL FROM:<" + sender + '>', &reply))
        return lostReason(lastOutcome_);
    // 530 with no user name configured gets a hint to enter login details.
    if (reply.code == 530 && server_.user.isEmpty())
        return QStringLiteral("服务器要求登录，请填写用户名和密码，邮件没有发送（服务器答复：%1）").arg(reply.text);
    if (reply.code / 100 != 2)
        return QStringLiteral("服务器不接受发信人 %1：%2，邮件没有发送").arg(QString::fromUtf8(sender), reply.text);
    QStringList accepted, refusals;
    // Every recipient is tried, so the reason lists each refused address, not only the first.
    for (const QString &recipient : recipients) {
        if (!command("RCPT TO:<" + recipient.toUtf8() + '>', &reply))
            return lostReason(lastOutcome_);
        if (reply.code / 100 == 2)
            accepted.append(recipient);
        else
            refusals.append(QStringLiteral("收件人 %1 被服务器拒绝：%2").arg(recipient, reply.text));
    }
    // Returning before DATA drops the whole transaction. The close in send then sends QUIT, so the
    // recipients already accepted get nothing.
    if (!refusals.isEmpty()) {
        // Nobody gets a mail that did not reach everyone it names.
        QString reason = refusals.join(QStringLiteral("；\n"));
        reason += accepted.isEmpty()
                      ? QStringLiteral("。\n邮件没有发送")
                      : QStringLiteral("。\n邮件没有发送给任何人，服务器本来接受的 %1 也没有收到").arg(joinedAddresses(accepted));
        return reason;
    }
    if (!command("DATA", &reply))
        return lostReason(lastOutcome_);
    if (reply.code != 354)
        return QStringLiteral("服务器不接受邮件内容：%1，邮件没有发送").arg(reply.text);
    const QByteArray stuffed = dotStuffed(bytes);
    for (qsizetype sent = 0; sent < stuffed.size();) {
        const qsizetype size = std::min(kChunk, stuffed.size() - sent);
        lastOutcome_ = connection_.send(stuffed.constData() + sent, size);
        if (lastOutcome_ != MailConnection::Outcome::Done)
            return lostReason(lastOutcome_);
        sent += size;
        // Reports bytes of the unstuffed message, capped because stuffing adds bytes: a 1000-byte
        // message stuffed to 1010 reports 1000 of 1000 at the end.
        if (progress_)
            progress_(std::min(sent, bytes.size()), bytes.size());
    }
    // The server answers only after the end mark, with its verdict on the whole message.
    if (!readReply(&reply))
        return lostReason(lastOutcome_);
    if (reply.code / 100 != 2)
        return QStringLiteral("邮件服务器拒绝了邮件：%1").arg(reply.text);
    return QString();
}

void SmtpClient::disconnect()
{
    close(true);
    // Clears a cancel request so the next connect is not aborted at once.
    cancelled_ = false;
}

}  // namespace qm
