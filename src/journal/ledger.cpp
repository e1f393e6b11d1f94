/*
 * Turns the journal's stored records into bookings and totals and back, with all file access going
 * through a LedgerFiles object. Records are lists of values in the order day, description, income,
 * expense; bookingOf and recordOf convert between those lists and Booking. Each Ledger method
 * checks the month against 1..12 before touching a file, then reads or writes whole files per
 * call, so every total is summed from what is stored. changeBooking and carryOver make several
 * writes in turn and undo the earlier ones when a later one fails.
 */
#include "journal/ledger.h"

#include "journal/ledger_files.h"
#include "shell/day_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qm {

namespace {

constexpr int monthCount = monthsInYear;
// A net balance this close to zero is not carried over.
constexpr double carryThreshold = 1e-7;

// Reads fields by position (0 day, 1 description, 2 income, 3 expense); a missing field gives
// empty text or 0, since QList::value returns a default value out of range.
Booking bookingOf(const QVariantList &record)
{
    Booking booking;
    booking.day = record.value(0).toString();
    booking.description = record.value(1).toString();
    booking.income = record.value(2).toDouble();
    booking.expense = record.value(3).toDouble();
    return booking;
}

// Sums raw records without building Bookings; totals is added to, not reset, so one MonthTotals
// can collect several months.
void addUp(const QList<QVariantList> &records, MonthTotals &totals)
{
    for (const QVariantList &record : records) {
        totals.income += record.value(2).toDouble();
        totals.expense += record.value(3).toDouble();
    }
}

// The field order must match bookingOf's, because the records written here are read back by
// position.
QVariantList recordOf(const Booking &booking)
{
    return {booking.day, booking.description, booking.income, booking.expense};
}

}  // namespace

double YearSummary::carriedTotal() const
{
    double total = 0;
    for (const double balance : carried)
        total += balance;
    return total;
}

// Example: carried 100 and 50, January net +20, February net −30 gives 170 for January and 140 for
// February.
std::array<double, monthsInYear> YearSummary::runningBalances() const
{
    std::array<double, monthsInYear> balances{};
    double balance = carriedTotal();
    for (int month = 0; month < monthsInYear; ++month) {
        balance += months[month].balance();
        balances[month] = balance;
    }
    return balances;
}

YearSummary summarizeYear(const std::array<QList<Booking>, monthsInYear> &months, const QList<double> &carried)
{
    YearSummary summary;
    for (int month = 0; month < monthsInYear; ++month) {
        for (const Booking &booking : months[month]) {
            summary.months[month].income += booking.income;
            summary.months[month].expense += booking.expense;
        }
    }
    summary.carried = carried;
    return summary;
}

QList<Booking> inDateOrder(QList<Booking> bookings)
{
    // An invalid date gets the largest qint64, so it sorts after every real date; stable_sort
    // keeps equal keys, whether the same day or both invalid, in stored order.
    const auto sortKey = [](const Booking &booking) {
        const QDate date = dateOfDay(booking.day);
        return date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::max();
    };
    std::stable_sort(bookings.begin(), bookings.end(),
                     [&sortKey](const Booking &a, const Booking &b) { return sortKey(a) < sortKey(b); });
    return bookings;
}

std::array<MonthTotals, 31> totalsByDay(const QList<Booking> &bookings)
{
    std::array<MonthTotals, 31> days{};
    for (const Booking &booking : bookings) {
        const QDate date = dateOfDay(booking.day);
        if (!date.isValid())
            continue;
        // A valid date's day() is 1..31, so the index stays within 0..30; a booking dated the 5th
        // adds to days[4].
        days[date.day() - 1].income += booking.income;
        days[date.day() - 1].expense += booking.expense;
    }
    return days;
}

bool Ledger::addBooking(int month, const Booking &booking)
{
    // The range check keeps a month number from reaching file 13, the carry-over file.
    if (month < 1 || month > monthCount)
        return false;
    return files_.append(month, {recordOf(booking)});
}

QList<Booking> Ledger::bookingsOf(int month)
{
    QList<Booking> bookings;
    QList<QVariantList> records;
    if (month < 1 || month > monthCount || !files_.read(month, records))
        return bookings;
    bookings.reserve(records.size());
    for (const QVariantList &record : records)
        bookings.append(bookingOf(record));
    return bookings;
}

