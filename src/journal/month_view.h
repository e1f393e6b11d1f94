#pragma once

#include "journal/ledger.h"

#include <QString>
#include <QStringList>

namespace qm {

class GridDataSource;

// The generic provider behind the journal grid's data source.
QString journalProviderName();

// The names of the months, "一月" .. "十二月".
const QStringList &monthNames();
// The month (1..12) whose name equals text, else 0.
int monthFromName(const QString &text);
// The name of month (1..12); empty outside.
QString monthName(int month);

// An amount as the journal's labels show it: plain decimal followed by "元 ".
QString labelAmount(double amount);

// Shows a month in the journal grid: empties every booking row (row 2 to
// the last, columns 1 to 5), writes the headings of row 1 and one row per
// booking from row 2 on, in date order (inDateOrder()), and the month
// balance as a label amount in row 2, column 5. Headings are written only
// with at least one booking. A month of 0 shows no rows and zero totals.
MonthTotals showMonth(GridDataSource &grid, Ledger &ledger, int month);

}  // namespace qm
