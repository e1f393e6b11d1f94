/*
 * Answers Chinese-calendar questions for 1900–2100 from the precomputed tables in lunar_table.inc:
 * month starts in tableMonths and solar-term instants in termSeconds. months() derives the lunar
 * year of each month once and caches the result; lunarDate and monthsOfYear read that list,
 * solarTermOn and fourPillars search termSeconds, and dayCaption joins lunarDate and solarTermOn
 * into a single label. Day numbers and seconds are both counted from 1970-01-01 in UTC+8 civil
 * time, and QDate or QDateTime values are taken as that local time with no zone conversion.
 */
#include "platform/calendar/lunar_calendar.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace qm::lunar {

namespace {

struct TableMonth {
    int firstDay;  // UTC+8 days since 1970-01-01
    int number;
    bool leap;
};

#include "lunar_table.inc"

constexpr qint64 epochJulianDay = 2440588;  // 1970-01-01
constexpr int termsPerYear = 24;
constexpr int firstTermLongitude = 270;     // the table opens with a winter solstice

const char16_t *const stems[] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t *const branches[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                    u"午", u"未", u"申", u"酉", u"戌", u"亥"};

// C++ % truncates toward zero, so a negative rest is lifted: −3 mod 12 gives 9.
int floorMod(qint64 value, int divisor)
{
    const int rest = int(value % divisor);
    return rest < 0 ? rest + divisor : rest;
}

QString stemBranch(int stem, int branch)
{
    return QString::fromUtf16(stems[stem]) + QString::fromUtf16(branches[branch]);
}

// Julian day 2440588 is 1970-01-01, so that date maps to 0.
int dayNumber(const QDate &date) { return int(date.toJulianDay() - epochJulianDay); }

qint64 civilSeconds(const QDateTime &moment)
{
    return qint64(dayNumber(moment.date())) * 86400 + moment.time().msecsSinceStartOfDay() / 1000;
}

// Index 0 is 270° and each index adds 15°: index 3 gives 315° (立春). Odd indices give odd multiples
// of 15°.
int termLongitude(int index) { return (firstTermLongitude + 15 * index) % 360; }

// The lunar months with the lunar year of each.
struct Month {
    int firstDay;
    int number;
    bool leap;
    int year;
};

// The year counter advances at each non-leap first month, so entries before the table's first 正月
// belong to tableFirstYear. The list is built on the first call only.
const std::vector<Month> &months()
{
    static const std::vector<Month> list = [] {
        std::vector<Month> result;
        int year = tableFirstYear;
        for (const TableMonth &entry : tableMonths) {
            if (entry.number == 1 && !entry.leap)
                ++year;
            result.push_back({entry.firstDay, entry.number, entry.leap, year});
        }
        return result;
    }();
    return list;
}

// Index of the last term at or before seconds; -1 before the first.
int lastTermAtOrBefore(qint64 seconds)
{
    // upper_bound gives the first term strictly later than seconds, which requires termSeconds to
    // be ascending; the entry before that one is the answer.
    const auto after = std::upper_bound(std::begin(termSeconds), std::end(termSeconds), seconds);
    return int(after - std::begin(termSeconds)) - 1;
}

}  // namespace

QDate firstSupportedDay() { return QDate(1900, 1, 1); }
QDate lastSupportedDay() { return QDate(2100, 12, 31); }

bool supports(const QDate &date)
{
    return date.isValid() && date >= firstSupportedDay() && date <= lastSupportedDay();
}

std::optional<LunarDate> lunarDate(const QDate &date)
{
    if (!supports(date))
        return std::nullopt;
    const int day = dayNumber(date);
    const std::vector<Month> &list = months();
    // This finds the first month that starts after the day; the month before it contains the day.
    // A day four days past firstDay is day 5.
    const auto next = std::upper_bound(list.begin(), list.end(), day,
                                       [](int d, const Month &month) { return d < month.firstDay; });
    const Month &month = *(next - 1);
    return LunarDate{month.year, month.number, month.leap, day - month.firstDay + 1};
}

std::vector<LunarMonth> monthsOfYear(int lunarYear)
{
    std::vector<LunarMonth> result;
    // The range starts one year early because early January dates fall before that Gregorian
    // year's first month.
    if (lunarYear < firstSupportedDay().year() - 1 || lunarYear > lastSupportedDay().year())
        return result;
    const std::vector<Month> &list = months();
    // The table's last entry only closes the month before it.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].year == lunarYear)
            result.push_back({QDate::fromJulianDay(list[i].firstDay + epochJulianDay), list[i].number, list[i].leap,
                              list[i + 1].firstDay - list[i].firstDay});
    }
    return result;
}

QString monthName(int month, bool leap)
{
    static const char16_t *const names[] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                            u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
    if (month < 1 || month > 12)
        return {};
    return (leap ? QStringLiteral("闰") : QString()) + QString::fromUtf16(names[month - 1]);
}

