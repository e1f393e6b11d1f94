// Speed and memory of POP3 retrieval into the mail store, against the local
// test server that bench/pop3_retrieval_bench.sh starts and fills.
#include "app/user_files.h"
#include "mail/pop3_retrieval.h"
#include "resident_memory.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace qm;
using namespace qm::bench;

namespace {

struct Server {
    QString dir;  // the server's own folder, named in the fixture's ports file
    int port = 0;
    Server()
    {
        QFile ports(qEnvironmentVariable("QM_POP3_SERVER_DIR") + QStringLiteral("/ports"));
        if (ports.open(QIODevice::ReadOnly))
            for (const QByteArray &line : ports.readAll().split('\n')) {
                if (line.startsWith("ROOT="))
                    dir = QFile::decodeName(line.mid(5));
                if (line.startsWith("PLAIN="))
                    port = line.mid(6).toInt();
            }
        qputenv("QUILLMERE_CA_FILE", QFile::encodeName(dir + QStringLiteral("/ca/ca.pem")));
    }
};

// One whole retrieval into the store of the data folder, from connecting to
// the last commit; the number of messages stored.
int retrieveInto(const QString &dataPath, const Server &server, benchmark::State &state)
{
    Pop3Retrieval retrieval(dataPath + QStringLiteral("/邮件信息"), dataPath + QStringLiteral("/附件信息"));
    int rows = 0;
    QString failure;
    QObject::connect(&retrieval, &Pop3Retrieval::rowReady, [&rows] { ++rows; });
    QObject::connect(&retrieval, &Pop3Retrieval::failed, [&failure](const QString &text) { failure = text; });
    QEventLoop loop;
    QObject::connect(&retrieval, &Pop3Retrieval::ended, &loop, &QEventLoop::quit);
    QObject::connect(&retrieval, &Pop3Retrieval::connectionMade, [&state](bool connected, const QString &error) {
        if (!connected)
            state.SkipWithError(qPrintable(error));
    });
    retrieval.start({QStringLiteral("127.0.0.1"), server.port, QStringLiteral("qm"), QStringLiteral("secret")});
    loop.exec();
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    return rows;
}

// retrieveInto() a fresh data folder, made and removed outside the timing as
// mpop's maildir is.
int retrieveAll(const Server &server, benchmark::State &state)
{
    state.PauseTiming();
    auto data = std::make_unique<QTemporaryDir>();
    createMissingUserFiles(data->path(), QString(), nullptr);
    state.ResumeTiming();
    const int rows = retrieveInto(data->path(), server, state);
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
    return rows;
}

// The mailbox as the script filled it: every message, end to end.
void BM_RetrieveMailbox(benchmark::State &state)
{
    const Server server;
    int messages = 0;
    for (auto _ : state)
        messages += retrieveAll(server, state);
    state.counters["messages_per_s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RetrieveMailbox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The rise of the resident memory over the run, for a mailbox of one large
// message: run it alone in its process.
void BM_RetrieveLargeMessageMemory(benchmark::State &state)
{
    const Server server;
    const double before = residentMegabytes();
    for (auto _ : state)
        retrieveAll(server, state);
    state.counters["rss_rise_MB"] = peakResidentMegabytes() - before;
}
BENCHMARK(BM_RetrieveLargeMessageMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Delivers `count` small messages after the `first` of the mailbox.
void deliver(const Server &server, int first, int count)
{
    const QString box = server.dir + QStringLiteral("/mail/qm/new/");
    for (int number = first; number < first + count; ++number) {
        QFile file(box + QStringLiteral("%1.M1P1.qm").arg(1000000000 + number));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("From: Sender %1 <s%1@example.com>\r\nTo: qm@example.com\r\nSubject: 第%1封\r\n"
                                  "Message-ID: <%1@example.com>\r\nDate: Mon, 14 Dec 2026 09:30:00 +0800\r\n\r\n"
                                  "这是第%1封测试邮件，用来衡量只接收新邮件的速度。\r\n")
                       .arg(number)
                       .toUtf8());
    }
}

// A second "接收邮件" on a mailbox of 5,000 messages of which 10 are new,
// from connecting to the last commit. The mailbox is emptied and filled
// here, and retrieved whole once before the timing.
void BM_ReceiveTenNewOfFiveThousand(benchmark::State &state)
{
    const Server server;
    for (const char *folder : {"/mail/qm/new", "/mail/qm/cur"}) {
        QDir box(server.dir + QLatin1String(folder));
        for (const QString &name : box.entryList(QDir::Files))
            box.remove(name);
    }
    QFile::remove(server.dir + QStringLiteral("/mail/qm/dovecot-uidlist"));
    constexpr int kStored = 5000;
    constexpr int kNew = 10;
    deliver(server, 0, kStored);
    QTemporaryDir data;
    createMissingUserFiles(data.path(), QString(), nullptr);
    if (retrieveInto(data.path(), server, state) != kStored)
        state.SkipWithError("the first retrieval stored too few messages");
    int delivered = kStored;
    int fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        deliver(server, delivered, kNew);
        delivered += kNew;
        state.ResumeTiming();
        fetched = retrieveInto(data.path(), server, state);
    }
    state.counters["fetched"] = fetched;
}
BENCHMARK(BM_ReceiveTenNewOfFiveThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
