/*
 * Reads the free-form birth texts of contacts as birthdays and works out when each next falls.
 * readBirthday strips spaces, full-width forms and trailing bracketed remarks, then tries a full
 * solar date, a month and day, and a lunar date, in that order. The resulting Birthday feeds
 * nextBirthday, upcomingBirthdays and birthdaysFrom, which each look only into the current year
 * and the next, solar or lunar, clamping days that a year lacks. The two list functions share each
 * year's lunar month table through a monthsOf lambda, so each year's months are read once per
 * call.
 */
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

// Drops all white space and maps full-width digits, slash, hyphen and full stop to ASCII, so
// "１９９０／５／６" becomes "1990/5/6".
QString normalised(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        // U+FF10 to U+FF19 are the full-width digits; for example U+FF15 becomes '0' + 5, that is
        // '5'.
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

// The text without trailing remarks in brackets: "农历五月初五（端午）".
QString withoutRemark(const QString &text)
{
    static const QRegularExpression remark(QStringLiteral("(?:（[^（）]*）|\\([^()]*\\)|【[^【】]*】|\\[[^\\[\\]]*\\])$"));
    QString result = text;
    // Removes bracketed remarks from the end one at a time: "a（b）【c】" loses "【c】", then "（b）", and
    // stops at "a".
    while (true) {
        const QRegularExpressionMatch match = remark.match(result);
        // A remark that starts at position 0 is the whole text; it is kept, so the text is never
        // emptied.
        if (!match.hasMatch() || match.capturedStart() == 0)
            return result;
        result.truncate(match.capturedStart());
    }
}

std::optional<Birthday> solarBirthday(int year, int month, int day)
{
    const QDate check(year ? year : 2000, month, day);  // 2000 is a leap year: 2月29日 passes
    // A written year below 1000 is refused; year 0, meaning no year was written, passes.
    if (!check.isValid() || (year && year < 1000))
        return std::nullopt;
    return Birthday{false, year, month, false, day};
}

// A year of four digits or four Chinese numerals (一九九〇, 二零零零); 0 otherwise.
int yearNumber(const QString &text)
{
    static const QString numerals = QStringLiteral("〇一二三四五六七八九");
    if (text.size() != 4)
        return 0;
    int year = 0;
    for (const QChar c : text) {
        // Mixed forms pass too: "19九〇" gives 1, 9, 9, 0 and the year 1990. Any other character
        // gives -1, and the function returns 0.
        int digit = c.isDigit() ? c.digitValue() : int(numerals.indexOf(c));
        if (c == u'零' || c == QChar(0x25CB))  // 零 and the white circle ○ stand for 〇 too
            digit = 0;
        if (digit < 0)
            return 0;
        year = year * 10 + digit;
    }
    return year;
}

// 正月..腊月 and 冬月, 一月..十二月, or 1..12 in digits; 0 otherwise.
int lunarMonthNumber(const QString &name)
{
    static const QHash<QString, int> numbers = {
        {QStringLiteral("正"), 1},   {QStringLiteral("一"), 1},   {QStringLiteral("二"), 2},
        {QStringLiteral("三"), 3},   {QStringLiteral("四"), 4},   {QStringLiteral("五"), 5},
        {QStringLiteral("六"), 6},   {QStringLiteral("七"), 7},   {QStringLiteral("八"), 8},
        {QStringLiteral("九"), 9},   {QStringLiteral("十"), 10},  {QStringLiteral("十一"), 11},
        {QStringLiteral("冬"), 11},  {QStringLiteral("十二"), 12}, {QStringLiteral("腊"), 12},
    };
    bool isNumber = false;
    // Digit months out of range give 0: "13" is a number but not a month.
    const int number = name.toInt(&isNumber);
    if (isNumber)
        return number >= 1 && number <= 12 ? number : 0;
    return numbers.value(name, 0);
}

int digitValue(QChar c)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    return int(digits.indexOf(c)) + 1;  // 0 when not a digit
}

// 初一..初十, 十, 十一..十九, 二十, 廿一..廿九, 二十一..二十九, 三十 and 卅,
// or 1..30 in digits; 0 otherwise.
int lunarDayNumber(const QString &name)
{
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    if (isNumber)
        return number >= 1 && number <= 30 ? number : 0;
    // 初十 needs its own case because digitValue gives 0 for 十, so the two-character rules below
    // would miss it.
    if (name == QStringLiteral("初十") || name == QStringLiteral("十"))
        return 10;
    if (name == QStringLiteral("二十"))
        return 20;
    if (name == QStringLiteral("三十") || name == QStringLiteral("卅"))
        return 30;
    if (name.size() == 2 && name[0] == u'初' && digitValue(name[1]))
        return digitValue(name[1]);
    if (name.size() == 2 && name[0] == u'十' && digitValue(name[1]))
        return 10 + digitValue(name[1]);
    // For example, 廿三 gives 20 + 3 = 23, and 二十一, handled next, gives 21.
    if (name.size() == 2 && name[0] == u'廿' && digitValue(name[1]))
        return 20 + digitValue(name[1]);
    if (name.size() == 3 && name.startsWith(QStringLiteral("二十")) && digitValue(name[2]))
        return 20 + digitValue(name[2]);
    return 0;
}

