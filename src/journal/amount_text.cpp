#include "journal/amount_text.h"

#include <QRegularExpression>

namespace qm {

namespace {

// The half-width form of a full-width digit, point, comma or sign; any
// other character as it is.
QChar halfWidth(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= u'０' && code <= u'９')
        return QChar(char16_t(u'0' + (code - u'０')));
    switch (code) {
    case u'．': return u'.';
    case u'，': return u',';
    case u'＋': return u'+';
    case u'－': return u'-';
    default: return character;
    }
}

}  // namespace

std::optional<double> amountOfText(const QString &text)
{
    QString number;
    number.reserve(text.size());
    for (const QChar character : text)
        number.append(halfWidth(character));
    number = number.trimmed();
    if (number.isEmpty())
        return 0.0;
    // ASCII digits only: the pattern must not take other scripts' digits,
    // which toDouble() would not read.
    static const QRegularExpression amount(
        QStringLiteral("^[+-]?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)?(?:\\.[0-9]*)?$"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (!amount.match(number).hasMatch() || !number.contains(digit))
        return std::nullopt;
    bool read = false;
    const double value = number.remove(u',').toDouble(&read);
    if (!read)
        return std::nullopt;
    return value;
}

BookingAmounts bookingAmounts(const QString &incomeText, const QString &expenseText)
{
    const std::optional<double> income = amountOfText(incomeText);
    const std::optional<double> expense = amountOfText(expenseText);
    if (income && expense && (*income != 0 || *expense != 0))
        return {*income, *expense, {}};
    if (income && expense)
        return {0, 0, QStringLiteral("没有输入金额，未保存。请在“本日收入”或“本日支出”中输入金额。")};
    const QString box = income ? QStringLiteral("本日支出") : QStringLiteral("本日收入");
    return {0, 0, QStringLiteral("“%1”不是金额，未保存。请只输入数字，例如 1200 或 1,200.50。").arg(box)};
}

}  // namespace qm
