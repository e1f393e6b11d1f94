// Computes the Chinese calendar from 1898 to 2101 from the astronomical
// series and writes it as a compact C++ table: the instant of every solar
// term and the first day, number and leap flag of every lunar month.
//
// Usage: make_lunar_table <vsop87d_earth.txt> <elp_mpp02_longitude.txt> <almanac_corrections.txt> <output.inc>
//
// Rules: times are UTC+8 without daylight saving; a month begins on the day
// of its new moon, and a term lies in the month of its day, both days reckoned
// before 1929 in Beijing local mean time (116°25' E, UTC+7:45:40), as the
// calendars of those years were, from 1929 in UTC+8; the term instants the
// table holds stay UTC+8; the month holding the winter solstice is the 11th; when
// 13 months lie between two 11th months, the first of them without a major
// term (a multiple of 30° of solar longitude) is the leap month and repeats
// the number of the month before it.
//
// Before 1929 the almanacs were computed by methods of their own; where the
// published almanac begins a month on another day than astronomy, the
// corrections file gives the day it published, and the month begins then.
// Each line: the first day the computation gives, the first day the almanac
// gives (both YYYY-MM-DD), "#" and the source; the build fails when a
// correction no longer meets a computed month.
#include "platform/calendar/astronomy/astronomy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qm::astro;

constexpr double pi = 3.14159265358979323846;
constexpr double unixEpochJd = 2440587.5;  // 1970-01-01 00:00
constexpr int firstYear = 1898;            // the table starts at this year's winter solstice
constexpr int lastYear = 2101;             // and ends with the lunar year holding this year's solstice

// Seconds of UTC+8 civil time since 1970-01-01 00:00 of a Julian ephemeris day.
long long civilSeconds(double jde)
{
    return std::llround((universalTime(jde) + 8.0 / 24.0 - unixEpochJd) * 86400.0);
}

long long civilDay(long long seconds)
{
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

// Beijing local mean time runs 14 min 20 s behind UTC+8 (116°25' E against
// 120° E); the calendars used it until the end of 1928.
constexpr long long beijingMeanTimeBehind = 860;
constexpr long long utc8From = -14975LL * 86400;  // 1929-01-01 00:00 UTC+8

// The calendar day of a UTC+8 instant, in the time its calendar was reckoned in.
long long calendarDay(long long utc8Seconds)
{
    return civilDay(utc8Seconds < utc8From ? utc8Seconds - beijingMeanTimeBehind : utc8Seconds);
}

// Days since 1970-01-01 of a Gregorian date.
long long daysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool parseDay(const std::string &text, long long &day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    char dash1 = 0, dash2 = 0;
    std::istringstream in(text);
    if (!(in >> year >> dash1 >> month >> dash2 >> dayOfMonth) || dash1 != '-' || dash2 != '-' || !in.eof()
        || month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31)
        return false;
    day = daysFromCivil(year, month, dayOfMonth);
    return true;
}

struct Correction {
    long long computed;
    long long published;
    int line;
};

// The corrections file; exits with the reason on a malformed line.
std::vector<Correction> readCorrections(const char *path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_lunar_table: cannot read the corrections %s\n", path);
        std::exit(1);
    }
    std::vector<Correction> corrections;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        const std::string source = hash == std::string::npos ? std::string() : line.substr(hash + 1);
        std::istringstream words(line.substr(0, hash));
        std::string computed, published, extra;
        if (!(words >> computed))
            continue;
        Correction correction{0, 0, number};
        if (!(words >> published) || (words >> extra) || !parseDay(computed, correction.computed)
            || !parseDay(published, correction.published) || source.find_first_not_of(" \t") == std::string::npos) {
            std::fprintf(stderr, "make_lunar_table: %s:%d: expected two days YYYY-MM-DD, \"#\" and the source\n", path,
                         number);
            std::exit(1);
        }
        corrections.push_back(correction);
    }
    return corrections;
}

