/*
 * Computes the apparent geocentric longitudes of the Sun and the Moon and searches for the
 * instants at which they reach given values. SolarTheory and LunarTheory must be filled by load
 * from their coefficient files before apparentLongitude is called; after that their term lists are
 * only read. Both theories add nutationInLongitude, and deltaT with universalTime converts the
 * resulting TT instants to UT. solarLongitudeInstant and newMoonInstant iterate on the longitudes,
 * with signedAngle keeping each correction within half a turn so the search moves toward the
 * nearest crossing.
 */
#include "platform/calendar/astronomy/astronomy.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qm::astro {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2 * pi;
constexpr double arcsecond = pi / (180.0 * 3600.0);
constexpr double degree = pi / 180.0;

// std::fmod keeps the sign of its argument, so negative remainders are lifted by 2π into [0, 2π):
// −0.5 becomes 2π − 0.5.
double normalized(double angle)
{
    angle = std::fmod(angle, twoPi);
    return angle < 0 ? angle + twoPi : angle;
}

// The angle in (−π, π].
double signedAngle(double angle)
{
    angle = normalized(angle);
    return angle > pi ? angle - twoPi : angle;
}

// Horner's rule, where coefficients[i] multiplies x^i: {1, 2, 3} at x = 2 runs 3, 3·2 + 2 = 8, 8·2
// + 1 = 17.
double polynomial(const double *coefficients, int count, double x)
{
    double value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value * x + coefficients[i];
    return value;
}

// ΔT on 1 January of 1973 .. 2023, seconds (IERS).
constexpr double observedDeltaT[] = {
    43.37, 44.49, 45.48, 46.46, 47.52, 48.53, 49.59, 50.54, 51.38, 52.17,  // 1973–1982
    52.96, 53.79, 54.34, 54.87, 55.32, 55.82, 56.30, 56.86, 57.57, 58.31,  // 1983–1992
    59.12, 59.98, 60.78, 61.63, 62.30, 62.97, 63.47, 63.83, 64.09, 64.30,  // 1993–2002
    64.47, 64.57, 64.69, 64.85, 65.15, 65.46, 65.78, 66.07, 66.32, 66.60,  // 2003–2012
    66.91, 67.28, 67.64, 68.10, 68.59, 68.97, 69.22, 69.36, 69.36, 69.29,  // 2013–2022
    69.17,                                                                 // 2023
};
constexpr int firstObservedYear = 1973;
// 51 yearly values from 1973, so this is 2023; the interpolation below needs the entry after the
// one it starts from, which is why it stops one year short of this.
constexpr int lastObservedYear = firstObservedYear + int(std::size(observedDeltaT)) - 1;

// Principal terms of the IAU 1980 nutation in longitude: multipliers of
// D, M, M′, F, Ω and the coefficient (0.0001″) with its rate per century.
struct NutationTerm { int d, m, mm, f, om; double s0, s1; };
constexpr NutationTerm nutationTerms[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},        {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},          {0, 0, 2, 0, 0, 29, 0},         {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},           {-2, 0, 0, 2, 0, -22, 0},       {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},        {2, 0, -1, 0, 1, 16, 0},        {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},          {-2, 0, 1, 0, 1, -13, 0},       {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},          {2, 0, -1, 2, 1, -10, 0},
};

// The Moon's light time expressed as the arc it travels meanwhile.
constexpr double lunarLightTimeArc = 0.704 * arcsecond;

}  // namespace

// The ranges are tried in ascending order, so each polynomial covers the years from the previous
// bound up to its own, with t counted from that branch's base year.
double deltaT(double year)
{
    if (year < 1900) {
        const double t = year - 1860;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * t * t * t * t
               + t * t * t * t * t / 233174.0;
    }
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
    }
    if (year < firstObservedYear) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
    }
    // Linear interpolation between consecutive 1 January values: year 2000.5 gives index 27,
    // fraction 0.5, and (63.83 + 64.09) / 2 = 63.96 s.
    if (year < lastObservedYear) {
        const int index = int(year) - firstObservedYear;
        const double fraction = year - int(year);
        return observedDeltaT[index] + fraction * (observedDeltaT[index + 1] - observedDeltaT[index]);
    }
    // Past the observations: today's near-zero rate, bending upward with the
    // curvature of the long-term parabola (tidal lengthening of the day).
    const double years = year - lastObservedYear;
    // Ten years past 2023 gives 69.17 + 0.0032 · 100 = 69.49 s.
    return observedDeltaT[std::size(observedDeltaT) - 1] + 0.0032 * years * years;
}

double universalTime(double jde)
{
    // The decimal year is estimated from the TT day itself; ΔT is about a minute, which changes
    // the year by far too little to move deltaT's result noticeably.
    const double year = 2000.0 + (jde - j2000) / 365.25;
    return jde - deltaT(year) / 86400.0;
}

double nutationInLongitude(double jde)
{
    // t is in Julian centuries; D, M, M′, F and Ω are the fundamental arguments, converted from
    // degrees to radians before the terms are summed.
    const double t = (jde - j2000) / 36525.0;
    const double d = (297.85036 + t * (445267.111480 + t * (-0.0019142 + t / 189474.0))) * degree;
    const double m = (357.52772 + t * (35999.050340 + t * (-0.0001603 - t / 300000.0))) * degree;
    const double mm = (134.96298 + t * (477198.867398 + t * (0.0086972 + t / 56250.0))) * degree;
    const double f = (93.27191 + t * (483202.017538 + t * (-0.0036825 + t / 327270.0))) * degree;
    const double om = (125.04452 + t * (-1934.136261 + t * (0.0020708 + t / 450000.0))) * degree;
    double sum = 0;
    for (const NutationTerm &term : nutationTerms)
        sum += (term.s0 + term.s1 * t) * std::sin(term.d * d + term.m * m + term.mm * mm + term.f * f + term.om * om);
    // Coefficients are in units of 0.0001″, so the sum is scaled to arcseconds and then to
    // radians.
    return sum * 0.0001 * arcsecond;
}

