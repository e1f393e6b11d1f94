#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace qm {

// A drawing surface that keeps what was drawn on it until cleared. Drawing
// coordinates are surface pixels; the surface follows the widget's size
// unless set explicitly (as for a hidden canvas).
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

    // Sizes the surface (and the widget); the content is cleared.
    void setSurfaceSize(const QSize &size);
    QSize surfaceSize() const { return surface_.size(); }
    int drawingWidth() const { return surface_.width(); }

    // What clear() paints: a picture (drawn from the top left) over a colour.
    void setBackground(const QColor &color, const QPixmap &picture = QPixmap());
    void setTextColor(const QColor &color) { textColor_ = color; }

    void clear();
    // Draws text with its top-left corner at (x, y) in the widget's font.
    void drawText(int x, int y, const QString &text);
    // Draws a line from (x1, y1) to (x2, y2), both ends included, with a
    // one-pixel pen in the text colour.
    void drawLine(int x1, int y1, int x2, int y2);
    // Copies a piece of another canvas onto this one at target.
    void copyFrom(const Canvas &source, const QRect &piece, const QPoint &target);
    const QPixmap &surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap surface_;
    QPixmap backgroundPicture_;
    QColor backgroundColor_;
    QColor textColor_;
};

}  // namespace qm
