/*
 * A frameless top-level window that paints a loaded background picture, or the theme's paper
 * colour when none is loaded. It can take a window mask from a picture's alpha channel. It follows
 * left-button drags: a press records the grab offset, a move repositions the window while the left
 * button is held, and any release ends the drag.
 */
#include "platform/widgets/skinned_window.h"

#include "platform/widgets/theme.h"

#include <QBitmap>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace qm {

SkinnedWindow::SkinnedWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {}

bool SkinnedWindow::setBackgroundPicture(const QString &path)
{
    QPixmap picture;
    // On failure background_ is not touched, so an earlier picture stays in place.
    if (!picture.load(path))
        return false;
    background_ = picture;
    update();
    return true;
}

bool SkinnedWindow::cutOutline(const QString &maskPath)
{
    QImage mask;
    if (!mask.load(maskPath))
        return false;
    // Every pixel at least half opaque belongs to the window.
    const QImage alpha = mask.convertToFormat(QImage::Format_ARGB32);
    // setMask needs a one-bit bitmap, hence the Mono conversion of the alpha mask.
    setMask(QBitmap::fromImage(alpha.createAlphaMask(Qt::ThresholdAlphaDither).convertToFormat(QImage::Format_Mono)));
    return true;
}

void SkinnedWindow::applySkin(const QString &programDir, const QString &name, bool withOutline)
{
    // The return values are ignored, so a missing picture leaves that part of the skin as it was.
    setBackgroundPicture(theme::backgroundPath(programDir, name));
    if (withOutline)
        cutOutline(theme::outlinePath(programDir, name));
}

void SkinnedWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), theme::paper());
    else
        painter.drawPixmap(0, 0, background_);
}

void SkinnedWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    // This is the offset from the frame's corner to the cursor. Pressing at global (500, 300) with
    // the frame at (400, 250) gives (100, 50), which keeps the grab point under the cursor while
    // moving.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SkinnedWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Checking the held buttons stops a drag whose release never arrived.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
}

void SkinnedWindow::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace qm