struct Month {
    long long firstDay;
    int number;
    bool leap;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_lunar_table <vsop87d_earth.txt> <elp_mpp02_longitude.txt> "
                             "<almanac_corrections.txt> <output.inc>\n");
        return 2;
    }
    const std::vector<Correction> corrections = readCorrections(argv[3]);
    SolarTheory sun;
    LunarTheory moon;
    if (!sun.load(argv[1]) || !moon.load(argv[2])) {
        std::fprintf(stderr, "make_lunar_table: cannot read the series %s, %s\n", argv[1], argv[2]);
        return 1;
    }

    // Every 15° of solar longitude from the winter solstice of firstYear to
    // the one after the solstice of lastYear.
    std::vector<long long> terms;
    const double firstSolstice = j2000 + (firstYear + 1 - 2000) * 365.2422 - 10.0;  // about 21 Dec
    const int termCount = (lastYear - firstYear + 1) * 24 + 1;
    for (int i = 0; i < termCount; ++i) {
        const double longitude = std::fmod((270.0 + 15.0 * i) * pi / 180.0, 2 * pi);
        terms.push_back(civilSeconds(solarLongitudeInstant(sun, longitude, firstSolstice + i * 365.2422 / 24)));
    }
    auto termDay = [&](int i) { return calendarDay(terms[i]); };

    // The new moons around them, as days.
    std::vector<long long> newMoonDays;
    double guess = firstSolstice - 45.0;
    const double end = firstSolstice + (lastYear - firstYear + 1) * 365.2422 + 60.0;
    while (guess < end) {
        const double instant = newMoonInstant(sun, moon, guess);
        const long long day = calendarDay(civilSeconds(instant));
        if (newMoonDays.empty() || day > newMoonDays.back() + 20)
            newMoonDays.push_back(day);
        guess = instant + 29.530589;
    }

    // The published almanac over the computation, before the months are
    // numbered, so that the terms are placed in the months as published.
    for (const Correction &correction : corrections) {
        size_t i = 0;
        while (i < newMoonDays.size() && newMoonDays[i] != correction.computed)
            ++i;
        const auto monthLength = [](long long from, long long to) { return to - from == 29 || to - from == 30; };
        if (i == 0 || i + 1 >= newMoonDays.size() || !monthLength(newMoonDays[i - 1], correction.published)
            || !monthLength(correction.published, newMoonDays[i + 1])) {
            std::fprintf(stderr,
                         "make_lunar_table: %s:%d: no computed month begins on that day, or the published day "
                         "gives a month of neither 29 nor 30 days\n",
                         argv[3], correction.line);
            return 1;
        }
        newMoonDays[i] = correction.published;
    }

    auto monthHolding = [&](long long day) {
        for (size_t i = 0; i + 1 < newMoonDays.size(); ++i) {
            if (newMoonDays[i] <= day && day < newMoonDays[i + 1])
                return int(i);
        }
        std::fprintf(stderr, "make_lunar_table: no new moon around day %lld\n", day);
        std::exit(1);
    };
    auto holdsMajorTerm = [&](int month) {
        for (int i = 0; i < termCount; i += 2) {  // even indices: multiples of 30°
            if (newMoonDays[month] <= termDay(i) && termDay(i) < newMoonDays[month + 1])
                return true;
        }
        return false;
    };

    std::vector<Month> months;
    for (int year = 0; year < lastYear - firstYear; ++year) {
        const int from = monthHolding(termDay(year * 24));
        const int to = monthHolding(termDay((year + 1) * 24));
        const int count = to - from;
        if (count != 12 && count != 13) {
            std::fprintf(stderr, "make_lunar_table: %d months after the solstice of %d\n", count, firstYear + year);
            return 1;
        }
        bool leapFound = count == 12;
        int number = 11;
        for (int m = from; m < to; ++m) {
            bool leap = false;
            if (m > from && !leapFound && !holdsMajorTerm(m)) {
                leap = true;
                leapFound = true;
            } else if (m > from) {
                number = number % 12 + 1;
            }
            months.push_back({newMoonDays[m], number, leap});
        }
    }
    months.push_back({newMoonDays[monthHolding(termDay((lastYear - firstYear) * 24))], 11, false});

    std::ofstream out(argv[4]);
    out << "// Generated by make_lunar_table from the astronomical series and " << corrections.size()
        << " almanac corrections; do not edit.\n";
    out << "// Solar terms every 15 degrees from the winter solstice of " << firstYear
        << ", UTC+8 seconds since 1970-01-01 00:00.\n";
    out << "constexpr int tableFirstYear = " << firstYear << ";\n";
    out << "constexpr long long termSeconds[] = {";
    for (size_t i = 0; i < terms.size(); ++i)
        out << (i % 8 == 0 ? "\n    " : " ") << terms[i] << ",";
    out << "\n};\n";
    out << "// Lunar months from the 11th month of " << firstYear
        << ": first day (UTC+8 days since 1970-01-01), number, leap;\n"
        << "// the last entry only closes the one before it.\n";
    out << "constexpr TableMonth tableMonths[] = {";
    for (size_t i = 0; i < months.size(); ++i)
        out << (i % 6 == 0 ? "\n    " : " ") << "{" << months[i].firstDay << ", " << months[i].number << ", "
            << (months[i].leap ? "true" : "false") << "},";
    out << "\n};\n";
    return out ? 0 : 1;
}
