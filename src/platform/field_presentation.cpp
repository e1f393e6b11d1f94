/*
 * Turns stored field values into the texts that lists and grids show. It uses the per-field
 * headings, logical texts and code forms, looked up by field name, and falls back to defaults when
 * a field has no entry.
 */
#include "platform/field_presentation.h"

#include "platform/text/date_format.h"
#include "platform/text/number_text.h"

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
    // A field without texts of its own falls back to 真 and 假, so logicalValue() also reads these
    // two texts for it.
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

QString FieldPresentation::numberText(const FieldSpec &field, double value) const
{
    const auto form = codeForms.constFind(field.name);
    if (form == codeForms.cend())
        return plainDecimal(value);
    return codeText(value, form->digits);
}

// Only Number fields consult codeForms; Integer values always print as plain whole numbers,
// whatever code form the field has.
QString FieldPresentation::valueText(const FieldSpec &field, const QVariant &value) const
{
    switch (field.type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Number:
        return numberText(field, value.toDouble());
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Logical:
        return logicalText(field, value.toBool());
    case FieldType::DateTime:
        // The date-time text comes from chineseDateTimeText(), which the header says gives empty
        // for a missing value.
        return chineseDateTimeText(value.toDateTime());
    case FieldType::Bytes: {
        const qsizetype size = value.toByteArray().size();
        // An empty or missing byte value reads as an empty text rather than "0 字节".
        return size == 0 ? QString() : QStringLiteral("%1 字节").arg(size);
    }
    }
    return {};
}

}  // namespace qm
