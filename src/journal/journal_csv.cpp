#include "journal/journal_csv.h"

#include "platform/text/number_text.h"

#include <QStringList>

namespace qm {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

QString textField(QString text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(u'\'');
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

QString line(const QStringList &fields)
{
    return fields.join(u',') + lineEnd;
}

QString bookingLines(const QList<Booking> &bookings)
{
    QString lines;
    for (const Booking &booking : bookings) {
        lines += line({textField(booking.day), plainDecimal(booking.income), plainDecimal(booking.expense),
                       textField(booking.description)});
    }
    return lines;
}

QByteArray withByteOrderMark(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

const QString bookingHeading = QStringLiteral("日期,收入,支出,摘要") + lineEnd;

}  // namespace

QByteArray monthCsv(const QList<Booking> &bookings)
{
    return withByteOrderMark(bookingHeading + bookingLines(bookings));
}

QByteArray yearCsv(const std::array<QList<Booking>, monthsInYear> &months, const QList<double> &carried)
{
    QString text = bookingHeading;
    for (const QList<Booking> &bookings : months)
        text += bookingLines(bookings);

    const YearSummary summary = summarizeYear(months, carried);
    text += lineEnd + line({QStringLiteral("月份"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("本月余额")});
    for (int month = 0; month < monthsInYear; ++month) {
        const MonthTotals &totals = summary.months[month];
        text += line({QString::number(month + 1) + QStringLiteral("月"), plainDecimal(totals.income),
                      plainDecimal(totals.expense), plainDecimal(totals.balance())});
    }
    text += lineEnd + QStringLiteral("结转余额") + lineEnd;
    for (const double balance : carried)
        text += plainDecimal(balance) + lineEnd;
    text += line({QStringLiteral("累积余额"), plainDecimal(summary.runningBalances().back())});
    return withByteOrderMark(text);
}

}  // namespace qm
