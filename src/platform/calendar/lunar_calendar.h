#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The Chinese calendar from 1900-01-01 to 2100-12-31, read from a table that
// the build computes from the astronomical series (data/lunar). Times are
// UTC+8 civil time without daylight saving: a QDateTime's date and time
// fields are taken as they stand, whatever its time spec.
namespace qm::lunar {

QDate firstSupportedDay();  // 1900-01-01
QDate lastSupportedDay();   // 2100-12-31
bool supports(const QDate &date);

struct LunarDate {
    int year = 0;   // the Gregorian year in which this lunar year begins
    int month = 0;  // 1..12
    bool leap = false;
    int day = 0;    // 1..30
};

// The lunar date of a day; nothing outside the supported range.
std::optional<LunarDate> lunarDate(const QDate &date);

struct LunarMonth {
    QDate first;    // its first day
    int month = 0;  // 1..12
    bool leap = false;
    int length = 0;  // 29 or 30
};
// The months of a lunar year in order, as the table holds them, for every
// year that begins within the supported range (1899 to 2100); empty for
// another year. The last months of 1899 and 2100 run past the supported
// range's ends: their days are given, but lunarDate() refuses them.
std::vector<LunarMonth> monthsOfYear(int lunarYear);

// "正月" .. "十月", "冬月", "腊月", with "闰" before a leap month.
QString monthName(int month, bool leap);
// "初一" .. "三十".
QString dayName(int day);
// The day's name as the calendar shows it: the month's name on its first
// day, else the day's name.
QString calendarDayName(const LunarDate &date);

struct SolarTerm {
    int longitude = 0;  // degrees of the Sun's apparent longitude, a multiple of 15
    QDateTime instant;  // UTC+8, to the second
};
// The solar term falling on date, if any.
std::optional<SolarTerm> solarTermOn(const QDate &date);
// What a calendar shows under a day's number: the solar term falling on it,
// else calendarDayName; on a month's first day with a term both, the month's
// name first ("七月 处暑"); empty outside the range.
struct DayCaption {
    QString text;
    bool isTerm = false;
    bool isMonthStart = false;
};
DayCaption dayCaption(const QDate &date);

// "春分" for 0°, "清明" for 15°, ... "惊蛰" for 345°.
QString termName(int longitude);

// The stem-branch texts of a moment: the year changes at the instant of
// 立春, the month at each of the twelve 节, the day at midnight, the hour
// every two hours from 23:00 (子), the 23:00 hour taking the next day's stem.
struct FourPillars {
    QString year, month, day, hour;
    QString joined() const;  // the four separated by single spaces
};
// Nothing for a moment outside the supported days.
std::optional<FourPillars> fourPillars(const QDateTime &moment);

// The stem-branch name of a lunar year, "甲辰" for 2024.
QString yearName(int lunarYear);
// The earthly-branch number of a lunar year: 子 1 .. 亥 12.
int yearNumber(int lunarYear);

}  // namespace qm::lunar
