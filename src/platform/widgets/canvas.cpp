/*
 * Keeps what is drawn in an off-screen pixmap. Every draw call paints into that pixmap and then
 * schedules a repaint, and paintEvent only copies the pixmap over the background colour. The
 * pixmap is remade and cleared whenever setSurfaceSize or a resize changes its size, so content
 * does not survive a size change. Draw calls made while the surface is null do nothing.
 */
#include "platform/widgets/canvas.h"

#include "platform/widgets/theme.h"

#include <QPainter>
#include <QResizeEvent>

namespace qm {

Canvas::Canvas(QWidget *parent)
    : QWidget(parent), backgroundColor_(theme::paper()), textColor_(theme::ink())
{
    // Declared opaque because paintEvent fills the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::setSurfaceSize(const QSize &size)
{
    // A hidden widget may get its resize event only when shown, so the surface is made here. The
    // size check in resizeEvent then skips a second clear.
    resize(size);
    if (surface_.size() != size) {
        surface_ = QPixmap(size);
        clear();
    }
}

void Canvas::setBackground(const QColor &color, const QPixmap &picture)
{
    backgroundColor_ = color;
    // The new background shows only at the next clear().
    backgroundPicture_ = picture;
}

void Canvas::clear()
{
    if (surface_.isNull())
        return;
    QPainter painter(&surface_);
    painter.fillRect(surface_.rect(), backgroundColor_);
    if (!backgroundPicture_.isNull())
        painter.drawPixmap(0, 0, backgroundPicture_);
    update();
}

void Canvas::drawText(int x, int y, const QString &text)
{
    if (surface_.isNull())
        return;
    QPainter painter(&surface_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(textColor_);
    // The ascent is added so that y names the top of the text rather than its base line.
    painter.drawText(x, y + QFontMetrics(font()).ascent(), text);
    update();
}

void Canvas::drawLine(int x1, int y1, int x2, int y2)
{
    if (surface_.isNull())
        return;
    QPainter painter(&surface_);
    painter.setPen(QPen(textColor_, 1));
    painter.drawLine(x1, y1, x2, y2);
    update();
}

void Canvas::copyFrom(const Canvas &source, const QRect &piece, const QPoint &target)
{
    if (surface_.isNull() || source.surface_.isNull())
        return;
    QPainter painter(&surface_);
    painter.drawPixmap(target, source.surface_, piece);
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // This fill covers any part of the widget the surface does not reach when their sizes differ.
    painter.fillRect(rect(), backgroundColor_);
    painter.drawPixmap(0, 0, surface_);
}

void Canvas::resizeEvent(QResizeEvent *event)
{
    if (event->size() != surface_.size()) {
        surface_ = QPixmap(event->size());
        clear();
    }
    QWidget::resizeEvent(event);
}

}  // namespace qm
