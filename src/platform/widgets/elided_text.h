#pragma once

#include <QString>

class QLabel;

namespace qm {

// Shows text in a one-line label as far as it fits the label's width, ending
// with "…" where it does not and never cutting a character; the label's tool
// tip then holds the whole text (none when all of it shows).
void showElided(QLabel *label, const QString &text);

}  // namespace qm
