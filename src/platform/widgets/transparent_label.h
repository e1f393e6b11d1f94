#pragma once

#include <QLabel>

namespace qm {

// A label without background of its own: the window's picture shows through
// and mouse presses reach the window below (so it can be dragged by it).
class TransparentLabel : public QLabel {
    Q_OBJECT
public:
    explicit TransparentLabel(QWidget *parent = nullptr);
};

// A fixed caption in the theme's ink colour at geometry on parent.
TransparentLabel *placeCaption(const QString &text, const QRect &geometry, QWidget *parent);

}  // namespace qm
