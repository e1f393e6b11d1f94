/*
 * Runs a line server over POSIX sockets on a background thread, one client at a time. The
 * constructor binds the loopback address, reads back the port the system chose and starts serve,
 * which accepts clients and hands each to talk to greet, split input into lines and reply.
 * received_ and connections_ are shared with the test thread under lock_, and stopping_ ends both
 * loops.
 */
#include "support/scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::test {

ScriptedPeer::ScriptedPeer(QByteArray greeting, Answer answer)
    : greeting_(std::move(greeting)), answer_(std::move(answer))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the address lets bind pick a free port; getsockname then reads the chosen one into
    // the same address.
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
}

QList<QByteArray> ScriptedPeer::received() const
{
    QMutexLocker locked(&lock_);
    return received_;
}

int ScriptedPeer::connections() const
{
    QMutexLocker locked(&lock_);
    return connections_;
}

void ScriptedPeer::serve()
{
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 100 ms poll timeout lets the loop see stopping_ at least every tenth of a second
        // instead of blocking in accept.
        if (::poll(&waiting, 1, 100) <= 0 || !(waiting.revents & POLLIN))
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        {
            QMutexLocker locked(&lock_);
            ++connections_;
        }
        talk(client);
        ::close(client);
    }
}

void ScriptedPeer::talk(int client)
{
    const auto write = [client](const QByteArray &bytes) {
        return ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    };
    QByteArray input;
    bool open = write(greeting_);
    while (open && !stopping_) {
        const qsizetype end = input.indexOf('\n');
        if (end < 0) {
            char buffer[65536];
            pollfd readable{client, POLLIN, 0};
            const int ready = ::poll(&readable, 1, 100);
            if (ready == 0)
                continue;
            // A poll error is treated like a closed connection, as is recv returning 0 at end of
            // stream.
            const ssize_t got = ready > 0 ? ::recv(client, buffer, sizeof buffer, 0) : -1;
            if (got <= 0)
                break;
            input.append(buffer, got);
            continue;
        }
        QByteArray line = input.left(end);
        // Both \n and \r\n line ends are accepted; e.g. input "EHLO x\r\nQUIT" yields the line
        // "EHLO x" and keeps "QUIT" until its \n arrives.
        if (line.endsWith('\r'))
            line.chop(1);
        input.remove(0, end + 1);
        {
            QMutexLocker locked(&lock_);
            received_.append(line);
        }
        const QByteArray reply = answer_(line);
        // A null reply closes the connection, an empty one sends nothing and keeps reading, and a
        // send that is short or fails also closes it.
        open = !reply.isNull() && (reply.isEmpty() || write(reply));
    }
}

}  // namespace qm::test
