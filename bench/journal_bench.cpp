// Speed of the journal's queries as the tab runs them: a month of 1,000
// bookings into the journal grid, and the cumulative balance over twelve
// such months plus 50 carried balances, and the chart's year and month
// totals over the same. Every query reopens its files.
#include "app/user_files.h"
#include "journal/chart_columns.h"
#include "journal/ledger.h"
#include "journal/ledger_files.h"
#include "journal/month_view.h"
#include "platform/widgets/grid.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>

using namespace qm;

namespace {

constexpr int kBookings = 1000;
constexpr int kCarryOvers = 50;

// A program folder whose journal is filled: every month with kBookings
// bookings when allMonths, else March alone; kCarryOvers carried balances.
struct FilledJournal {
    explicit FilledJournal(bool allMonths)
    {
        context.folders = ProgramFolders::allIn(dir.path());
        context.loginKey = QStringLiteral("流水帐");
        QStringList created;
        createMissingUserFiles(dir.filePath(QStringLiteral("data")), context.loginKey, &created);
        RecordDatabase &database = context.database;
        const QString march = journalFilePath(context, 3);
        database.open(march, context.loginKey);
        database.makeCurrent(march);
        for (int i = 1; i <= kBookings; ++i) {
            database.addRecord({QStringLiteral("2026年3月%1日").arg(i % 31 + 1), QStringLiteral("第%1笔 午饭").arg(i),
                                i % 3 == 0 ? 1234.5 : 0.0, i % 3 == 0 ? 0.0 : 12.3});
        }
        for (int month = 1; allMonths && month <= 12; ++month) {
            if (month != 3)
                database.copyMatching(journalFilePath(context, month), [] { return true; });
        }
        const QString carryOver = journalFilePath(context, carryOverFile);
        database.open(carryOver, context.loginKey);
        database.makeCurrent(carryOver);
        for (int i = 1; i <= kCarryOvers; ++i)
            database.addRecord({i * 10.5});
        database.closeAll();
    }
    QTemporaryDir dir;
    AppContext context;
};

void BM_MonthQuery1000Bookings(benchmark::State &state)
{
    FilledJournal journal(false);
    GridDataSource source;
    source.loadGridFile(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../data/ysz.grd")));
    Grid grid;
    grid.resize(577, 377);
    grid.setDataSource(&source);
    for (auto _ : state) {
        journal.context.database.closeAll();
        RecordLedgerFiles files(journal.context);
        Ledger ledger(files);
        const MonthTotals totals = showMonth(source, ledger, 3);
        benchmark::DoNotOptimize(labelAmount(totals.balance()));
    }
    if (source.cellText(kBookings + 1, 2) != QStringLiteral("第%1笔 午饭").arg(kBookings))
        state.SkipWithError("the month's bookings were not shown");
}
BENCHMARK(BM_MonthQuery1000Bookings)->Unit(benchmark::kMillisecond);

void BM_CumulativeQuery12x1000Bookings50CarryOvers(benchmark::State &state)
{
    FilledJournal journal(true);
    double balance = 0;
    for (auto _ : state) {
        RecordLedgerFiles files(journal.context);
        balance = Ledger(files).cumulativeBalance();
        benchmark::DoNotOptimize(balance);
    }
    // 12 months of 333 incomes of 1234.5 and 667 expenses of 12.3, plus
    // 10.5 * (1 + ... + 50) carried.
    const double expected = 12 * (333 * 1234.5 - 667 * 12.3) + 10.5 * 1275;
    if (std::abs(balance - expected) > 1e-6)
        state.SkipWithError("wrong cumulative balance");
}
BENCHMARK(BM_CumulativeQuery12x1000Bookings50CarryOvers)->Unit(benchmark::kMillisecond);

// What the chart window does when it opens: reads every month and the
// carried balances, then the year's columns and one month's by day.
void BM_ChartTotals12x1000Bookings(benchmark::State &state)
{
    FilledJournal journal(true);
    ChartColumns year;
    for (auto _ : state) {
        RecordLedgerFiles files(journal.context);
        Ledger ledger(files);
        const auto bookings = ledger.bookingsOfYear();
        year = yearColumns(summarizeYear(bookings, ledger.carriedBalances()));
        benchmark::DoNotOptimize(monthColumns(3, bookings[2]));
    }
    const double expected = 12 * (333 * 1234.5 - 667 * 12.3) + 10.5 * 1275;
    if (year.balance.size() != 12 || std::abs(year.balance.last() - expected) > 1e-6)
        state.SkipWithError("wrong year balance");
}
BENCHMARK(BM_ChartTotals12x1000Bookings)->Unit(benchmark::kMillisecond);

}  // namespace
