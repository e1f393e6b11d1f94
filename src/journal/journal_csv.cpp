/*
 * Builds the journal's CSV tables in memory for the callers to write. bookingTable makes the
 * booking table for a month or the whole year, and yearTotalsCsv makes the monthly totals. Every
 * field passes through textField, dateField or plainDecimal, and every line passes through line.
 * totalsFileName derives the second file's path from the first.
 */
#include "journal/journal_csv.h"

#include "platform/text/number_text.h"
#include "shell/day_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace qm {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// The apostrophe goes in before the quoting test, so a text such as =1,2 becomes '=1,2 and then,
// because it holds a comma, is written as "'=1,2".
QString textField(QString text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

QString dateField(const QString &day)
{
    const QDate date = dateOfDay(day);
    // A day text that yields no valid date stays text and gets the same escaping as descriptions.
    return date.isValid() ? date.toString(Qt::ISODate) : textField(day);
}

QString line(const QStringList &fields)
{
    return fields.join(u',') + lineEnd;
}

QByteArray bookingTable(const QList<Booking> &bookings)
{
    QString text = line({QStringLiteral("日期"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("摘要")});
    for (const Booking &booking : inDateOrder(bookings)) {
        text += line({dateField(booking.day), plainDecimal(booking.income), plainDecimal(booking.expense),
                      textField(booking.description)});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace

QByteArray monthCsv(const QList<Booking> &bookings)
{
    return bookingTable(bookings);
}

QByteArray yearBookingsCsv(const std::array<QList<Booking>, monthsInYear> &months)
{
    QList<Booking> all;
    // The months are joined first and sorted once in bookingTable, so the bookings are in date
    // order across the whole year, not only within each month.
    for (const QList<Booking> &bookings : months)
        all += bookings;
    return bookingTable(all);
}

QByteArray yearTotalsCsv(const YearSummary &year)
{
    QString text = line({QStringLiteral("月份"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("本月余额"),
                         QStringLiteral("累积余额")});
    // The carried line leaves income, expense and month balance empty, so only its cumulative
    // column holds a number.
    text += line({QStringLiteral("结转"), QString(), QString(), QString(), plainDecimal(year.carriedTotal())});
    const auto balances = year.runningBalances();
    for (int month = 0; month < monthsInYear; ++month) {
        const MonthTotals &totals = year.months[month];
        text += line({QString::number(month + 1), plainDecimal(totals.income), plainDecimal(totals.expense),
                      plainDecimal(totals.balance()), plainDecimal(balances[month])});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString totalsFileName(const QString &bookingsPath)
{
    const QFileInfo info(bookingsPath);
    // completeBaseName keeps everything but the last suffix, so a.b.csv gives a.b-合计.csv, and a
    // name with no suffix gets -合计 and no dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-合计") + suffix);
}

}  // namespace qm
