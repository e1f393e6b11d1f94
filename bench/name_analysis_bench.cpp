// Speed of the name analyses over a stroke file as large as the shipped one
// (10,920 characters): every lookup goes through the whole file, since the
// last record of a character counts.
#include "names/content_files.h"
#include "names/five_grids.h"
#include "names/name_report.h"
#include "platform/record_file.h"
#include "shell/app_context.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qm;

namespace {

constexpr int kCharacters = 11000;

// A program folder whose content folder holds a stroke file of kCharacters
// characters from U+4E00 on and empty text files.
struct ContentFolder {
    ContentFolder()
    {
        context.folders = ProgramFolders::allIn(dir.path());
        const QString folder = dir.filePath(QStringLiteral("data1"));
        QDir().mkpath(folder);
        QList<QVariantList> strokes;
        for (int i = 0; i < kCharacters; ++i)
            strokes.append({QString(QChar(0x4E00 + i)), i % 30 + 1});
        write(folder + QStringLiteral("/xsi.edb"), strokeFileFields(), strokes);
        for (const ContentLayout &layout : contentLayouts())
            write(folder + QLatin1Char('/') + layout.name + QStringLiteral(".edb"), layout.fields, {});
    }
    static void write(const QString &disk, const QList<FieldSpec> &fields, const QList<QVariantList> &records)
    {
        RecordFile::create(disk, AppContext::contentPassword(), fields);
        RecordFile::open(disk, AppContext::contentPassword())->append(records, QList<qint64>(records.size(), 0));
    }
    QTemporaryDir dir;
    AppContext context;
};

// A name of two and two characters: four lookups.
void BM_FiveGridsTwoAndTwo(benchmark::State &state)
{
    ContentFolder content;
    const QString strokes = content.context.contentPath(QStringLiteral("xsi"));
    content.context.database.open(strokes, AppContext::contentPassword());
    content.context.database.makeCurrent(strokes);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeFiveGrids(content.context.database, QStringLiteral("欧阳"), QStringLiteral("明月")));
}
BENCHMARK(BM_FiveGridsTwoAndTwo)->Unit(benchmark::kMillisecond);

// A company name of ten characters, files reopened as the start button does.
void BM_CompanyReportTenCharacters(benchmark::State &state)
{
    ContentFolder content;
    for (auto _ : state) {
        content.context.database.closeAll();
        benchmark::DoNotOptimize(companyReport(content.context, QStringLiteral("明月清风山水花木日新")));
    }
}
BENCHMARK(BM_CompanyReportTenCharacters)->Unit(benchmark::kMillisecond);

}  // namespace
