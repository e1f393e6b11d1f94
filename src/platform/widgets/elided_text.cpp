/*
 * Elides text to the label's contents width using the label's own font metrics, and sets a tool
 * tip only when the text was cut.
 */
#include "platform/widgets/elided_text.h"

#include <QFontMetrics>
#include <QLabel>

namespace qm {

void showElided(QLabel *label, const QString &text)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->contentsRect().width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

}  // namespace qm
