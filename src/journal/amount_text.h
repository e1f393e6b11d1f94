#pragma once

#include <QString>
#include <optional>

namespace qm {

// The amount a journal box holds, as the user typed it. Half-width and
// full-width forms are read alike: digits (１２３), the decimal point (．),
// the sign and the thousands separators ("," and "，", only between groups of
// three digits: "1,200" and "１，２００．５" are read, "1,20" is not). Blanks
// around the number (the ideographic space too) are ignored and an empty box
// is 0. Anything else (letters, units, a second point, an exponent) gives
// nothing.
std::optional<double> amountOfText(const QString &text);

// The income and expense of a booking as typed into the boxes captioned
// "本日收入" and "本日支出". When a box holds no amount, `refusal` is the
// error to show: it names the (first such) box and says that nothing was
// stored. A booking whose income and expense are both 0 (the boxes empty)
// records nothing and is refused the same way, naming both boxes.
struct BookingAmounts {
    double income = 0;
    double expense = 0;
    QString refusal;
};
BookingAmounts bookingAmounts(const QString &incomeText, const QString &expenseText);

}  // namespace qm
