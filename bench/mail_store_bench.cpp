// Speed and memory of a mail store of 20,000 messages with 50 KB of text
// and HTML each (about 1 GB of bodies), written by the store's own writer.
#include "app/user_files.h"
#include "mail/mail_store.h"
#include "mail/mailbox_view.h"
#include "platform/record_database.h"
#include "platform/widgets/report_list.h"
#include "resident_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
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


// The mail list as the mail tab lays it out: its columns and its size.
void layOutAsTheMailTab(ReportList &list)
{
    list.setColumns({{QStringLiteral("发件人"), 90}, {QStringLiteral("主题"), 100}, {QStringLiteral("日期"), 85},
                     {QStringLiteral("发件人地址"), 80}, {QStringLiteral("回复地址"), 100},
                     {QStringLiteral("邮件大小"), 80}, {QStringLiteral("附件个数"), 80}, {QStringLiteral("序号"), 200},
                     {QString(), 50}});
    list.resize(570, 170);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

constexpr qint64 kFrameNanoseconds = 16'000'000;

// CPU time of the calling thread: a frame's own work, without the time the
// machine gave to other processes.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Scrolling the listed store from top to bottom with the mouse wheel, one
// notch a frame: each frame handles the wheel event and paints the list.
// The slowest frame counts, by the clock and by the thread's own CPU time.
void BM_ScrollTheListToTheEnd(benchmark::State &state)
{
    ReportList list;
    layOutAsTheMailTab(list);
    RecordDatabase database;
    listEveryMessage(database, &list);
    list.show();
    QApplication::processEvents();
    QWidget *viewport = list.viewport();
    PaintCounter painted;
    viewport->installEventFilter(&painted);
    QScrollBar *bar = list.verticalScrollBar();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        viewport->repaint();
        painted.paints = 0;
        state.ResumeTiming();
        qint64 slowest = 0;
        qint64 slowestCpu = 0;
        qint64 total = 0;
        int frames = 0;
        int late = 0;
        while (bar->value() < bar->maximum()) {
            QElapsedTimer frame;
            frame.start();
            const qint64 cpuBefore = threadCpuNanoseconds();
            QWheelEvent notch(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &notch);
            viewport->repaint();
            const qint64 elapsed = frame.nsecsElapsed();
            slowestCpu = std::max(slowestCpu, threadCpuNanoseconds() - cpuBefore);
            late += elapsed > kFrameNanoseconds ? 1 : 0;
            slowest = std::max(slowest, elapsed);
            total += elapsed;
            if (++frames > kMessages) {
                state.SkipWithError("the wheel did not move the list");
                break;
            }
        }
        if (painted.paints < frames)
            state.SkipWithError("a frame was not painted");
        state.counters["frames"] = frames;
        state.counters["slowest_frame_ms"] = double(slowest) / 1e6;
        state.counters["slowest_frame_cpu_ms"] = double(slowestCpu) / 1e6;
        state.counters["frames_over_16ms"] = late;
        state.counters["mean_frame_ms"] = double(total) / 1e6 / std::max(frames, 1);
    }
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(BM_ScrollTheListToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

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