std::array<QList<Booking>, monthsInYear> Ledger::bookingsOfYear()
{
    std::array<QList<Booking>, monthsInYear> months;
    // Month 1..12 maps to element 0..11.
    for (int month = 1; month <= monthCount; ++month)
        months[month - 1] = bookingsOf(month);
    return months;
}

QList<double> Ledger::carriedBalances()
{
    QList<double> balances;
    QList<QVariantList> records;
    // Each carry-over record holds one value, in field 0; an unreadable file gives no balances.
    if (files_.read(carryOverFile, records)) {
        for (const QVariantList &record : records)
            balances.append(record.value(0).toDouble());
    }
    return balances;
}

bool Ledger::changeBooking(int month, int number, int newMonth, const Booking &booking)
{
    if (month < 1 || month > monthCount || newMonth < 1 || newMonth > monthCount)
        return false;
    // Within the same month the record is overwritten in place, so it keeps its number.
    if (newMonth == month)
        return files_.replace(month, number, recordOf(booking));
    QList<QVariantList> records;
    // Reading first only proves that the booking exists, so nothing is appended to newMonth for a
    // missing number.
    if (!files_.read(month, records) || number < 1 || number > records.size())
        return false;
    // Appending before removing means that a failure here leaves both files unchanged.
    if (!files_.append(newMonth, {recordOf(booking)}))
        return false;
    if (files_.remove(month, number))
        return true;
    // The old record stayed, so the copy just appended to newMonth is taken out again; the result
    // is false whatever removeLast returns.
    files_.removeLast(newMonth);
    return false;
}

bool Ledger::removeBooking(int month, int number)
{
    return month >= 1 && month <= monthCount && files_.remove(month, number);
}

MonthTotals Ledger::readMonth(int month, const std::function<void(int, const Booking &)> &row)
{
    MonthTotals totals;
    QList<QVariantList> records;
    if (month < 1 || month > monthCount || !files_.read(month, records))
        return totals;
    for (qsizetype index = 0; index < records.size(); ++index) {
        const Booking booking = bookingOf(records.at(index));
        totals.income += booking.income;
        totals.expense += booking.expense;
        // The 0-based index becomes the 1-based record number that changeBooking and removeBooking
        // take.
        row(int(index) + 1, booking);
    }
    return totals;
}

double Ledger::cumulativeBalance()
{
    MonthTotals totals;
    QList<QVariantList> records;
    for (int month = 1; month <= monthCount; ++month) {
        // A month that cannot be read adds nothing; read clears records before each month.
        if (files_.read(month, records))
            addUp(records, totals);
    }
    double carried = 0;
    for (const double balance : carriedBalances())
        carried += balance;
    // Example: income 500, expense 320 and carried balances totalling 100 give 280.
    return totals.balance() + carried;
}

bool Ledger::carryOver()
{
    // Every month's records are kept until the end, so that a failed write
    // can put back what was already emptied.
    std::array<QList<QVariantList>, monthCount> kept;
    MonthTotals totals;
    for (int month = 1; month <= monthCount; ++month) {
        if (files_.read(month, kept[month - 1]))
            addUp(kept[month - 1], totals);
    }
    const double net = totals.balance();
    // A net such as 3e-9, left over from rounding, is not carried, yet the months are still
    // emptied.
    const bool carried = std::fabs(net) > carryThreshold;
    // The carry-over record is written before any month is emptied, so a failure here changes
    // nothing.
    if (carried && !files_.append(carryOverFile, {{net}}))
        return false;

    for (int month = 1; month <= monthCount; ++month) {
        // A month with nothing kept, whether empty or unreadable, is skipped and never emptied.
        if (kept[month - 1].isEmpty() || files_.removeAll(month))
            continue;
        // Appending the kept records to the months already emptied restores their contents in
        // their old order.
        for (int emptied = month - 1; emptied >= 1; --emptied) {
            if (!kept[emptied - 1].isEmpty())
                files_.append(emptied, kept[emptied - 1]);
        }
        if (carried)
            files_.removeLast(carryOverFile);
        return false;
    }
    return true;
}

bool Ledger::clearCarryOver()
{
    return files_.removeAll(carryOverFile);
}

}  // namespace qm
