/*
 * Fills the journal grid with one month's bookings and supplies the month names and the amount
 * text that the journal labels use. showMonth clears the old rows, reads the month through
 * Ledger::readMonth, which also sums its totals, then writes the bookings sorted by date from row
 * 2 down and the month balance into row 2, column 5.
 */
#include "journal/month_view.h"

#include "platform/text/number_text.h"
#include "platform/widgets/grid.h"

#include <QStringList>
#include <algorithm>

namespace qm {

namespace {

constexpr int columnCount = 5;
// Row 1 holds the headings.
constexpr int firstBookingRow = 2;

void writeHeadings(GridDataSource &grid)
{
    static const QStringList headings = {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("收入"),
                                         QStringLiteral("支出"), QStringLiteral("本月余额")};
    for (int column = 1; column <= columnCount; ++column)
        grid.setCellText(1, column, headings.at(column - 1));
}

void fillRow(GridDataSource &grid, int row, const Booking &booking)
{
    grid.setCellText(row, 1, booking.day);
    grid.setCellText(row, 2, booking.description);
    grid.setCellText(row, 3, plainDecimal(booking.income));
    grid.setCellText(row, 4, plainDecimal(booking.expense));
}

}  // namespace

QString journalProviderName()
{
    return QStringLiteral("通用提供者3");
}

const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return names;
}

int monthFromName(const QString &text)
{
    // indexOf gives −1 for an unknown name, hence 0; "三月" at index 2 gives 3.
    return int(monthNames().indexOf(text)) + 1;
}

QString monthName(int month)
{
    // QList::value gives an empty string for an index outside 0..11.
    return monthNames().value(month - 1);
}

QString labelAmount(double amount)
{
    return plainDecimal(amount) + QStringLiteral("元 ");
}

MonthTotals showMonth(GridDataSource &grid, Ledger &ledger, int month)
{
    // Every row a longer month left behind goes, not only the first 200.
    grid.clearBlock(firstBookingRow, 1, std::max(grid.rowCount(), firstBookingRow), columnCount);
    QList<Booking> bookings;
    const MonthTotals totals =
        ledger.readMonth(month, [&bookings](int, const Booking &booking) { bookings.append(booking); });
    if (!bookings.isEmpty()) {
        // The provider switch and the headings happen only when there is at least one booking.
        grid.useGenericProvider(journalProviderName());
        writeHeadings(grid);
    }
    int row = firstBookingRow;
    for (const Booking &booking : inDateOrder(bookings))
        fillRow(grid, row++, booking);
    // fillRow writes only columns 1 to 4, so the balance in column 5 overwrites nothing; with no
    // bookings it is still written, as a zero balance.
    grid.setCellText(firstBookingRow, columnCount, labelAmount(totals.balance()));
    return totals;
}

}  // namespace qm
