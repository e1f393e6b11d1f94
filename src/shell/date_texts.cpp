/*
 * Formats a date-time into the clock's three texts, padding month, day, hour, minute and second to
 * two digits.
 */
#include "shell/date_texts.h"

namespace qm {

namespace {

// rightJustified only pads: 5 gives "05".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

QString dateText(const QDateTime &moment)
{
    const QDate day = moment.date();
    return QString::number(day.year()) + QStringLiteral("年") + twoDigits(day.month()) + QStringLiteral("月")
        + twoDigits(day.day()) + QStringLiteral("日");
}

QString weekdayName(int weekdayNumber)
{
    static const char *const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五"};
    if (weekdayNumber >= 1 && weekdayNumber <= 6)
        return QString::fromUtf8(names[weekdayNumber - 1]);
    return QStringLiteral("星期六");
}

// Example: Sunday is 7 in Qt, and 7 % 7 + 1 = 1 gives 星期日; Saturday is 6, giving 7, which falls
// through to 星期六.
QString weekdayText(const QDateTime &moment)
{
    // Qt counts Monday 1 to Sunday 7; the clock counts Sunday 1 to Saturday 7.
    return weekdayName(moment.date().dayOfWeek() % 7 + 1);
}

QString timeText(const QDateTime &moment)
{
    const QTime time = moment.time();
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
        + twoDigits(time.second());
}

}  // namespace qm
