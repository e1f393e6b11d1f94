/*
 * Drives an attached curl handle's raw send and receive. When curl answers CURLE_AGAIN, wait()
 * polls the socket in slices of at most 100 ms until it is ready, the timeout passes or the stop
 * flag is set. attach() must come first; before it, send and receive report Lost.
 */
#include "platform/mail/mail_connection.h"

#include <QElapsedTimer>
#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace qm {

void MailConnection::attach(CURL *handle, int socket, int timeoutMs, const std::atomic<bool> *stop)
{
    handle_ = handle;
    socket_ = socket;
    timeoutMs_ = timeoutMs;
    stop_ = stop;
}

MailConnection::Outcome MailConnection::wait(short events)
{
    // The clock restarts on each call, so timeoutMs bounds each stall rather than the whole
    // transfer.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (stop_ && *stop_)
            return Outcome::Stopped;
        const qint64 left = timeoutMs_ - waited.elapsed();
        if (left <= 0)
            return Outcome::TimedOut;
        // Short slices, so that a stop request is seen soon.
        pollfd watched{socket_, events, 0};
        const int ready = ::poll(&watched, 1, int(std::min<qint64>(left, 100)));
        if (ready > 0)
            return Outcome::Done;
        // A poll interrupted by a signal (EINTR) is retried; any other error ends the connection.
        if (ready < 0 && errno != EINTR)
            return Outcome::Lost;
    }
}

MailConnection::Outcome MailConnection::send(const char *data, qsizetype size)
{
    if (!handle_)
        return Outcome::Lost;
    qsizetype done = 0;
    while (done < size) {
        size_t sent = 0;
        const CURLcode result = curl_easy_send(handle_, data + done, size_t(size - done), &sent);
        if (result == CURLE_AGAIN) {
            if (const Outcome waited = wait(POLLOUT); waited != Outcome::Done)
                return waited;
            continue;
        }
        if (result != CURLE_OK)
            return Outcome::Lost;
        // curl may take only part of the data; the loop continues from where it stopped.
        done += qsizetype(sent);
    }
    return Outcome::Done;
}

MailConnection::Outcome MailConnection::receive(QByteArray &input, qsizetype chunk)
{
    if (!handle_)
        return Outcome::Lost;
    const qsizetype kept = input.size();
    // Room for up to chunk new bytes is added after the bytes already held; a stop or timeout
    // shrinks input back to what it held before.
    input.resize(kept + chunk);
    for (;;) {
        size_t received = 0;
        const CURLcode result = curl_easy_recv(handle_, input.data() + kept, size_t(chunk), &received);
        if (result == CURLE_AGAIN) {
            if (const Outcome waited = wait(POLLIN); waited == Outcome::Done)
                continue;
            else {
                input.resize(kept);
                return waited;
            }
        }
        input.resize(kept + (result == CURLE_OK ? qsizetype(received) : 0));
        // CURLE_OK with zero bytes means the peer closed the connection, which is reported as
        // Lost.
        return result == CURLE_OK && received > 0 ? Outcome::Done : Outcome::Lost;
    }
}

}  // namespace qm