using lunar::LunarMonth;

// The solar day of a lunar birthday in a lunar year (see nextBirthday).
std::optional<QDate> placeInLunarYear(const Birthday &birthday, const std::vector<LunarMonth> &months)
{
    // Keeps the ordinary month of the same number as a fallback, for a leap-month birthday in a
    // year without that leap month.
    const LunarMonth *ordinary = nullptr;
    for (const LunarMonth &month : months) {
        if (month.month != birthday.month)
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
    // A today that the lunar calendar cannot convert gives no date.
    const std::optional<lunar::LunarDate> now = lunar::lunarDate(today);
    if (!now)
        return std::nullopt;
    // Tries the lunar year of today and then the next one, so a date already past this year is
    // found in the next.
    for (int year = now->year; year <= now->year + 1; ++year) {
        const std::optional<QDate> date = placeInLunarYear(birthday, monthsOf(year));
        if (date && *date >= today)
            return lunar::supports(*date) ? date : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDate> nextSolarBirthday(const Birthday &birthday, const QDate &today)
{
    for (int year = today.year(); year <= today.year() + 1; ++year) {
        // For example, born 2月29日 with today 2023-03-01: 2023-02-28 is already past, so 2024-02-29
        // is returned.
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
    const QString plain = withoutRemark(normalised(text));
    static const QRegularExpression fullDate(
        QStringLiteral("^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})[日号]?)$"));
    static const QRegularExpression monthDay(QStringLiteral("^(?:(\\d{1,2})月(\\d{1,2})[日号]?|(\\d{2})-(\\d{2}))$"));
    // A year before or after 农历, with or without 年; the month in words or
    // digits; the day as the calendar names it or in digits.
    static const QRegularExpression lunarDate(QStringLiteral(
        "^(?:(\\d{4}|[〇零○一二三四五六七八九]{4})年?)?(?:农历|阴历)(?:(\\d{4}|[〇零○一二三四五六七八九]{4})年?)?"
        "(闰)?(十一|十二|正|一|二|三|四|五|六|七|八|九|十|冬|腊|\\d{1,2})月"
        "(初[一二三四五六七八九十]|十[一二三四五六七八九]?|二十[一二三四五六七八九]?|廿[一二三四五六七八九]|三十|卅|\\d{1,2})[日号]?$"));

    // The separators must match, through \2: "1990-5-6" reads, but "1990-5/6" does not.
    if (const QRegularExpressionMatch match = fullDate.match(plain); match.hasMatch()) {
        const bool separated = match.capturedLength(2) > 0;
        return solarBirthday(match.captured(1).toInt(), match.captured(separated ? 3 : 5).toInt(),
                             match.captured(separated ? 4 : 6).toInt());
    }
    // Month-day texts carry no year; the dash form needs two digits on each side, as in "05-06".
    if (const QRegularExpressionMatch match = monthDay.match(plain); match.hasMatch()) {
        const bool written = match.capturedLength(1) > 0;
        return solarBirthday(0, match.captured(written ? 1 : 3).toInt(), match.captured(written ? 2 : 4).toInt());
    }
    if (const QRegularExpressionMatch match = lunarDate.match(plain); match.hasMatch()) {
        if (match.capturedLength(1) && match.capturedLength(2))
            return std::nullopt;  // a year on both sides
        const QString yearText = match.capturedLength(1) ? match.captured(1) : match.captured(2);
        const int year = yearText.isEmpty() ? 0 : yearNumber(yearText);
        const int month = lunarMonthNumber(match.captured(4));
        const int day = lunarDayNumber(match.captured(5));
        // An unreadable month or day, or a written year under 1000 such as "0999", refuses the
        // text.
        if (!month || !day || (!yearText.isEmpty() && year < 1000))
            return std::nullopt;
        // A 闰 before the month makes it a leap-month birthday.
        return Birthday{true, year, month, match.capturedLength(3) > 0, day};
    }
    return std::nullopt;
}

QStringList unreadableBirthTexts(const QList<NamedBirthText> &contacts)
{
    // 出生年月 often holds the year and month alone: read, only without a day to remind of.
    static const QRegularExpression yearAndMonth(QStringLiteral("^\\d{4}(?:年|(?:年|[-/.])\\d{1,2}月?)$"));
    QStringList unreadable;
    for (const NamedBirthText &contact : contacts) {
        const QString plain = withoutRemark(normalised(contact.born));
        // Texts such as "1990年5月" or "1990-5" count as readable, and an empty text is never
        // listed.
        if (!plain.isEmpty() && !yearAndMonth.match(plain).hasMatch() && !readBirthday(contact.born))
            unreadable.append(contact.name + QStringLiteral("“") + contact.born.trimmed() + QStringLiteral("”"));
    }
    return unreadable;
}

std::optional<QDate> nextBirthday(const Birthday &birthday, const QDate &today)
{
    if (!today.isValid())
        return std::nullopt;
    if (!birthday.lunar)
        return nextSolarBirthday(birthday, today);
    std::vector<LunarMonth> months;
    // The vector is reused for each year; the reference returned stays valid until the next call,
    // which comes only after placeInLunarYear is done with it.
    return nextLunarBirthday(birthday, today, [&months](int year) -> const std::vector<LunarMonth> & {
        months = lunar::monthsOfYear(year);
        return months;
    });
}

std::optional<int> ageOn(const Birthday &birthday, const QDate &date)
{
    if (!birthday.year)
        return std::nullopt;
    // Age is the difference of years, solar or lunar as the birthday is, with no day check; on a
    // birthday's own date it is exact: born 1990, the 2024 birthday gives 34.
    int year = date.year();
    if (birthday.lunar) {
        const std::optional<lunar::LunarDate> lunarDay = lunar::lunarDate(date);
        if (!lunarDay)
            return std::nullopt;
        year = lunarDay->year;
    }
    // A date before the birth year gives no age.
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
            found = monthsByYear.insert(year, lunar::monthsOfYear(year));
        return *found;
    };
    QList<UpcomingBirthday> result;
    for (const NamedBirthText &contact : contacts) {
        const std::optional<Birthday> birthday = readBirthday(contact.born);
        if (!birthday)
            continue;
        const std::optional<QDate> date =
            birthday->lunar ? nextLunarBirthday(*birthday, today, monthsOf) : nextSolarBirthday(*birthday, today);
        // Dates more than days ahead are dropped, so days 0 keeps only birthdays that fall today.
        if (!date || today.daysTo(*date) > days)
            continue;
        UpcomingBirthday upcoming{contact.name, *date, QString(), int(today.daysTo(*date)), ageOn(*birthday, *date)};
        // The lunar text stays empty when the date cannot be converted.
        if (const std::optional<lunar::LunarDate> lunarDay = lunar::lunarDate(*date))
            upcoming.lunarText = lunar::monthName(lunarDay->month, lunarDay->leap) + lunar::dayName(lunarDay->day);
        result.append(upcoming);
    }
    // stable_sort keeps the contacts' own order among birthdays that are the same number of days
    // away.
    std::stable_sort(result.begin(), result.end(),
                     [](const UpcomingBirthday &a, const UpcomingBirthday &b) { return a.daysLeft < b.daysLeft; });
    return result;
}

QList<QList<QDate>> birthdaysFrom(const QList<Birthday> &birthdays, const QDate &first, int count)
{
    // The birthdays share the lunar years they look into: read their months once.
    std::map<int, std::vector<LunarMonth>> monthsByYear;
    // std::map keeps references to earlier years valid while later years are inserted.
    const auto monthsOf = [&monthsByYear](int year) -> const std::vector<LunarMonth> & {
        auto found = monthsByYear.find(year);
        if (found == monthsByYear.end())
            found = monthsByYear.emplace(year, lunar::monthsOfYear(year)).first;
        return found->second;
    };
    QList<QList<QDate>> result;
    result.reserve(birthdays.size());
    for (const Birthday &birthday : birthdays) {
        const auto next = [&](const QDate &from) {
            return birthday.lunar ? nextLunarBirthday(birthday, from, monthsOf) : nextSolarBirthday(birthday, from);
        };
        QList<QDate> days;
        // Each date after the first is searched from the day after the last one: solar 5月6日 from
        // 2024-01-01 with count 3 gives 2024-05-06, 2025-05-06 and 2026-05-06. An invalid first
        // gives an empty list, and a failed search ends the list early.
        for (std::optional<QDate> day = first.isValid() ? next(first) : std::nullopt; day && days.size() < count;
             day = next(day->addDays(1)))
            days.append(*day);
        result.append(days);
    }
    return result;
}

}  // namespace qm
