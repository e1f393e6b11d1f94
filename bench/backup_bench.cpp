// Backup and restore of a 200 MB data folder against gzip on the same bytes,
// side by side in one run: packing against `gzip -1`, unpacking (the whole
// restore: verify, write every file into a stage, flush and swap them all in)
// against `gzip -d`.
// gzip is part of every Debian system.
#include "platform/files/folder_archive.h"
#include "platform/files/staged_replacement.h"
#include "resident_memory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using qm::bench::peakResidentMegabytes;

namespace {

// The file count and size multiply to the whole folder: 40 files of 5 << 20 = 5,242,880 bytes
// each, 209,715,200 bytes in all.
constexpr int kFiles = 40;
constexpr qint64 kFileSize = 5 << 20;  // 40 × 5 MB = 200 MB

// Half the files are like the keyed record files (encrypted: random bytes),
// half are text of the kind the content folder and exports hold.
QByteArray fileContent(int index)
{
    QByteArray bytes(kFileSize, Qt::Uninitialized);
    // Seeding with index + 1 makes every file's bytes the same from run to run and different from
    // file to file.
    QRandomGenerator generator(quint32(index + 1));
    if (index % 2 == 0) {
        // fillRange fills kFileSize / 4 = 1,310,720 quint32 values, which covers every byte
        // because 5 << 20 is a multiple of 4.
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), kFileSize / 4);
        return bytes;
    }
    static const QStringList words = {QStringLiteral("联系人"), QStringLiteral("日记"), QStringLiteral("收入"),
                                      QStringLiteral("支出"), QStringLiteral("2026年3月5日"), QStringLiteral("北京市"),
                                      QStringLiteral("电话"), QStringLiteral("备注"), QStringLiteral("，"),
                                      QStringLiteral("。\n"), QStringLiteral("user@example.com"), QStringLiteral(" ")};
    QByteArray text;
    // The loop can overshoot by one word's UTF-8 and up to three digits, so the extra 64 bytes
    // keep the buffer from growing again before the cut.
    text.reserve(kFileSize + 64);
    while (text.size() < kFileSize) {
        text += words[generator.bounded(words.size())].toUtf8();
        text += QByteArray::number(generator.bounded(1000));
    }
    // Cutting back to exactly kFileSize keeps every file the same size, even if that splits a
    // multi-byte character at the end.
    text.truncate(kFileSize);
    return text;
}

// One shared fixture: the folder to back up, the archive, the restore target and the gzip output
// all live in one temporary directory, which is removed when the instance is destroyed at exit.
struct Work {
    QTemporaryDir dir;
    // Members are initialized in declaration order, so dir exists before these paths read
    // dir.path().
    QString data = dir.path() + QStringLiteral("/program/data");
    QString archive = dir.path() + QStringLiteral("/program/backup");
    QString restoreInto = dir.path() + QStringLiteral("/restored");
    QString gzipped = dir.path() + QStringLiteral("/data.gz");
    // Each entry starts with a space, so "-c%1" expands to "-c 'file00' 'file01' …", and gzip
    // compresses all files into one stream.
    QString gzipFiles;  // every file of the folder, quoted for the shell
    qint64 bytes = 0;

    Work()
    {
        QDir().mkpath(data);
        QDir().mkpath(restoreInto);
        for (int index = 0; index < kFiles; ++index) {
            // Pads the index to two digits, so the names run from file00.edb to file39.edb.
            const QString path = data + QStringLiteral("/file%1.edb").arg(index, 2, 10, QLatin1Char('0'));
            QFile file(path);
            const QByteArray content = fileContent(index);
            // A short or failed write aborts the run, because every later throughput figure
            // assumes exactly `bytes` of input.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                std::abort();
            bytes += content.size();
            gzipFiles += QStringLiteral(" '%1'").arg(path);
        }
    }
};

Work &work()
{
    // A function-local static, so the 200 MB is written once, by whichever benchmark calls first,
    // and all four share it.
    static Work instance;
    return instance;
}

void run(const QString &command)
{
    // A non-zero status from the shell or from gzip aborts the whole run rather than timing a
    // command that did nothing.
    if (std::system(command.toLocal8Bit().constData()) != 0)
        std::abort();
}

void BM_PackFolder(benchmark::State &state)
{
    Work &w = work();
    for (auto _ : state) {
        if (!qm::packFolder(w.data, w.archive).ok())
            state.SkipWithError("pack failed");
    }
    // Throughput counts the uncompressed folder size for each iteration, so packing and gzip
    // report comparable bytes per second.
    state.SetBytesProcessed(state.iterations() * w.bytes);
    // The size of the archive that the last iteration left, in MiB.
    state.counters["archive_MB"] = double(QFile(w.archive).size()) / (1 << 20);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_Gzip1(benchmark::State &state)
{
    Work &w = work();
    for (auto _ : state)
        run(QStringLiteral("gzip -1 -c%1 > '%2'").arg(w.gzipFiles, w.gzipped));
    state.SetBytesProcessed(state.iterations() * w.bytes);
    state.counters["archive_MB"] = double(QFile(w.gzipped).size()) / (1 << 20);
}

void BM_RestoreArchive(benchmark::State &state)
{
    Work &w = work();
    // When this benchmark runs without BM_PackFolder before it, the archive is made here, outside
    // the timed loop.
    if (!QFile::exists(w.archive))
        qm::packFolder(w.data, w.archive);
    for (auto _ : state) {
        // Reader and stage are built anew in each iteration, so each pass is a complete restore.
        qm::ArchiveReader reader(w.archive, QStringLiteral("data"));
        qm::StagedReplacement stage(w.restoreInto);
        // The steps run in order (verify, check placement, open the stage, extract into it, commit
        // the reader's names) and stop at the first failure.
        if (!reader.verify().ok() || !reader.checkPlacement(w.restoreInto).ok() || !stage.begin()
            || !reader.extract(stage.stagedRoot()).ok() || !stage.commit(reader.names()))
            state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(state.iterations() * w.bytes);
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_GzipD(benchmark::State &state)
{
    Work &w = work();
    if (!QFile::exists(w.gzipped))
        run(QStringLiteral("gzip -1 -c%1 > '%2'").arg(w.gzipFiles, w.gzipped));
    for (auto _ : state)
        run(QStringLiteral("gzip -d -c '%1' > '%2/data.out'").arg(w.gzipped, w.restoreInto));
    state.SetBytesProcessed(state.iterations() * w.bytes);
}

}  // namespace

// Real time is used because gzip runs in a child process whose CPU time the benchmark's own CPU
// clock would not count.
BENCHMARK(BM_PackFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gzip1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GzipD)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
