#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <atomic>
#include <functional>
#include <thread>

namespace qm::test {

// A server of a few lines for protocol tests: listens on 127.0.0.1, greets
// each client it accepts (one after another), answers each line the client
// sends with what `answer` returns (nothing for an empty reply, the
// connection closed for a null one) and keeps every line it was sent. Runs
// on a thread of its own from construction to destruction; `answer` is
// called on that thread.
class ScriptedPeer {
public:
    using Answer = std::function<QByteArray(const QByteArray &line)>;
    ScriptedPeer(QByteArray greeting, Answer answer);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    int port() const { return port_; }
    // Every line received so far, without its line end.
    QList<QByteArray> received() const;
    // How many clients have connected so far.
    int connections() const;

private:
    void serve();
    void talk(int client);

    QByteArray greeting_;
    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    mutable QMutex lock_;
    QList<QByteArray> received_;
    int connections_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

}  // namespace qm::test
