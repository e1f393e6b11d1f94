#pragma once

#include <QString>

namespace qm {

// The number at the start of a text, as the user's entries are read: leading
// blanks skipped, then an optional sign, digits with an optional decimal
// point and an optional exponent ("12.5kg" gives 12.5). A text that does not
// start with a number gives 0.
double textToNumber(const QString &text);

// textToNumber truncated toward zero ("10.8" gives 10, "-3.9" gives -3);
// values beyond the int range give its nearest end.
int textToInteger(const QString &text);

}  // namespace qm
