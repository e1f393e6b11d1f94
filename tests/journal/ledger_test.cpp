/*
 * Checks the ledger's month files, carry-overs and corrections against real journal files in a
 * fresh shell fixture. Before each test, init creates the journal files and a Ledger over
 * RecordLedgerFiles. The assertions read the files back through the journal helpers rather than
 * through the ledger, so each expectation is about what is stored. FailingLedgerFiles wraps the
 * same files and makes one chosen file refuse appends or removals, to show that a carry-over or a
 * move leaves every file as it was. The last test covers the year and day summaries, which work on
 * lists without any file.
 */
#include "journal/ledger.h"
#include "journal/ledger_files.h"
#include "journal/journal_files.h"
#include "support/fake_services.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// The journal files with one write made to fail, without effect on the
// file, as a full disk or a locked file would.
class FailingLedgerFiles : public LedgerFiles {
public:
    // Every call is passed on to a real RecordLedgerFiles over the same context, so reads and
    // successful writes land in the files that the assertions read back.
    explicit FailingLedgerFiles(AppContext &context) : real(context) {}

    bool read(int file, QList<QVariantList> &records) override { return real.read(file, records); }
    bool append(int file, const QList<QVariantList> &records) override
    {
        // A refused append returns false before the real file is reached, so nothing is written to
        // it.
        return file != failingAppend && real.append(file, records);
    }
    // Both whole-file removal and single-record removal are refused for the same file number;
    // removeLast and replace never fail.
    bool removeAll(int file) override { return file != failingRemoval && real.removeAll(file); }
    bool removeLast(int file) override { return real.removeLast(file); }
    bool replace(int file, int number, const QVariantList &values) override
    {
        return real.replace(file, number, values);
    }
    bool remove(int file, int number) override { return file != failingRemoval && real.remove(file, number); }

    RecordLedgerFiles real;
    // File number whose appends report failure, for example carryOverFile to fail the step that
    // adds the carried balance.
    int failingAppend = 0;
    // File number whose removals report failure, for example 12 to fail while the last month is
    // being emptied.
    int failingRemoval = 0;
};

using Months = QHash<int, QList<QVariantList>>;

}  // namespace

class LedgerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The login key is set before the files are created, and the same context is later given
        // to RecordLedgerFiles.
        fixture = std::make_unique<ShellFixture>();
        fixture->context.loginKey = QStringLiteral("流水帐");
        QVERIFY(createJournalFiles(fixture->context));
        files = std::make_unique<RecordLedgerFiles>(fixture->context);
        // The Ledger keeps a reference to *files, which is why cleanup resets the ledger before
        // the files and the files before the fixture.
        ledger = std::make_unique<Ledger>(*files);
    }
    void cleanup()
    {
        ledger.reset();
        files.reset();
        fixture.reset();
    }

    void addBookingGoesIntoItsMonthFile()
    {
        QVERIFY(ledger->addBooking(3, {QStringLiteral("2026年3月5日"), QStringLiteral("工资"), 3000, 0}));
        // The 2019 booking is stored after the 2026 one: bookings go in call order, not in date
        // order.
        QVERIFY(ledger->addBooking(3, {QStringLiteral("2019年3月1日"), QStringLiteral("房租"), 0, -20.5}));
        QCOMPARE(journalRecords(context(), 3),
                 (QList<QVariantList>{booking("2026年3月5日", "工资", 3000, 0), booking("2019年3月1日", "房租", 0, -20.5)}));
        // The month file is closed again once the booking is written.
        QVERIFY(!context().database.isOpen(journalFilePath(context(), 3)));
        // Months 0 and 13 are refused, and nothing falls through into the carry-over file.
        QVERIFY(!ledger->addBooking(0, {}));
        QVERIFY(!ledger->addBooking(13, {}));
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
    }

    void addBookingFailsWithoutItsFile()
    {
        // Deleting the month's .edb file makes the next addBooking fail rather than create the
        // file anew.
        QVERIFY(QFile::remove(journalFilePath(context(), 7) + ".edb"));
        QVERIFY(!ledger->addBooking(7, {QStringLiteral("2026年7月1日"), QStringLiteral("x"), 1, 0}));
    }

    void readMonthGivesRowsInStoredOrderAndTotals()
    {
        QVERIFY(addJournalRecords(context(), 1, {booking("2026年1月9日", "b", 0.1, 0), booking("2025年1月2日", "a", 0.2, 5)}));
        QList<int> numbers;
        QStringList days;
        const MonthTotals totals = ledger->readMonth(1, [&](int number, const Booking &row) {
            numbers.append(number);
            days.append(row.day);
        });
        // Record numbers handed to the callback start at 1 and follow the stored order; dates play
        // no part in it.
        QCOMPARE(numbers, (QList<int>{1, 2}));
        QCOMPARE(days, (QStringList{"2026年1月9日", "2025年1月2日"}));
        // The totals are compared as the exact double sum 0.1 + 0.2 in stored order, not as 0.3.
        QCOMPARE(totals.income, 0.1 + 0.2);
        QCOMPARE(totals.expense, 5.0);
        QVERIFY(!context().database.isOpen(journalFilePath(context(), 1)));
    }

    void readMonthOutsideTheYearGivesNothing()
    {
        int rows = 0;
        // Month 0 calls the callback for no row and returns totals whose balance is zero.
        const MonthTotals totals = ledger->readMonth(0, [&](int, const Booking &) { ++rows; });
        QCOMPARE(rows, 0);
        QCOMPARE(totals.balance(), 0.0);
    }

    void amountsOfAnyNumericTypeAreRead()
    {
        const QString path = journalFilePath(context(), 4);
        QVERIFY(QFile::remove(path + ".edb"));
        // Month 4 is recreated with integer amount fields, so readMonth must turn them into
        // doubles: 700 − 25 = 675. The cumulative balance is 675 too, as no other month and no
        // carry-over holds anything.
        QVERIFY(RecordDatabase::create(path, context().loginKey,
                                       {{"日期", FieldType::Text}, {"摘要", FieldType::Text},
                                        {"收入", FieldType::Integer}, {"支出", FieldType::Integer}}));
        QVERIFY(addJournalRecords(context(), 4, {{"2026年4月1日", "整数", 700, 25}}));
        QList<Booking> rows;
        const MonthTotals totals = ledger->readMonth(4, [&](int, const Booking &row) { rows.append(row); });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().income, 700.0);
        QCOMPARE(totals.balance(), 675.0);
        QCOMPARE(ledger->cumulativeBalance(), 675.0);
    }

    void cumulativeBalance_data()
    {
        QTest::addColumn<Months>("months");
        QTest::addColumn<QList<double>>("carried");
        QTest::addColumn<double>("balance");
        QTest::newRow("nothing") << Months{} << QList<double>{} << 0.0;
        // Each carried value is a one-field record in the carry-over file, added to the sum of
        // every month's income minus expense.
        QTest::newRow("carry-over only") << Months{} << QList<double>{500} << 500.0;
        // (100 − 30) + (0 − 20) = 50.
        QTest::newRow("months only")
            << Months{{1, {booking("2026年1月1日", "a", 100, 30)}}, {12, {booking("2026年12月1日", "b", 0, 20)}}}
            << QList<double>{} << 50.0;
        // (10 − 2.5) + 500 − 120.25 = 387.25.
        QTest::newRow("months and carry-overs")
            << Months{{6, {booking("2026年6月1日", "a", 10, 0), booking("2026年6月2日", "b", 0, 2.5)}}}
            << QList<double>{500, -120.25} << 387.25;
    }
    void cumulativeBalance()
    {
        QFETCH(Months, months);
        QFETCH(QList<double>, carried);
        QFETCH(double, balance);
        for (auto it = months.cbegin(); it != months.cend(); ++it)
            QVERIFY(addJournalRecords(context(), it.key(), it.value()));
        for (double value : carried)
            QVERIFY(addJournalRecords(context(), carryOverFile, {{value}}));
        QCOMPARE(ledger->cumulativeBalance(), balance);
        QVERIFY(!context().database.isOpen(journalFilePath(context(), carryOverFile)));
    }

    void carryOverCarriesTheNetAndEmptiesTheMonths_data()
    {
        QTest::addColumn<Months>("months");
        QTest::addColumn<QList<QVariantList>>("carried");
        // 5000 − 3000 − 200 = 1800 is added as a single carried record.
        QTest::newRow("net positive")
            << Months{{2, {booking("2026年2月1日", "工资", 5000, 0)}},
                      {9, {booking("2026年9月3日", "房租", 0, 3000), booking("2026年9月4日", "书", 0, 200)}}}
            << QList<QVariantList>{{1800.0}};
        // 100 − 40 − 60 = 0 adds no record at all, yet both months are still emptied.
        QTest::newRow("net zero")
            << Months{{5, {booking("2026年5月1日", "a", 100, 40)}}, {8, {booking("2026年8月2日", "b", 0, 60)}}}
            << QList<QVariantList>{};
        // 50 − 300 = −250: a negative net is carried as it is.
        QTest::newRow("net negative")
            << Months{{11, {booking("2026年11月1日", "a", 50, 300)}}} << QList<QVariantList>{{-250.0}};
        QTest::newRow("empty months") << Months{} << QList<QVariantList>{};
    }
    void carryOverCarriesTheNetAndEmptiesTheMonths()
    {
        QFETCH(Months, months);
        QFETCH(QList<QVariantList>, carried);
        for (auto it = months.cbegin(); it != months.cend(); ++it)
            QVERIFY(addJournalRecords(context(), it.key(), it.value()));
        const double before = ledger->cumulativeBalance();

        QVERIFY(ledger->carryOver());
        QCOMPARE(journalRecords(context(), carryOverFile), carried);
        for (int month = 1; month <= 12; ++month)
            QVERIFY2(journalRecords(context(), month).isEmpty(), qPrintable(QString::number(month)));
        // Moving the net from the months into the carry-over file leaves the cumulative balance
        // unchanged.
        QCOMPARE(ledger->cumulativeBalance(), before);

        // A second press finds empty months and adds nothing.
        QVERIFY(ledger->carryOver());
        QCOMPARE(journalRecords(context(), carryOverFile), carried);
    }

    void carryOverAddsToEarlierCarryOvers()
    {
        QVERIFY(addJournalRecords(context(), carryOverFile, {{500.0}}));
        QVERIFY(addJournalRecords(context(), 3, {booking("2027年3月1日", "a", 40, 0)}));
        QVERIFY(ledger->carryOver());
        // The earlier 500 stays and the new net of 40 is added after it: 500 + 40 = 540.
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{500.0}, {40.0}}));
        QCOMPARE(ledger->cumulativeBalance(), 540.0);
    }

    // A failing write at any step leaves every file as it was.
    void carryOverIsAllOrNothing_data()
    {
        QTest::addColumn<int>("failingAppend");
        QTest::addColumn<int>("failingRemoval");
        // Fails the first write, adding the carried balance; each other row fails while emptying a
        // month, so writes made before it must be undone.
        QTest::newRow("adding the carry-over") << carryOverFile << 0;
        QTest::newRow("emptying the first month") << 0 << 1;
        QTest::newRow("emptying a middle month") << 0 << 6;
        QTest::newRow("emptying the last month") << 0 << 12;
    }
    void carryOverIsAllOrNothing()
    {
        QFETCH(int, failingAppend);
        QFETCH(int, failingRemoval);
        // The months net 4987.5 − 2000 − 80 + 300 = 3207.5; with the earlier −75 carried, the
        // cumulative balance is 3132.5.
        const Months months = {{1, {booking("2026年1月1日", "工资", 5000, 0), booking("2026年1月8日", "饭", 0, 12.5)}},
                               {6, {booking("2026年6月1日", "房租", 0, 2000)}},
                               {7, {booking("2026年7月1日", "书", 0, 80)}},
                               {12, {booking("2026年12月24日", "礼物", 0, 300), booking("2026年12月25日", "红包", 600, 0)}}};
        for (auto it = months.cbegin(); it != months.cend(); ++it)
            QVERIFY(addJournalRecords(context(), it.key(), it.value()));
        QVERIFY(addJournalRecords(context(), carryOverFile, {{-75.0}}));
        const double before = ledger->cumulativeBalance();

        FailingLedgerFiles failing(context());
        failing.failingAppend = failingAppend;
        failing.failingRemoval = failingRemoval;
        // A temporary Ledger over the failing files is used; the member ledger keeps the real
        // files for the checks afterwards.
        QVERIFY(!Ledger(failing).carryOver());

        for (int month = 1; month <= 12; ++month)
            QCOMPARE(journalRecords(context(), month), months.value(month));
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{-75.0}}));
        QCOMPARE(ledger->cumulativeBalance(), before);

        // Once the fault is gone the carry-over goes through.
        QVERIFY(ledger->carryOver());
        // The real ledger then carries the whole 3207.5 after −75, and the cumulative balance
        // stays 3132.5.
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{-75.0}, {3207.5}}));
        QCOMPARE(ledger->cumulativeBalance(), before);
    }

    void carryOverSkipsAMonthFileThatCannotBeOpened()
    {
        QVERIFY(addJournalRecords(context(), 2, {booking("2026年2月1日", "a", 100, 0)}));
        // With month 8's file gone, carryOver still succeeds and empties the months it can open.
        QVERIFY(QFile::remove(journalFilePath(context(), 8) + ".edb"));
        QVERIFY(ledger->carryOver());
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{100.0}}));
        QVERIFY(journalRecords(context(), 2).isEmpty());
    }

    void clearCarryOverDropsEveryCarriedBalance()
    {
        QVERIFY(addJournalRecords(context(), carryOverFile, {{500.0}, {-20.0}}));
        QVERIFY(addJournalRecords(context(), 10, {booking("2026年10月1日", "a", 8, 1)}));
        QVERIFY(ledger->clearCarryOver());
        QVERIFY(journalRecords(context(), carryOverFile).isEmpty());
        // Only the carried 500 and −20 go; month 10's 8 − 1 = 7 stays.
        QCOMPARE(ledger->cumulativeBalance(), 7.0);
    }

    // Changes and removals, with what the month, the cumulative balance and
    // a later carry-over read afterwards.
    void correctionsFollowThroughEveryFigure_data()
    {
        QTest::addColumn<int>("newMonth");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<Months>("after");
        QTest::addColumn<double>("cumulative");
        // Booking 2 of March changes in place and keeps its position. The cumulative balance is
        // 5000 − 25 − 80 − 2000 − 100 = 2795.
        QTest::newRow("changed within the month")
            << 3 << false
            << Months{{3, {booking("2026年3月1日", "工资", 5000, 0), booking("2026年3月6日", "午饭（改）", 0, 25),
                           booking("2026年3月9日", "书", 0, 80)}},
                      {4, {booking("2026年4月1日", "房租", 0, 2000)}}}
            << 2795.0;
        // A booking moved to April leaves March and is appended after April's existing rows; the
        // balance is again 2795.
        QTest::newRow("moved to a later month goes last there")
            << 4 << false
            << Months{{3, {booking("2026年3月1日", "工资", 5000, 0), booking("2026年3月9日", "书", 0, 80)}},
                      {4, {booking("2026年4月1日", "房租", 0, 2000), booking("2026年4月6日", "午饭（改）", 0, 25)}}}
            << 2795.0;
        // Removal: 5000 − 80 − 2000 − 100 = 2820. newMonth 0 goes only into the date of the unused
        // change.
        QTest::newRow("removed")
            << 0 << true
            << Months{{3, {booking("2026年3月1日", "工资", 5000, 0), booking("2026年3月9日", "书", 0, 80)}},
                      {4, {booking("2026年4月1日", "房租", 0, 2000)}}}
            << 2820.0;
    }
    void correctionsFollowThroughEveryFigure()
    {
        QFETCH(int, newMonth);
        QFETCH(bool, removed);
        QFETCH(Months, after);
        QFETCH(double, cumulative);
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月1日", "工资", 5000, 0),
                                                 booking("2026年3月5日", "午饭", 0, 12.5),
                                                 booking("2026年3月9日", "书", 0, 80)}));
        QVERIFY(addJournalRecords(context(), 4, {booking("2026年4月1日", "房租", 0, 2000)}));
        QVERIFY(addJournalRecords(context(), carryOverFile, {{-100.0}}));
        const Booking change{QStringLiteral("2026年%1月6日").arg(newMonth), QStringLiteral("午饭（改）"), 0, 25};
        // Record number 2 is the March lunch booking, which the rows change, move or remove.
        QVERIFY(removed ? ledger->removeBooking(3, 2) : ledger->changeBooking(3, 2, newMonth, change));
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(journalRecords(context(), month), after.value(month));
        const MonthTotals march = ledger->readMonth(3, [](int, const Booking &) {});
        double marchBalance = 0;
        for (const QVariantList &record : after.value(3))
            marchBalance += record.at(2).toDouble() - record.at(3).toDouble();
        QCOMPARE(march.balance(), marchBalance);
        QCOMPARE(ledger->cumulativeBalance(), cumulative);
        QVERIFY(ledger->carryOver());
        // The existing −100 stays and the months' net is carried after it, which is the cumulative
        // balance plus 100: 2795 + 100 = 2895 in the first two rows.
        QCOMPARE(journalRecords(context(), carryOverFile), (QList<QVariantList>{{-100.0}, {cumulative + 100}}));
    }

    void correctionsOfNoBookingChangeNothing_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("number");
        // March holds only one booking, so number 2 is past the end; numbers start at 1, so 0
        // names nothing either.
        QTest::newRow("number past the last") << 3 << 2;
        QTest::newRow("number zero") << 3 << 0;
        QTest::newRow("month outside the year") << 13 << 1;
    }
    void correctionsOfNoBookingChangeNothing()
    {
        QFETCH(int, month);
        QFETCH(int, number);
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月1日", "工资", 5000, 0)}));
        const Booking change{QStringLiteral("2026年5月1日"), QStringLiteral("x"), 1, 0};
        // Both a change within March and a move to May are refused, and May stays empty.
        QVERIFY(!ledger->changeBooking(month, number, 3, change));
        QVERIFY(!ledger->changeBooking(month, number, 5, change));
        QVERIFY(!ledger->removeBooking(month, number));
        QCOMPARE(journalRecords(context(), 3), (QList<QVariantList>{booking("2026年3月1日", "工资", 5000, 0)}));
        QVERIFY(journalRecords(context(), 5).isEmpty());
    }

    void aMoveWhoseRemovalFailsLeavesBothMonthsAsTheyWere()
    {
        QVERIFY(addJournalRecords(context(), 3, {booking("2026年3月1日", "工资", 5000, 0)}));
        QVERIFY(addJournalRecords(context(), 5, {booking("2026年5月1日", "房租", 0, 2000)}));
        FailingLedgerFiles failing(context());
        // Removing the booking from March fails, so May must not keep a copy of it.
        failing.failingRemoval = 3;
        QVERIFY(!Ledger(failing).changeBooking(3, 1, 5, {QStringLiteral("2026年5月2日"), QStringLiteral("工资"), 5000, 0}));
        QCOMPARE(journalRecords(context(), 3), (QList<QVariantList>{booking("2026年3月1日", "工资", 5000, 0)}));
        QCOMPARE(journalRecords(context(), 5), (QList<QVariantList>{booking("2026年5月1日", "房租", 0, 2000)}));
    }

    void yearSummaryAndDayTotals()
    {
        std::array<QList<Booking>, monthsInYear> months;
        months[0] = {{QStringLiteral("2026年1月3日"), QStringLiteral("a"), 100, 20},
                     {QStringLiteral("2025年1月3日"), QStringLiteral("b"), 0, 5},
                     {QStringLiteral("2026年1月31日"), QStringLiteral("c"), 7.5, 0},
                     {QStringLiteral("不是日子"), QStringLiteral("d"), 1000, 0}};
        // Array index 0 is January and index 11 is December.
        months[11] = {{QStringLiteral("2026年12月1日"), QStringLiteral("e"), 0, 50}};
        const YearSummary summary = summarizeYear(months, {200, -30});
        // January's income sums every row, the undated one included: 100 + 0 + 7.5 + 1000 =
        // 1107.5; its expense is 20 + 5 = 25.
        QCOMPARE(summary.months[0].income, 1107.5);
        QCOMPARE(summary.months[0].expense, 25.0);
        QCOMPARE(summary.months[11].balance(), -50.0);
        // 200 − 30 = 170.
        QCOMPARE(summary.carriedTotal(), 170.0);
        const auto running = summary.runningBalances();
        // Running balances start from the carried total: 170 + 1107.5 − 25 = 1252.5. Empty months
        // 2 to 11 keep it, and December brings it to 1252.5 − 50 = 1202.5.
        QCOMPARE(running[0], 1252.5);
        QCOMPARE(running[10], 1252.5);
        QCOMPARE(running[11], 1202.5);

        const auto days = totalsByDay(months[0]);
        // Day 3 is index 2 and gathers both the 2026 and the 2025 booking on that day, as the year
        // plays no part: expense 20 + 5 = 25. Day 31 is index 30.
        QCOMPARE(days[2].income, 100.0);
        QCOMPARE(days[2].expense, 25.0);
        QCOMPARE(days[30].income, 7.5);
        double income = 0;
        for (const MonthTotals &day : days)
            income += day.income;
        QCOMPARE(income, 107.5);  // the booking without a date is left out
    }

private:
    // Shorthand for the fixture's context, which the files and the ledger share.
    AppContext &context() { return fixture->context; }
    std::unique_ptr<ShellFixture> fixture;
    std::unique_ptr<RecordLedgerFiles> files;
    std::unique_ptr<Ledger> ledger;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(LedgerTest)
#include "ledger_test.moc"
