#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

// The clock's texts of a date-time; digits are ASCII.

// Year unpadded, month and day padded to two digits: "2026年03月05日".
QString dateText(const QDateTime &moment);

// "星期日" to "星期六".
QString weekdayText(const QDateTime &moment);

// Weekday by number, 1 = Sunday up to 6 = Friday; every other number gives "星期六".
QString weekdayName(int weekdayNumber);

// Hours (00 to 23), minutes and seconds, each two digits, joined by ":".
QString timeText(const QDateTime &moment);

}  // namespace qm
