#include "platform/field_presentation.h"

namespace qm {

QString FieldPresentation::heading(const FieldSpec &field) const
{
    return headings.value(field.name, field.name);
}

bool FieldPresentation::hasLogicalTexts(const FieldSpec &field) const
{
    return field.type == FieldType::Logical && logicalTexts.contains(field.name);
}

QString FieldPresentation::logicalText(const FieldSpec &field, bool value) const
{
    const QPair<QString, QString> texts =
        logicalTexts.value(field.name, {QStringLiteral("真"), QStringLiteral("假")});
    return value ? texts.first : texts.second;
}

std::optional<bool> FieldPresentation::logicalValue(const FieldSpec &field, const QString &text) const
{
    if (text == logicalText(field, true))
        return true;
    if (text == logicalText(field, false))
        return false;
    return std::nullopt;
}

}  // namespace qm
