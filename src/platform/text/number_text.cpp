/*
 * Formats doubles as plain decimal text by taking the 15 significant digits and the exponent from
 * Qt's scientific form. It then places the decimal point by hand. codeText builds on that and pads
 * whole numbers with leading zeros.
 */
#include "platform/text/number_text.h"

#include <cmath>

namespace qm {

QString plainDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Scientific form gives the 15 significant digits and where the point goes.
    const QString scientific = QString::number(value, 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    // For 12.5 the scientific text is "1.25000000000000e+01"; digits becomes "125" after the zeros
    // are chopped, and exponent is 1.
    QString digits = scientific.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits == QLatin1String("0"))
        return QStringLiteral("0");

    QString text;
    // For 0.05, digits "5" and exponent -2 give "0." + "0" + "5"; for 12.5 the last branch gives
    // "12" + "." + "5".
    if (exponent < 0)
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    else if (digits.size() <= exponent + 1)
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    return negative ? QLatin1Char('-') + text : text;
}

QString codeText(double value, int digits)
{
    if (value == 0)
        return {};
    const QString text = plainDecimal(value);
    if (text.startsWith(QLatin1Char('-')) || text.contains(QLatin1Char('.')))
        return text;
    // Negative or fractional text comes back unpadded, and rightJustified never shortens a text
    // already longer than digits.
    return text.rightJustified(digits, QLatin1Char('0'));
}

}  // namespace qm
