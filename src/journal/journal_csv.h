#pragma once

#include "journal/ledger.h"

#include <QByteArray>
#include <QList>
#include <array>

namespace qm {

// The journal as CSV for spreadsheets: UTF-8 with a byte-order mark, fields
// separated by commas, lines ended by CRLF, a field quoted when it holds a
// comma, a quote or a line break (quotes doubled). Amounts are written as
// the journal shows them (plain decimal). A text that a spreadsheet would
// take for a formula (starting with = + - @, a tab or a carriage return) is
// written after an apostrophe, so that opening the file runs nothing.

// A month: the heading 日期,收入,支出,摘要 and one line per booking in stored
// order.
QByteArray monthCsv(const QList<Booking> &bookings);

// The year: every month's bookings as monthCsv writes them (January first),
// then, after an empty line, 月份,收入,支出,本月余额 with the twelve month
// totals, then 结转余额 with each carried balance and the line 累积余额
// with the cumulative balance.
QByteArray yearCsv(const std::array<QList<Booking>, monthsInYear> &months, const QList<double> &carried);

}  // namespace qm
