#include "contacts/birthday.h"

#include "platform/calendar/lunar_calendar.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace qm {

namespace {

QString normalised(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)  // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF0F))
            c = u'/';
        else if (c == QChar(0xFF0D))
            c = u'-';
        else if (c == QChar(0xFF0E))
            c = u'.';
        result.append(c);
    }
    return result;
}

std::optional<Birthday> solarBirthday(int year, int month, int day)
{
    const QDate check(year ? year : 2000, month, day);  // 2000 is a leap year: 2月29日 passes
    if (!check.isValid() || (year && year < 1000))
        return std::nullopt;
    return Birthday{false, year, month, false, day};
}

int lunarMonthNumber(const QString &name)
{
    static const QHash<QString, int> numbers = {
        {QStringLiteral("正"), 1},   {QStringLiteral("一"), 1},   {QStringLiteral("二"), 2},
        {QStringLiteral("三"), 3},   {QStringLiteral("四"), 4},   {QStringLiteral("五"), 5},
        {QStringLiteral("六"), 6},   {QStringLiteral("七"), 7},   {QStringLiteral("八"), 8},
        {QStringLiteral("九"), 9},   {QStringLiteral("十"), 10},  {QStringLiteral("十一"), 11},
        {QStringLiteral("冬"), 11},  {QStringLiteral("十二"), 12}, {QStringLiteral("腊"), 12},
    };
    return numbers.value(name, 0);
}

int digitValue(QChar c)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    return int(digits.indexOf(c)) + 1;  // 0 when not a digit
}

// 初一..初十, 十, 十一..十九, 二十, 廿一..廿九, 二十一..二十九, 三十; 0 otherwise.
int lunarDayNumber(const QString &name)
{
    if (name == QStringLiteral("初十") || name == QStringLiteral("十"))
        return 10;
    if (name == QStringLiteral("二十"))
        return 20;
    if (name == QStringLiteral("三十"))
        return 30;
    if (name.size() == 2 && name[0] == u'初' && digitValue(name[1]))
        return digitValue(name[1]);
    if (name.size() == 2 && name[0] == u'十' && digitValue(name[1]))
        return 10 + digitValue(name[1]);
    if (name.size() == 2 && name[0] == u'廿' && digitValue(name[1]))
        return 20 + digitValue(name[1]);
    if (name.size() == 3 && name.startsWith(QStringLiteral("二十")) && digitValue(name[2]))
        return 20 + digitValue(name[2]);
    return 0;
}

struct LunarMonth {
    QDate first;
    int number = 0;
    bool leap = false;
    int length = 0;
};

// The months of a lunar year in order; empty where the calendar ends.
std::vector<LunarMonth> monthsOfLunarYear(int lunarYear)
{
    std::vector<LunarMonth> months;
    // The new year falls between 21 January and 20 February.
    QDate day(lunarYear, 1, 20);
    std::optional<lunar::LunarDate> date = lunar::lunarDate(day);
    if (!date)
        return months;
    QDate first = day.addDays(1 - date->day);
    while (date && date->year <= lunarYear) {
        const QDate next = lunar::lunarDate(first.addDays(29)).value_or(lunar::LunarDate{}).day == 1
                               ? first.addDays(29) : first.addDays(30);
        if (date->year == lunarYear) {
            if (!lunar::supports(next.addDays(-1)))
                return {};
            months.push_back({first, date->month, date->leap, int(first.daysTo(next))});
        }
        first = next;
        date = lunar::lunarDate(first);
    }
    return months;
}

// The solar day of a lunar birthday in a lunar year (see nextBirthday).
std::optional<QDate> placeInLunarYear(const Birthday &birthday, const std::vector<LunarMonth> &months)
{
    const LunarMonth *ordinary = nullptr;
    for (const LunarMonth &month : months) {
        if (month.number != birthday.month)
            continue;
        if (month.leap == birthday.leap)
            return month.first.addDays(std::min(birthday.day, month.length) - 1);
        if (!month.leap)
            ordinary = &month;
    }
    if (ordinary)
        return ordinary->first.addDays(std::min(birthday.day, ordinary->length) - 1);
    return std::nullopt;
}

std::optional<QDate> nextLunarBirthday(const Birthday &birthday, const QDate &today,
                                       const std::function<const std::vector<LunarMonth> &(int)> &monthsOf)
{
    const std::optional<lunar::LunarDate> now = lunar::lunarDate(today);
    if (!now)
        return std::nullopt;
    for (int year = now->year; year <= now->year + 1; ++year) {
        const std::optional<QDate> date = placeInLunarYear(birthday, monthsOf(year));
        if (date && *date >= today)
            return date;
    }
    return std::nullopt;
}

