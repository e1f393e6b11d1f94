/*
 * Turns the journal's figures into chart columns. yearColumns takes one category per month from a
 * YearSummary and its running balances, and monthColumns takes one category per entry of
 * totalsByDay over a month's bookings. Both add up income and expense in the same loop and finish
 * by building the title from those sums through totalsTitle.
 */
#include "journal/chart_columns.h"

#include "journal/month_view.h"

namespace qm {

namespace {

QString totalsTitle(const QString &period, double income, double expense, const QString &balanceName, double balance)
{
    // Each amount is formatted as the journal's labels show it, with any padding from labelAmount
    // trimmed off, and the ideographic spaces keep the parts of the title apart.
    return QStringLiteral("%1　收入 %2　支出 %3　%4 %5")
        .arg(period, labelAmount(income).trimmed(), labelAmount(expense).trimmed(), balanceName,
             labelAmount(balance).trimmed());
}

}  // namespace

ChartColumns yearColumns(const YearSummary &year)
{
    ChartColumns columns;
    const auto balances = year.runningBalances();
    double income = 0;
    double expense = 0;
    for (int month = 0; month < monthsInYear; ++month) {
        const MonthTotals &totals = year.months[month];
        columns.categories.append(QString::number(month + 1) + QStringLiteral("月"));
        columns.income.append(totals.income);
        columns.expense.append(totals.expense);
        columns.balance.append(balances[month]);
        income += totals.income;
        expense += totals.expense;
    }
    // The title's balance is the last running balance, so it counts the carried balances, while
    // its income and expense are this year's sums only.
    columns.title = totalsTitle(QStringLiteral("全年"), income, expense, QStringLiteral("累积余额"), balances.back());
    return columns;
}

ChartColumns monthColumns(int month, const QList<Booking> &bookings)
{
    ChartColumns columns;
    const auto days = totalsByDay(bookings);
    MonthTotals monthTotals;
    for (int day = 0; day < int(days.size()); ++day) {
        columns.categories.append(QString::number(day + 1));
        columns.income.append(days[day].income);
        columns.expense.append(days[day].expense);
        monthTotals.income += days[day].income;
        monthTotals.expense += days[day].expense;
        // The point is the month's balance accumulated through this day, not the day's own
        // balance, so the line shows where the month stands after each day.
        columns.balance.append(monthTotals.balance());
    }
    columns.title = totalsTitle(monthName(month), monthTotals.income, monthTotals.expense, QStringLiteral("本月余额"),
                                monthTotals.balance());
    return columns;
}

}  // namespace qm