// Each non-comment line must read "L<n>" or "R<n>" followed by a, b and c, with n from 0 to 5; any
// other line fails the whole load, and so does a file with no terms.
bool SolarTheory::load(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    int count = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        Term term{};
        if (!(fields >> name >> term.a >> term.b >> term.c) || name.size() != 2)
            return false;
        const int series = name[0] == 'L' ? 0 : name[0] == 'R' ? 1 : -1;
        const int power = name[1] - '0';
        if (series < 0 || power < 0 || power > 5)
            return false;
        terms_[series][power].push_back(term);
        ++count;
    }
    return count > 0;
}

// Each power's terms add a·cos(b + c·t), and the six sums are then combined as Σ powers[p]·t^p.
double SolarTheory::sum(int series, double t) const
{
    double powers[6] = {};
    for (int power = 0; power < 6; ++power) {
        for (const Term &term : terms_[series][power])
            powers[power] += term.a * std::cos(term.b + term.c * t);
    }
    return polynomial(powers, 6, t);
}

double SolarTheory::apparentLongitude(double jde) const
{
    // VSOP87 time runs in Julian millennia; adding π to the Earth's heliocentric longitude turns
    // it into the Sun's geocentric longitude.
    const double t = (jde - j2000) / 365250.0;
    const double geometric = sum(0, t) + pi;
    const double radius = sum(1, t);
    const double fk5 = -0.09033 * arcsecond;
    // The radius series is in AU, so the aberration shrinks as the Earth moves farther from the
    // Sun.
    const double aberration = -20.4898 * arcsecond / radius;
    return normalized(geometric + fk5 + nutationInLongitude(jde) + aberration);
}

// A line headed "W1" must carry all five mean-longitude coefficients; every other line is a single
// digit from 0 to 3 (the power of T), then an amplitude and five phase coefficients. Success needs
// both the W1 line and at least one term.
bool LunarTheory::load(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    bool haveMean = false;
    int count = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string head;
        fields >> head;
        if (head == "W1") {
            for (double &a : meanLongitude_) {
                if (!(fields >> a))
                    return false;
            }
            haveMean = true;
            continue;
        }
        const int power = head.size() == 1 ? head[0] - '0' : -1;
        Term term{};
        if (power < 0 || power > 3 || !(fields >> term.amplitude))
            return false;
        for (double &p : term.phase) {
            if (!(fields >> p))
                return false;
        }
        terms_[power].push_back(term);
        ++count;
    }
    return haveMean && count > 0;
}

double LunarTheory::apparentLongitude(double jde) const
{
    // Each term adds amplitude · sin(phase polynomial in t), in arcseconds, grouped by power and
    // then combined as a polynomial in t.
    const double t = (jde - j2000) / 36525.0;
    double powers[4] = {};
    for (int power = 0; power < 4; ++power) {
        for (const Term &term : terms_[power])
            powers[power] += term.amplitude * std::sin(polynomial(term.phase, 5, t));
    }
    const double periodic = polynomial(powers, 4, t) * arcsecond;
    // General precession in longitude, from the fixed departure point of J2000.
    const double precession = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * arcsecond;
    // The W1 coefficients are added to radian quantities as they stand, so the file must give them
    // in radians.
    return normalized(polynomial(meanLongitude_, 5, t) + periodic + precession + nutationInLongitude(jde)
                      - lunarLightTimeArc);
}

// A Newton-style iteration that uses the mean solar rate as its slope: a 1° shortfall (0.01745 rad
// ÷ 0.01720 rad/day) moves the guess by about 1.01 days. It stops once a step falls below 1e-8
// day, or after 20 steps.
double solarLongitudeInstant(const SolarTheory &sun, double longitude, double guess)
{
    constexpr double meanRate = twoPi / 365.2422;
    double jde = guess;
    for (int i = 0; i < 20; ++i) {
        const double step = signedAngle(longitude - sun.apparentLongitude(jde)) / meanRate;
        jde += step;
        if (std::abs(step) < 1e-8)
            break;
    }
    return jde;
}

double newMoonInstant(const SolarTheory &sun, const LunarTheory &moon, double guess)
{
    // Secant steps on the elongation, which grows by about 12° a day.
    auto elongation = [&](double jde) { return signedAngle(moon.apparentLongitude(jde) - sun.apparentLongitude(jde)); };
    double a = guess;
    double fa = elongation(a);
    // The second point comes from the mean synodic rate, so the secant search starts with two
    // distinct points.
    double b = a - fa / (twoPi / 29.530589);
    for (int i = 0; i < 30; ++i) {
        const double fb = elongation(b);
        // Equal values would divide by zero in the secant formula.
        if (fb == fa)
            break;
        const double next = b - fb * (b - a) / (fb - fa);
        a = b;
        fa = fb;
        b = next;
        if (std::abs(b - a) < 1e-8)
            break;
    }
    return b;
}

}  // namespace qm::astro
