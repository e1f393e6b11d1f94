// Speed and memory of a mail store of 20,000 messages with 50 KB of text
// and HTML each (about 1 GB of bodies), written by the store's own writer.
#include "app/user_files.h"
#include "mail/mail_store.h"
#include "mail/mailbox_view.h"
#include "platform/record_database.h"
#include "platform/widgets/report_list.h"
#include "resident_memory.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qm;

namespace {

constexpr int kMessages = 20000;
constexpr int kBodyBytes = 25 * 1024;  // each of the plain and the HTML body
constexpr int kCommitEvery = 200;

// A body of bodyBytes of UTF-8, different for every message.
QString bodyOf(int number, bool html)
{
    const QString line = html ? QStringLiteral("<p>第%1封信：今天天气很好，我们下午去公园散步，顺便看看新开的书店。</p>\n")
                              : QStringLiteral("第%1封信：今天天气很好，我们下午去公园散步，顺便看看新开的书店。\n");
    QString body;
    while (body.size() * 3 < kBodyBytes)
        body += line.arg(number);
    return body;
}

Pop3Message messageOf(int number)
{
    Pop3Message message;
    message.senderName = QStringLiteral("发信人%1").arg(number % 300);
    message.subject = QStringLiteral("关于第%1次聚会的安排").arg(number);
    message.date = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(qint64(number) * 600);
    message.senderAddress = QStringLiteral("sender%1@example.com").arg(number % 300);
    message.replyTo = message.senderAddress;
    message.plainBody = bodyOf(number, false);
    message.htmlBody = bodyOf(number, true);
    message.messageId = QStringLiteral("%1.quillmere@example.com").arg(number);
    return message;
}

// The store, made once per run by MailStoreWriter, and a second handle on
// it that changes a record before each listing, so that every listing reads
// the file as the first opening of a run does.
struct Store {
    QTemporaryDir dir;
    QString messages = dir.path() + QStringLiteral("/邮件信息");
    QString attachments = dir.path() + QStringLiteral("/附件信息");
    RecordDatabase changer;
    int changes = 0;

    explicit Store(int count)
    {
        createMissingUserFiles(dir.path(), QStringLiteral("登录口令"), nullptr);
        MailStoreWriter writer(messages, attachments);
        writer.open();
        for (int number = 1; number <= count; ++number) {
            const Pop3Message message = messageOf(number);
            writer.append(message, 2 * kBodyBytes, QStringLiteral("UID%1").arg(number));
            if (number % kCommitEvery == 0)
                writer.commit();
        }
        writer.commit();
        changer.open(messages, QString());
        changer.makeCurrent(messages);
    }

    void changeOneRecord()
    {
        changer.goTo(1);
        changer.setField(ExtraField, QStringLiteral("changed %1").arg(++changes));
    }
};

Store &store()
{
    static Store instance(kMessages);
    return instance;
}

// What the mail tab does to list the stored mail: open the message file and
// read the list cells of every record; with a list, put them into it.
QList<QStringList> listEveryMessage(RecordDatabase &database, ReportList *list = nullptr)
{
    database.open(store().messages, QString());
    database.makeCurrent(store().messages);
    QList<QStringList> rows;
    for (database.goFirst(); !database.afterLast() && database.recordCount() > 0; database.skip(1)) {
        rows.append(messageRowCells(database));
        if (list)
            list->addRow(rows.last());
    }
    return rows;
}

// Each listing reads the file as the first opening of a run does: another
// handle changed it since the last.
void listStoredMail(benchmark::State &state, bool intoList)
{
    store();
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store().changeOneRecord();
        auto database = std::make_unique<RecordDatabase>();
        auto list = std::make_unique<ReportList>();
        state.ResumeTiming();
        rows = listEveryMessage(*database, intoList ? list.get() : nullptr).size();
        state.PauseTiming();
        state.counters["resident_MB"] = bench::residentMegabytes();
        state.counters["peak_MB"] = bench::peakResidentMegabytes();
        database.reset();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_ListStoredMail(benchmark::State &state) { listStoredMail(state, false); }
BENCHMARK(BM_ListStoredMail)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListStoredMailIntoTheList(benchmark::State &state) { listStoredMail(state, true); }
BENCHMARK(BM_ListStoredMailIntoTheList)->Unit(benchmark::kMillisecond)->Iterations(5);

// Choosing a message of the listed store and showing its text, as the mail
// tab does.
void BM_ShowChosenMessage(benchmark::State &state)
{
    RecordDatabase database;
    listEveryMessage(database);
    QPlainTextEdit text;
    int chosen = 0;
    for (auto _ : state) {
        chosen = (chosen + 7919) % kMessages;
        database.goTo(chosen + 1);
        text.setPlainText(QStringLiteral("主题：") + database.field(SubjectField).toString() + QStringLiteral("\n\n")
                          + database.field(PlainBodyField).toString() + QStringLiteral("\n\n发件人：")
                          + database.field(ReplyToField).toString());
        benchmark::DoNotOptimize(text.document()->characterCount());
    }
    state.counters["resident_MB"] = bench::residentMegabytes();
}
BENCHMARK(BM_ShowChosenMessage)->Unit(benchmark::kMillisecond);

// What opening the mail tab does: the stored messages into the mail list,
// newest first, for a store of 5,000 messages made like the large one.
void BM_OpenMailTab(benchmark::State &state)
{
    static Store tabStore(5000);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tabStore.changeOneRecord();
        auto list = std::make_unique<ReportList>();
        state.ResumeTiming();
        listStoredMessages(*list, tabStore.messages);
        rows = list->rowCount();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenMailTab)->Unit(benchmark::kMillisecond)->Iterations(5);

// A retrieval of 10 new messages appended by the store's writer while the
// mail tab has the store listed; it runs last and once.
void BM_Retrieve10Messages(benchmark::State &state)
{
    ReportList list;
    RecordDatabase database;
    listEveryMessage(database, &list);
    for (auto _ : state) {
        const double before = bench::residentMegabytes();
        MailStoreWriter writer(store().messages, store().attachments);
        writer.open();
        for (int number = 1; number <= 10; ++number)
            writer.append(messageOf(kMessages + number), 2 * kBodyBytes, QStringLiteral("NEW%1").arg(number));
        writer.commit();
        // The writer alone, then with the listing's handle taking the change.
        state.counters["writer_rise_MB"] = bench::residentMegabytes() - before;
        state.counters["rows_after"] = database.recordCount();
        state.counters["rise_MB"] = bench::residentMegabytes() - before;
    }
}
BENCHMARK(BM_Retrieve10Messages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
