#pragma once

#include <QString>

namespace qm {

// The Chinese text conversion of kind 4: every character in the traditional
// form whose strokes name numerology counts (the form the stroke file was
// made from); characters without another form stay as they are.
QString traditionalNameForm(const QString &text);

// The same for a surname: a character whose surname is written in another
// form than the word (种 stays 种, 么 is 幺) takes the surname's form.
QString traditionalSurnameForm(const QString &text);

}  // namespace qm