std::optional<QDate> nextSolarBirthday(const Birthday &birthday, const QDate &today)
{
    for (int year = today.year(); year <= today.year() + 1; ++year) {
        QDate date(year, birthday.month, birthday.day);
        if (!date.isValid())  // 2月29日 in a common year
            date = QDate(year, 2, 28);
        if (date >= today)
            return date;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Birthday> readBirthday(const QString &text)
{
    const QString plain = normalised(text);
    static const QRegularExpression fullDate(
        QStringLiteral("^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})[日号]?)$"));
    static const QRegularExpression monthDay(QStringLiteral("^(?:(\\d{1,2})月(\\d{1,2})[日号]?|(\\d{2})-(\\d{2}))$"));
    static const QRegularExpression lunarDate(QStringLiteral(
        "^(?:农历|阴历)(?:(\\d{4})年)?(闰)?(十一|十二|正|一|二|三|四|五|六|七|八|九|十|冬|腊)月(\\S{1,3})$"));

    if (const QRegularExpressionMatch match = fullDate.match(plain); match.hasMatch()) {
        const bool separated = match.capturedLength(2) > 0;
        return solarBirthday(match.captured(1).toInt(), match.captured(separated ? 3 : 5).toInt(),
                             match.captured(separated ? 4 : 6).toInt());
    }
    if (const QRegularExpressionMatch match = monthDay.match(plain); match.hasMatch()) {
        const bool written = match.capturedLength(1) > 0;
        return solarBirthday(0, match.captured(written ? 1 : 3).toInt(), match.captured(written ? 2 : 4).toInt());
    }
    if (const QRegularExpressionMatch match = lunarDate.match(plain); match.hasMatch()) {
        const int day = lunarDayNumber(match.captured(4));
        const int year = match.captured(1).toInt();
        if (!day || (match.capturedLength(1) && year < 1000))
            return std::nullopt;
        return Birthday{true, year, lunarMonthNumber(match.captured(3)), match.capturedLength(2) > 0, day};
    }
    return std::nullopt;
}

std::optional<QDate> nextBirthday(const Birthday &birthday, const QDate &today)
{
    if (!today.isValid())
        return std::nullopt;
    if (!birthday.lunar)
        return nextSolarBirthday(birthday, today);
    std::vector<LunarMonth> months;
    return nextLunarBirthday(birthday, today, [&months](int year) -> const std::vector<LunarMonth> & {
        months = monthsOfLunarYear(year);
        return months;
    });
}

std::optional<int> ageOn(const Birthday &birthday, const QDate &date)
{
    if (!birthday.year)
        return std::nullopt;
    int year = date.year();
    if (birthday.lunar) {
        const std::optional<lunar::LunarDate> lunarDay = lunar::lunarDate(date);
        if (!lunarDay)
            return std::nullopt;
        year = lunarDay->year;
    }
    if (year < birthday.year)
        return std::nullopt;
    return year - birthday.year;
}

QList<UpcomingBirthday> upcomingBirthdays(const QList<NamedBirthText> &contacts, const QDate &today, int days)
{
    // Every lunar birthday looks into the same two lunar years: read their months once.
    QHash<int, std::vector<LunarMonth>> monthsByYear;
    const auto monthsOf = [&monthsByYear](int year) -> const std::vector<LunarMonth> & {
        auto found = monthsByYear.find(year);
        if (found == monthsByYear.end())
            found = monthsByYear.insert(year, monthsOfLunarYear(year));
        return *found;
    };
    QList<UpcomingBirthday> result;
    for (const NamedBirthText &contact : contacts) {
        const std::optional<Birthday> birthday = readBirthday(contact.born);
        if (!birthday)
            continue;
        const std::optional<QDate> date =
            birthday->lunar ? nextLunarBirthday(*birthday, today, monthsOf) : nextSolarBirthday(*birthday, today);
        if (!date || today.daysTo(*date) > days)
            continue;
        UpcomingBirthday upcoming{contact.name, *date, QString(), int(today.daysTo(*date)), ageOn(*birthday, *date)};
        if (const std::optional<lunar::LunarDate> lunarDay = lunar::lunarDate(*date))
            upcoming.lunarText = lunar::monthName(lunarDay->month, lunarDay->leap) + lunar::dayName(lunarDay->day);
        result.append(upcoming);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const UpcomingBirthday &a, const UpcomingBirthday &b) { return a.daysLeft < b.daysLeft; });
    return result;
}

QList<QList<QDate>> birthdaysFrom(const QList<Birthday> &birthdays, const QDate &first, int count)
{
    // The birthdays share the lunar years they look into: read their months once.
    std::map<int, std::vector<LunarMonth>> monthsByYear;
    const auto monthsOf = [&monthsByYear](int year) -> const std::vector<LunarMonth> & {
        auto found = monthsByYear.find(year);
        if (found == monthsByYear.end())
            found = monthsByYear.emplace(year, monthsOfLunarYear(year)).first;
        return found->second;
    };
    QList<QList<QDate>> result;
    result.reserve(birthdays.size());
    for (const Birthday &birthday : birthdays) {
        const auto next = [&](const QDate &from) {
            return birthday.lunar ? nextLunarBirthday(birthday, from, monthsOf) : nextSolarBirthday(birthday, from);
        };
        QList<QDate> days;
        for (std::optional<QDate> day = first.isValid() ? next(first) : std::nullopt; day && days.size() < count;
             day = next(day->addDays(1)))
            days.append(*day);
        result.append(days);
    }
    return result;
}

}  // namespace qm
