// Speed of the diary search over ten years of daily entries (3,650 of about
// 2 KB each) in the keyed diary file: the first search of a run reads the
// file; the ones after it search what that read holds.
#include "app/user_files.h"
#include "diary/diary_search.h"
#include "shell/app_context.h"
#include "shell/day_text.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qm;

namespace {

constexpr int kEntries = 3650;

struct FilledDiary {
    FilledDiary()
    {
        context.folders = ProgramFolders::allIn(dir.path());
        context.loginKey = QStringLiteral("日记");
        createMissingUserFiles(dir.filePath(QStringLiteral("data")), context.loginKey, nullptr);
        const QString path = context.dataPath(QStringLiteral("riji"));
        RecordDatabase &database = context.database;
        database.open(path, context.loginKey);
        database.makeCurrent(path);
        database.holdWrites();
        // About 2 KB of UTF-8: 680 Chinese characters and a little Latin.
        const QString filler = QStringLiteral("今天天气晴朗，去公园散步，看见很多人在放风筝。Walking in the park. ").repeated(22);
        const QDate first(2016, 1, 1);
        for (int day = 0; day < kEntries; ++day) {
            const QString text = filler + (day == 1234 ? QStringLiteral("那天遇见了老同学。") : QString());
            database.addRecord({QStringLiteral("第%1天").arg(day + 1), text, dayText(first.addDays(day))});
        }
        database.commitWrites();
        database.closeAll();
    }
    QTemporaryDir dir;
    AppContext context;
};

// Searches for query after a first search has read the file; the search
// must find `expected` entries.
void searchAfterTheFirst(benchmark::State &state, const QString &query, qsizetype expected)
{
    FilledDiary diary;
    DiarySearcher searcher(diary.context);
    searcher.search(query);
    QList<DiaryHit> hits;
    for (auto _ : state)
        hits = searcher.search(query);
    if (hits.size() != expected)
        state.SkipWithError("wrong number of entries found");
}

// A phrase that one entry holds, in the middle of the ten years.
void BM_SearchTenYearsOfDiary(benchmark::State &state)
{
    searchAfterTheFirst(state, QStringLiteral("老同学"), 1);
}
BENCHMARK(BM_SearchTenYearsOfDiary)->Unit(benchmark::kMillisecond);

// A Latin word in another case that every entry holds: 3,650 results.
void BM_SearchLatinHitInEveryEntry(benchmark::State &state)
{
    searchAfterTheFirst(state, QStringLiteral("PARK"), kEntries);
}
BENCHMARK(BM_SearchLatinHitInEveryEntry)->Unit(benchmark::kMillisecond);

void BM_FirstSearchReadsTheFile(benchmark::State &state)
{
    FilledDiary diary;
    for (auto _ : state) {
        DiarySearcher searcher(diary.context);
        benchmark::DoNotOptimize(searcher.search(QStringLiteral("老同学")));
    }
}
BENCHMARK(BM_FirstSearchReadsTheFile)->Unit(benchmark::kMillisecond);

}  // namespace
