// Speed of the record database on contact-sized records.
#include "platform/record_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using qm::FieldSpec;
using qm::FieldType;
using qm::RecordDatabase;

namespace {

// Every file here is created and opened with this one password; a file made with it cannot be read
// back with another.
const QString kPassword = QStringLiteral("登录口令");
// Ten chunks of 1,000 make up this count; scan() checks it against recordCount(), and
// BM_FindText10000 expects the match at this record number.
constexpr int kRecords = 10000;
// Each round of BM_OpenKeyedCold uses up one of these files, so that benchmark is fixed to this
// many iterations.
constexpr int kColdFiles = 20;

// Fourteen fields, in the order contact() gives its values; position 14 is 类别, which
// BM_FindText10000 writes by number and reads by name.
const QList<FieldSpec> kContact = {
    {QStringLiteral("姓名"), FieldType::Text},     {QStringLiteral("网名"), FieldType::Text},
    {QStringLiteral("性别"), FieldType::Logical},  {QStringLiteral("邮编"), FieldType::Number},
    {QStringLiteral("电话"), FieldType::Text},     {QStringLiteral("工作单位"), FieldType::Text},
    {QStringLiteral("网络呼机"), FieldType::Number}, {QStringLiteral("出生年月"), FieldType::Text},
    {QStringLiteral("电子邮件"), FieldType::Text}, {QStringLiteral("主页"), FieldType::Text},
    {QStringLiteral("备注"), FieldType::Text},     {QStringLiteral("像片"), FieldType::Bytes},
    {QStringLiteral("家庭地址"), FieldType::Text}, {QStringLiteral("类别"), FieldType::Text},
};
const QStringList kCategories = {QStringLiteral("好友"), QStringLiteral("同学"), QStringLiteral("亲友")};

// One value per kContact field, in field order. For example, number 7 gives phone 010-62750007
// (zero-padded to four digits) and category kCategories[7 % 3] = 同学. The photo stays an empty
// QByteArray.
QVariantList contact(int number)
{
    return {QStringLiteral("联系人%1").arg(number), QStringLiteral("net%1").arg(number), number % 2 == 0,
            100000.0 + number, QStringLiteral("010-6275%1").arg(number, 4, 10, QLatin1Char('0')),
            QStringLiteral("北京某某科技有限公司第%1分部").arg(number % 50), 10000000.0 + number,
            QStringLiteral("1980年%1月").arg(number % 12 + 1), QStringLiteral("user%1@example.com").arg(number),
            QStringLiteral("http://example.com/~user%1").arg(number),
            QStringLiteral("喜欢爬山、读书和下围棋。周末常去公园散步。编号%1").arg(number), QByteArray(),
            QStringLiteral("北京市海淀区某某路%1号院").arg(number % 300), kCategories[number % kCategories.size()]};
}

// The benchmark files, made once: one large contact file and a few small
// keyed files that no benchmark has opened yet (for the cold opens).
struct Files {
    // dir must stay declared before contacts, since members are built in declaration order and
    // contacts reads dir.path().
    QTemporaryDir dir;
    QString contacts = dir.path() + QStringLiteral("/friend");
    QStringList fresh;

    Files()
    {
        RecordDatabase::create(contacts, kPassword, kContact);
        RecordDatabase db;
        db.open(contacts, kPassword);
        db.makeCurrent(contacts);
        // Chunk 3000, for example, adds records 3001 to 4000 to a scratch file, then copies all of
        // them into contacts at once.
        for (int chunk = 0; chunk < kRecords; chunk += 1000) {
            const QString view = dir.path() + QStringLiteral("/chunk");
            // Bulk filling goes through copyMatching: one transaction per chunk.
            RecordDatabase::create(view, kPassword, kContact);
            RecordDatabase source;
            source.open(view, kPassword);
            source.makeCurrent(view);
            for (int number = chunk + 1; number <= chunk + 1000; ++number)
                source.addRecord(contact(number));
            // The always-true predicate copies every record of the chunk.
            source.copyMatching(contacts, [] { return true; });
            source.closeAll();
            // The scratch file is closed before its .edb is removed, so the next chunk's create at
            // the same path starts from an empty file.
            QFile::remove(view + QStringLiteral(".edb"));
        }
        // These files are only created here and never opened, so each one's first open happens
        // inside BM_OpenKeyedCold.
        for (int index = 0; index < kColdFiles; ++index) {
            fresh << dir.path() + QStringLiteral("/cold%1").arg(index);
            RecordDatabase::create(fresh.last(), kPassword, kContact);
        }
    }
};

// Built on the first call and shared by every benchmark; main() makes that call before any timing.
Files &files()
{
    static Files instance;
    return instance;
}

void BM_OpenKeyedCold(benchmark::State &state)
{
    int next = 0;
    for (auto _ : state) {
        if (next == kColdFiles) {
            state.SkipWithError("out of unopened files");
            break;
        }
        RecordDatabase db;
        // next moves on each round, so no file is opened twice.
        benchmark::DoNotOptimize(db.open(files().fresh[next++], kPassword));
    }
}
BENCHMARK(BM_OpenKeyedCold)->Iterations(kColdFiles)->Unit(benchmark::kMillisecond);

void BM_OpenKeyedWarm(benchmark::State &state)
{
    // This first open happens outside the timing, so every timed open repeats an open the handle
    // has already done.
    RecordDatabase db;
    db.open(files().contacts, kPassword);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.open(files().contacts, kPassword));
}
BENCHMARK(BM_OpenKeyedWarm)->Unit(benchmark::kMillisecond);

