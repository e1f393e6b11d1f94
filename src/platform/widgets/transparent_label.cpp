/*
 * A QLabel that fills no background of its own and lets mouse events pass through. placeCaption
 * creates one as a positioned caption in the theme's ink colour.
 */
#include "platform/widgets/transparent_label.h"

#include "platform/widgets/theme.h"

namespace qm {

TransparentLabel::TransparentLabel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Presses reach the widget beneath, so a SkinnedWindow can still be dragged by its captions.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TransparentLabel *placeCaption(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = new TransparentLabel(parent);
    label->setText(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ink().name()));
    label->setGeometry(geometry);
    return label;
}

}  // namespace qm
