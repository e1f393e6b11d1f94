/*
 * Writes and parses the unpadded day text under which records are filed.
 */
#include "shell/day_text.h"

#include <QRegularExpression>

namespace qm {

QString dayText(const QDate &day)
{
    return QString::number(day.year()) + QStringLiteral("年") + QString::number(day.month()) + QStringLiteral("月")
        + QString::number(day.day()) + QStringLiteral("日");
}

QDate dateOfDay(const QString &day)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日$"));
    const QRegularExpressionMatch match = pattern.match(day);
    if (!match.hasMatch())
        return {};
    // Text of the right shape that names no real day, such as 2026年2月30日, still yields an invalid
    // QDate, because QDate rejects it.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

}  // namespace qm