// Go to each record and read its 14 fields (the photo is empty).
void scan(benchmark::State &state, RecordDatabase &db)
{
    // scan() counts on its caller to have opened the file and made it current.
    for (db.goFirst(); !db.afterLast(); db.skip(1))
        for (int position = 1; position <= kContact.size(); ++position)
            benchmark::DoNotOptimize(db.field(position));
    if (db.recordCount() != kRecords)
        state.SkipWithError("wrong record count");
}

// Reopen (as every handler does) and scan.
void BM_Scan10000Contacts(benchmark::State &state)
{
    RecordDatabase db;
    for (auto _ : state) {
        db.open(files().contacts, kPassword);
        db.makeCurrent(files().contacts);
        scan(state, db);
    }
}
BENCHMARK(BM_Scan10000Contacts)->Unit(benchmark::kMillisecond);

// The first scan of a file in a run, which loads its records from disk:
// each round opens a fresh copy of the contact file.
void BM_Scan10000ContactsFirstLoad(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number names each copy copy0, copy1 and so on, so every timed open meets a
        // file no handle has opened. The copy itself is made outside the timing.
        const QString copy = files().dir.path() + QStringLiteral("/copy%1").arg(round++);
        QFile::copy(files().contacts + QStringLiteral(".edb"), copy + QStringLiteral(".edb"));
        RecordDatabase db;
        state.ResumeTiming();
        db.open(copy, kPassword);
        db.makeCurrent(copy);
        scan(state, db);
    }
}
BENCHMARK(BM_Scan10000ContactsFirstLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

// Open, then find the first record of a category that only the last one has.
void BM_FindText10000(benchmark::State &state)
{
    RecordDatabase db;
    db.open(files().contacts, kPassword);
    db.makeCurrent(files().contacts);
    // The last record's category is changed to 工作 once, before timing. No contact() category is
    // 工作, so find() has to pass over all 9,999 earlier records.
    db.goLast();
    db.setField(14, QStringLiteral("工作"));
    for (auto _ : state) {
        db.open(files().contacts, kPassword);
        db.makeCurrent(files().contacts);
        db.goFirst();
        const QString wanted = QStringLiteral("工作");
        // find() must both succeed and stop on record kRecords; otherwise the run is marked as
        // failed.
        if (!db.find([&db, &wanted] { return db.field(QStringLiteral("类别")).toString() == wanted; })
            || db.recordNumber() != kRecords)
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindText10000)->Unit(benchmark::kMillisecond);

// 1,000 single adds, each its own durable transaction, to a keyed file.
void BM_Add1000Durable(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round creates a new empty file, adds0, adds1 and so on, outside the timing, so only
        // the 1,000 addRecord calls are measured.
        const QString path = files().dir.path() + QStringLiteral("/adds%1").arg(round++);
        RecordDatabase::create(path, kPassword, kContact);
        RecordDatabase db;
        db.open(path, kPassword);
        db.makeCurrent(path);
        state.ResumeTiming();
        for (int number = 1; number <= 1000; ++number)
            db.addRecord(contact(number));
    }
}
BENCHMARK(BM_Add1000Durable)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library did not consume ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    files();  // made before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
