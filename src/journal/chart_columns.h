#pragma once

#include "journal/ledger.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// What the journal's chart draws: one column of income and expense bars per
// category and the balance line over the same categories, with a title
// that gives the totals as the journal's labels show them.
struct ChartColumns {
    QString title;
    QStringList categories;
    QList<double> income;
    QList<double> expense;
    QList<double> balance;
};

// The year: "1月" .. "12月" (short enough to stand side by side under the
// bars), each month's totals, and the balance after
// each month with the carried balances counted in (the last point is the
// cumulative balance).
ChartColumns yearColumns(const YearSummary &year);

// Month (1..12) by day: "1" .. "31", each day's totals over the month's
// bookings, and the month's balance after each day.
ChartColumns monthColumns(int month, const QList<Booking> &bookings);

}  // namespace qm
