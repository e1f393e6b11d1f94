// Sending a message with a 10 MB attachment to the local SMTP sink: the
// program's client (building the message included) against msmtp sending
// the same bytes to the same listener. Run through smtp_send_bench.sh, which
// starts the sink and installs msmtp.
#include "platform/mail/outgoing_message.h"
#include "platform/mail/smtp_client.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// 10 × 1024 × 1024 = 10,485,760 bytes.
constexpr qsizetype attachmentSize = 10 * 1024 * 1024;

// Filled by prepare() from the sink folder's ready.json before any benchmark runs.
struct Sink {
    QString folder;
    int port = 0;  // the STARTTLS listener
    QString password;
};

Sink &sink()
{
    static Sink found;
    return found;
}

// Created on first use; it holds the attachment, the password file and message.eml for both
// benchmarks.
const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString attachmentPath() { return scratch().filePath(QStringLiteral("10MB.bin")); }

// Both benchmarks send the same subject, body, recipient and attachment; only the sender differs.
qm::OutgoingMessage message(const QString &sender)
{
    qm::OutgoingMessage built;
    built.subject = QStringLiteral("十兆字节的附件");
    built.body = QStringLiteral("附件是一个 10 MB 的文件。\n");
    built.to = QStringLiteral("张三 <zhang@example.cn>");
    built.from = sender;
    built.attachments = {attachmentPath()};
    return built;
}

// The spool would otherwise grow by every message sent.
void emptySpool()
{
    QDir spool(sink().folder + QStringLiteral("/spool"));
    for (const QString &name : spool.entryList(QDir::Files))
        spool.remove(name);
}

void BM_QuillmereBuildAndSend(benchmark::State &state)
{
    qm::SmtpClient client;
    client.addAttachment(attachmentPath());
    const qm::OutgoingMessage mail = message(QStringLiteral("quillmere@example.cn"));
    for (auto _ : state) {
        // Each round opens a new connection and closes it after the send. On failure the loop is
        // left at once, so no send is tried without a connection.
        if (!client.connect(QStringLiteral("127.0.0.1"), sink().port, QStringLiteral("bench"), sink().password, 20000)) {
            state.SkipWithError(client.lastError().toUtf8().constData());
            break;
        }
        // An empty string means the send succeeded; anything else is the error text.
        const QString failure = client.send(mail.subject, mail.body, mail.to, mail.cc, mail.bcc, mail.from);
        client.disconnect();
        if (!failure.isEmpty()) {
            state.SkipWithError(failure.toUtf8().constData());
            break;
        }
        // Clearing the spool is kept out of the timing so that only sending is measured.
        state.PauseTiming();
        emptySpool();
        state.ResumeTiming();
    }
}

void BM_MsmtpSendSameBytes(benchmark::State &state)
{
    // The bytes the program builds, sent by msmtp.
    const QString file = scratch().filePath(QStringLiteral("message.eml"));
    {
        // Built once and written to message.eml before timing, so every msmtp round sends exactly
        // these bytes and the building is not timed here.
        const qm::BuiltMessage built = qm::buildMessage(message(QStringLiteral("msmtp@example.cn")));
        QFile out(file);
        if (!built.error.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(built.bytes) != built.bytes.size()) {
            state.SkipWithError("cannot write the message for msmtp");
            return;
        }
    }
    const QStringList arguments = {
        QStringLiteral("--file=/dev/null"),
        QStringLiteral("--host=127.0.0.1"),
        QStringLiteral("--port=%1").arg(sink().port),
        QStringLiteral("--tls=on"),
        QStringLiteral("--tls-starttls=on"),
        QStringLiteral("--tls-trust-file=%1/certs/ca.pem").arg(sink().folder),
        QStringLiteral("--auth=on"),
        QStringLiteral("--user=bench"),
        QStringLiteral("--passwordeval=cat %1/password").arg(scratch().path()),
        QStringLiteral("--from=msmtp@example.cn"),
        QStringLiteral("zhang@example.cn"),
    };
    for (auto _ : state) {
        QProcess msmtp;
        // msmtp reads the whole message from standard input.
        msmtp.setStandardInputFile(file);
        msmtp.start(QStringLiteral("msmtp"), arguments);
        // A round fails if msmtp does not finish within 60 s, crashes or exits nonzero; its
        // standard error is put into the message.
        if (!msmtp.waitForFinished(60000) || msmtp.exitStatus() != QProcess::NormalExit || msmtp.exitCode() != 0) {
            state.SkipWithError(("msmtp failed: " + msmtp.readAllStandardError()).constData());
            break;
        }
        state.PauseTiming();
        emptySpool();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_QuillmereBuildAndSend)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_MsmtpSendSameBytes)->Unit(benchmark::kMillisecond)->Iterations(8);

bool prepare()
{
    sink().folder = qEnvironmentVariable("QM_SMTP_SINK_DIR");
    QFile ready(sink().folder + QStringLiteral("/ready.json"));
    if (!ready.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "no SMTP sink: set QM_SMTP_SINK_DIR (run bench/smtp_send_bench.sh)\n");
        return false;
    }
    const QJsonObject found = QJsonDocument::fromJson(ready.readAll()).object();
    // Only the STARTTLS port is read; both benchmarks connect to it.
    sink().port = found.value(QStringLiteral("ports")).toObject().value(QStringLiteral("starttls")).toInt();
    sink().password = found.value(QStringLiteral("password")).toString();
    QByteArray bytes(attachmentSize, Qt::Uninitialized);
    // A fixed seed with a linear congruential step, keeping the top 8 bits of each state, gives
    // the same 10 MB on every run.
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    QFile attachment(attachmentPath());
    QFile password(scratch().filePath(QStringLiteral("password")));
    // True only when both files are written in full; an empty password writes 0 bytes and so
    // fails.
    return attachment.open(QIODevice::WriteOnly) && attachment.write(bytes) == bytes.size()
           && password.open(QIODevice::WriteOnly) && password.write(sink().password.toUtf8()) > 0;
}

}  // namespace

int main(int argc, char **argv)
{
    // Created before prepare() and the benchmarks, so the Qt work inside them runs with an
    // application object present.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Without a sink or the scratch files, no benchmark runs and the exit code is 1.
    if (!prepare())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
