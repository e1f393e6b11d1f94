#pragma once

#include <QString>

namespace qm {

// A number as a person writes it: plain decimal, no thousands separator, no
// exponent and no trailing zeros, rounded to 15 significant digits (3000,
// 12.5, -20, 0.1 + 0.2 gives 0.3, 1e20 gives 100000000000000000000). Not a
// number or infinity gives "0".
QString plainDecimal(double value);

// A code kept as a number (a postcode, an account number): empty for 0,
// else plain decimal with zeros put in front up to `digits` digits
// (10020 with 6 gives "010020").
QString codeText(double value, int digits);

}  // namespace qm
