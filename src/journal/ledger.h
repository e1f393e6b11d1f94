#pragma once

#include <QString>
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
