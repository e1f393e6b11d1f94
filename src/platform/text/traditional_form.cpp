/*
 * Maps each code point through sorted tables of (character, form) pairs included from
 * traditional_forms.inc. The name form looks each character up in the general table. The surname
 * form looks in the surname table first, then in the general table, and keeps the character itself
 * when neither lists it.
 */
#include "platform/text/traditional_form.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace qm {

namespace {

struct TraditionalForm {
    char32_t character;
    char32_t form;
};

#include "traditional_forms.inc"

}  // namespace

namespace {

// The form a table gives a character, or nothing when it lists none.
template <size_t size>
std::optional<char32_t> listedForm(const TraditionalForm (&table)[size], char32_t character)
{
    // The binary search needs each table sorted ascending by character; a listed character out of
    // order may not be found.
    const auto found = std::lower_bound(std::begin(table), std::end(table), character,
                                        [](const TraditionalForm &entry, char32_t c) { return entry.character < c; });
    if (found == std::end(table) || found->character != character)
        return std::nullopt;
    return found->form;
}

}  // namespace

QString traditionalNameForm(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a supplementary character is looked up as one code point.
    for (const char32_t character : text.toUcs4()) {
        const char32_t shown = listedForm(kTraditionalForms, character).value_or(character);
        result.append(QString::fromUcs4(&shown, 1));
    }
    return result;
}

QString traditionalSurnameForm(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t character : text.toUcs4()) {
        const char32_t shown = listedForm(kSurnameForms, character)
                                   .value_or(listedForm(kTraditionalForms, character).value_or(character));
        result.append(QString::fromUcs4(&shown, 1));
    }
    return result;
}

}  // namespace qm
