#include "platform/text/traditional_form.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

struct TraditionalForm {
    char32_t character;
    char32_t form;
};

#include "traditional_forms.inc"

}  // namespace

QString traditionalNameForm(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t character : text.toUcs4()) {
        const auto found = std::lower_bound(std::begin(kTraditionalForms), std::end(kTraditionalForms), character,
                                            [](const TraditionalForm &entry, char32_t c) { return entry.character < c; });
        const bool listed = found != std::end(kTraditionalForms) && found->character == character;
        const char32_t shown = listed ? found->form : character;
        result.append(QString::fromUcs4(&shown, 1));
    }
    return result;
}

}  // namespace qm
