#pragma once

#include "journal/ledger.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace qm {

// The journal as CSV for spreadsheets, one table per file: UTF-8 with a
// byte-order mark, fields separated by commas, lines ended by CRLF, a field
// quoted when it holds a comma, a quote or a line break (quotes doubled).
// Dates are written as 2026-03-05, so that a spreadsheet reads them as
// dates; amounts as plain decimal numbers. A text that a spreadsheet would
// take for a formula (starting with = + - @, a tab or a carriage return) is
// written after an apostrophe, so that opening the file runs nothing.

// A month: the heading 日期,收入,支出,摘要 and one line per booking in date
// order (inDateOrder()). A day text that names no date is written as it is.
QByteArray monthCsv(const QList<Booking> &bookings);

// The year's bookings (months[0] is January) as one table, as monthCsv
// writes them, all in date order.
QByteArray yearBookingsCsv(const std::array<QList<Booking>, monthsInYear> &months);

// The year's totals as one table: the heading 月份,收入,支出,本月余额,累积余额;
// the line 结转 with the sum of the carried balances as its 累积余额; then
// one line per month, numbered 1 to 12, whose 累积余额 is the balance after
// it with the carried balances counted in (the last is the cumulative
// balance).
QByteArray yearTotalsCsv(const YearSummary &year);

// The file beside the year's bookings at bookingsPath that holds its
// totals: "收支全年.csv" gives "收支全年-合计.csv".
QString totalsFileName(const QString &bookingsPath);

}  // namespace qm
