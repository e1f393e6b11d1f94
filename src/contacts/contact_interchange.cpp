#include "contacts/contact_interchange.h"

namespace qm {

namespace {

// A whole non-negative number that a double holds exactly; nothing otherwise.
std::optional<double> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 15)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return trimmed.toDouble();
}

void takeNumber(Contact &contact, double &field, const QString &caption, const QString &text, const QString &where,
                QStringList &changed)
{
    if (text.trimmed().isEmpty())
        return;
    if (const std::optional<double> number = wholeNumber(text)) {
        field = *number;
        return;
    }
    appendToNotes(contact, caption, text);
    changed.append(QStringLiteral("%1：%2“%3”不是数字，已记入备注").arg(where, caption, text));
}

}  // namespace

void appendToNotes(Contact &contact, const QString &caption, const QString &value)
{
    if (!contact.notes.isEmpty())
        contact.notes += u'\n';
    contact.notes += caption + QStringLiteral("：") + value;
}

void takePostcode(Contact &contact, const QString &text, const QString &where, QStringList &changed)
{
    takeNumber(contact, contact.postcode, QStringLiteral("邮编"), text, where, changed);
}

void takeQq(Contact &contact, const QString &text, const QString &where, QStringList &changed)
{
    takeNumber(contact, contact.qq, QStringLiteral("QQ号码"), text, where, changed);
}

bool hasChinese(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

QString itemLabel(int number, const QString &kind, const QString &name)
{
    const QString label = QStringLiteral("第 %1 %2").arg(number).arg(kind);
    return name.isEmpty() ? label : label + QStringLiteral("（%1）").arg(name);
}

}  // namespace qm
