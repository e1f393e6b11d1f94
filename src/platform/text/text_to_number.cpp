#include "platform/text/text_to_number.h"

#include <QRegularExpression>
#include <climits>
#include <cmath>

namespace qm {

double textToNumber(const QString &text)
{
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0.0;
    const double value = match.captured(1).toDouble();
    // A match too large for a double, such as "1e999", gives 0 rather than infinity.
    return std::isfinite(value) ? value : 0.0;
}

int textToInteger(const QString &text)
{
    const double value = std::trunc(textToNumber(text));
    // Comparing before the cast keeps out-of-range values from being converted to int at all.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace qm