QString dayName(int day)
{
    static const char16_t *const tens[] = {u"初", u"十", u"廿", u"三"};
    static const char16_t *const units[] = {u"十", u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九"};
    if (day < 1 || day > 30)
        return {};
    // The tens/units scheme would give "十十" for 10 and "廿十" for 20. Otherwise 3 becomes 初三, 15
    // becomes 十五 and 21 becomes 廿一.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    return QString::fromUtf16(tens[day / 10]) + QString::fromUtf16(units[day % 10]);
}

QString calendarDayName(const LunarDate &date)
{
    // On the first day of a month the caption shows the month name instead of 初一.
    return date.day == 1 ? monthName(date.month, date.leap) : dayName(date.day);
}

std::optional<SolarTerm> solarTermOn(const QDate &date)
{
    if (!supports(date))
        return std::nullopt;
    // A term belongs to the day when the last term at or before 23:59:59 is not earlier than
    // midnight; its time of day is the offset from midnight.
    const qint64 startOfDay = qint64(dayNumber(date)) * 86400;
    const int index = lastTermAtOrBefore(startOfDay + 86399);
    if (index < 0 || termSeconds[index] < startOfDay)
        return std::nullopt;
    const qint64 seconds = termSeconds[index] - startOfDay;
    return SolarTerm{termLongitude(index), QDateTime(date, QTime(0, 0).addSecs(int(seconds)))};
}

DayCaption dayCaption(const QDate &date)
{
    DayCaption caption;
    const auto lunarDate = lunar::lunarDate(date);
    if (!lunarDate)
        return caption;
    caption.isMonthStart = lunarDate->day == 1;
    const auto term = solarTermOn(date);
    caption.isTerm = term.has_value();
    if (caption.isTerm && caption.isMonthStart)
        caption.text = calendarDayName(*lunarDate) + QLatin1Char(' ') + termName(term->longitude);
    else if (caption.isTerm)
        caption.text = termName(term->longitude);
    else
        caption.text = calendarDayName(*lunarDate);
    return caption;
}

QString termName(int longitude)
{
    static const char16_t *const names[] = {
        u"春分", u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑", u"白露",
        u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至", u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰"};
    // Names start at 0° (春分): 315 / 15 = 21 gives 立春.
    if (longitude < 0 || longitude >= 360 || longitude % 15 != 0)
        return {};
    return QString::fromUtf16(names[longitude / 15]);
}

QString FourPillars::joined() const
{
    return year + QLatin1Char(' ') + month + QLatin1Char(' ') + day + QLatin1Char(' ') + hour;
}

std::optional<FourPillars> fourPillars(const QDateTime &moment)
{
    if (!moment.isValid() || !supports(moment.date()))
        return std::nullopt;
    const qint64 seconds = civilSeconds(moment);
    int index = lastTermAtOrBefore(seconds);
    // The month follows the last 节 (the odd multiples of 15°) ...
    if (termLongitude(index) % 30 == 0)
        --index;
    // 立春 (315°) gives 2 (寅), 345° gives 3 (卯), and 285° gives (−30 / 30) + 2 = 1 (丑).
    const int monthBranch = floorMod((termLongitude(index) - 315) / 30 + 2, 12);
    // ... and the year the last 立春 (315°).
    while (termLongitude(index) != 315)
        index -= 2;
    const int pillarYear = QDateTime::fromSecsSinceEpoch(termSeconds[index], Qt::UTC).date().year();
    // 1984 gives (1980 mod 10, 1980 mod 12) = (0, 0), which is 甲子.
    const int yearStem = floorMod(pillarYear - 4, 10);

    FourPillars pillars;
    pillars.year = stemBranch(yearStem, floorMod(pillarYear - 4, 12));
    // For a 甲 year the 寅 month gets stem 0·2 + 2 = 2, which gives 丙寅.
    pillars.month = stemBranch((yearStem % 5 * 2 + 2 + floorMod(monthBranch - 2, 12)) % 10, monthBranch);
    const qint64 julianDay = moment.date().toJulianDay();
    // (JD + 49) mod 60 numbers the sexagenary day from 甲子 = 0: 2000-01-01 (JD 2451545) gives 54,
    // which is 戊午.
    const int dayIndex = floorMod(julianDay + 49, 60);
    pillars.day = stemBranch(dayIndex % 10, dayIndex % 12);
    const int hour = moment.time().hour();
    // 23:00 and 0:00 give 子 (0), 1:00 gives 丑, and 13:00 gives 未 (7).
    const int hourBranch = (hour + 1) / 2 % 12;
    // An hour from 23:00 is the 子 hour of the next day, so its stem follows the next day's stem.
    const int stemDay = hour == 23 ? floorMod(julianDay + 50, 10) : dayIndex % 10;
    pillars.hour = stemBranch((stemDay % 5 * 2 + hourBranch) % 10, hourBranch);
    return pillars;
}

QString yearName(int lunarYear) { return stemBranch(floorMod(lunarYear - 4, 10), floorMod(lunarYear - 4, 12)); }

// The branch counted from 1: 2024 gives 2020 mod 12 + 1 = 5.
int yearNumber(int lunarYear) { return floorMod(lunarYear - 4, 12) + 1; }

}  // namespace qm::lunar
