#pragma once

#include <string>
#include <vector>

// Positions of the Sun and the Moon, enough to place the solar terms and the
// new moons of the Chinese calendar to within seconds. Times are Julian
// ephemeris days (TT); angles are radians. Used by the build-time generator
// of the lunar table only: the program reads that table.
namespace qm::astro {

constexpr double j2000 = 2451545.0;

// ΔT = TT − UT in seconds for a decimal year: observed values up to 2023,
// then today's near-zero rate bending upward by 32 s per century squared.
double deltaT(double year);
// The Julian day (UT) of a Julian ephemeris day.
double universalTime(double jde);

// Nutation in longitude Δψ (IAU 1980, principal terms).
double nutationInLongitude(double jde);

// The Earth's series of one theory, read from its coefficient file.
class SolarTheory {
public:
    // Reads data/lunar/vsop87d_earth.txt; false when unreadable or malformed.
    bool load(const std::string &path);
    // The Sun's apparent geocentric longitude of date in [0, 2π):
    // VSOP87D, FK5 correction, nutation and aberration.
    double apparentLongitude(double jde) const;

private:
    struct Term { double a, b, c; };
    // [series][power]: series 0 longitude, 1 radius.
    std::vector<Term> terms_[2][6];
    double sum(int series, double t) const;
};

class LunarTheory {
public:
    // Reads data/lunar/elp_mpp02_longitude.txt; false when unreadable or malformed.
    bool load(const std::string &path);
    // The Moon's apparent geocentric longitude of date in [0, 2π): ELP/MPP02,
    // precession from J2000, nutation and light time.
    double apparentLongitude(double jde) const;

private:
    struct Term { double amplitude; double phase[5]; };
    double meanLongitude_[5] = {};
    std::vector<Term> terms_[4];  // by power of T
};

// The instant (JDE) at which the Sun's apparent longitude reaches `longitude`,
// the one nearest `guess`.
double solarLongitudeInstant(const SolarTheory &sun, double longitude, double guess);
// The new moon (JDE) nearest `guess`: the Moon's apparent longitude equals the Sun's.
double newMoonInstant(const SolarTheory &sun, const LunarTheory &moon, double guess);

}  // namespace qm::astro
