#pragma once

#include <QByteArray>
#include <atomic>

typedef void CURL;

namespace qm {

// The connection that curl opened, upgraded and logged in on (connect only),
// spoken on directly by the POP3 and SMTP clients: whole writes and reads
// of what has arrived, each wait bounded by a time-out and cut short soon
// after a stop request. Does not own the handle. One thread at a time; the
// stop flag may be set from any thread.
class MailConnection {
public:
    enum class Outcome { Done, Stopped, TimedOut, Lost };

    // handle and socket: what curl connected; stop: the flag to watch.
    void attach(CURL *handle, int socket, int timeoutMs, const std::atomic<bool> *stop);
    void detach() { handle_ = nullptr; socket_ = -1; }
    bool isAttached() const { return handle_ != nullptr; }

    // Writes all of the bytes.
    Outcome send(const char *data, qsizetype size);
    Outcome send(const QByteArray &bytes) { return send(bytes.constData(), bytes.size()); }
    // Appends what arrives next (at least one byte) to input; a connection
    // closed by the server is Lost.
    Outcome receive(QByteArray &input, qsizetype chunk);

private:
    Outcome wait(short events);

    CURL *handle_ = nullptr;
    int socket_ = -1;
    int timeoutMs_ = 0;
    const std::atomic<bool> *stop_ = nullptr;
};

}  // namespace qm
