#pragma once

#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace qm {

class LedgerFiles;

// One booking of the journal: its day text ("2026年3月5日"), description,
// income and expense in yuan.
struct Booking {
    QString day;
    QString description;
    double income = 0;
    double expense = 0;
};

struct MonthTotals {
    double income = 0;
    double expense = 0;
    double balance() const { return income - expense; }
};

constexpr int monthsInYear = 12;

// The journal as the chart and the export show it: each month's totals and
// the carried balances, in stored order.
struct YearSummary {
    std::array<MonthTotals, monthsInYear> months;
    QList<double> carried;

    double carriedTotal() const;
    // The balance after each month: every carried balance plus the net of
    // the months up to it; the last is the cumulative balance.
    std::array<double, monthsInYear> runningBalances() const;
};

// Sums each month's bookings (months[0] is January) and keeps the carried
// balances.
YearSummary summarizeYear(const std::array<QList<Booking>, monthsInYear> &months, const QList<double> &carried);

// The bookings by date, oldest first; those of one day keep their stored
// order, and those whose day text names no date come last, in stored order.
QList<Booking> inDateOrder(QList<Booking> bookings);

// A month's totals by day of the month: element d - 1 holds day d. A
// booking whose day text names no date is left out.
std::array<MonthTotals, 31> totalsByDay(const QList<Booking> &bookings);

// The income-and-expense journal over its thirteen files. Nothing is cached:
// every total is summed afresh from the stored records. Amount fields of any
// numeric type are read as double precision.
class Ledger {
public:
    explicit Ledger(LedgerFiles &files) : files_(files) {}

    // Adds the booking to the file of month (1..12). False when the file
    // cannot be opened or the record not added.
    bool addBooking(int month, const Booking &booking);

    // Calls row(record number, booking) for each booking of month (1..12) in
    // stored order and returns the month's totals. A month outside 1..12 or
    // an unreadable file gives no rows and zero totals.
    MonthTotals readMonth(int month, const std::function<void(int, const Booking &)> &row);

    // The bookings of month (1..12) in stored order; none for a month
    // outside 1..12 or an unreadable file.
    QList<Booking> bookingsOf(int month);
    // Every month's bookings (element 0 is January) and the carried balances.
    std::array<QList<Booking>, monthsInYear> bookingsOfYear();
    QList<double> carriedBalances();

    // Overwrites booking `number` (1-based, as readMonth numbers it) of
    // month with `booking`, which belongs to newMonth (1..12). Within the
    // month it keeps its place; into another month it goes last, and is
    // taken out of the old one. False, with both files as they were, when
    // a write fails or there is no such booking.
    bool changeBooking(int month, int number, int newMonth, const Booking &booking);
    // Removes booking `number` of month; the later ones move up by one.
    // False when there is no such booking or the file cannot be written.
    bool removeBooking(int month, int number);

    // (income − expense) over the twelve months, plus every carried balance.
    double cumulativeBalance();

    // Year-end carry-over: adds the twelve months' net balance to the
    // carry-over file (nothing when it is within 1e-7 of zero) and empties
    // the months. All or nothing: when any write fails, the months already
    // emptied get their records back, the carry-over record is taken out
    // again, and the result is false (only a failure of these restoring
    // writes too, or the program being killed midway, leaves a part done).
    // A month file that cannot be opened is neither counted nor emptied.
    bool carryOver();

    // Empties the carry-over file; false when it cannot be written.
    bool clearCarryOver();

private:
    LedgerFiles &files_;
};

}  // namespace qm
