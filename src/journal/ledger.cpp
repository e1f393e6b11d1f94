#include "journal/ledger.h"

#include "journal/ledger_files.h"

#include <array>
#include <cmath>

namespace qm {

namespace {

constexpr int monthCount = 12;
// A net balance this close to zero is not carried over.
constexpr double carryThreshold = 1e-7;

Booking bookingOf(const QVariantList &record)
{
    Booking booking;
    booking.day = record.value(0).toString();
    booking.description = record.value(1).toString();
    booking.income = record.value(2).toDouble();
    booking.expense = record.value(3).toDouble();
    return booking;
}

void addUp(const QList<QVariantList> &records, MonthTotals &totals)
{
    for (const QVariantList &record : records) {
        totals.income += record.value(2).toDouble();
        totals.expense += record.value(3).toDouble();
    }
}

}  // namespace

bool Ledger::addBooking(int month, const Booking &booking)
{
    if (month < 1 || month > monthCount)
        return false;
    return files_.append(month, {{booking.day, booking.description, booking.income, booking.expense}});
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
        row(int(index) + 1, booking);
    }
    return totals;
}

double Ledger::cumulativeBalance()
{
    MonthTotals totals;
    QList<QVariantList> records;
    for (int month = 1; month <= monthCount; ++month) {
        if (files_.read(month, records))
            addUp(records, totals);
    }
    double carried = 0;
    if (files_.read(carryOverFile, records)) {
        for (const QVariantList &record : records)
            carried += record.value(0).toDouble();
    }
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
    const bool carried = std::fabs(net) > carryThreshold;
    if (carried && !files_.append(carryOverFile, {{net}}))
        return false;

    for (int month = 1; month <= monthCount; ++month) {
        if (kept[month - 1].isEmpty() || files_.removeAll(month))
            continue;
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
