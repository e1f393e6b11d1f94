/*
 * Paints a QAbstractButton itself in one of two forms chosen by its glyph: a filled circle with a
 * cross or a dash, or a gradient plate carrying the button's text. The hover flag, set by the
 * enter and leave events, picks the shades at every paint. The pressed state from isDown also
 * picks shades, always from theme colours.
 */
#include "platform/widgets/graphic_button.h"

#include "platform/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

GraphicButton::GraphicButton(Glyph glyph, QWidget *parent) : QAbstractButton(parent), glyph_(glyph)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    if (glyph == Glyph::Close)
        setAccessibleName(QStringLiteral("关闭"));
    else if (glyph == Glyph::Minimise)
        setAccessibleName(QStringLiteral("最小化"));
}

QSize GraphicButton::sizeHint() const
{
    // A plate button asks for 161×50 pixels, a glyph button for 16×16.
    return glyph_ == Glyph::None ? QSize(161, 50) : QSize(16, 16);
}

void GraphicButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GraphicButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GraphicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (glyph_ == Glyph::None)
        paintPlate(painter);
    else
        paintGlyph(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void GraphicButton::paintGlyph(QPainter &painter, const QRectF &box) const
{
    const QColor base = glyph_ == Glyph::Close ? theme::seal() : theme::accent();
    // At rest the fill is 25% lighter than base and plain base under the pointer. While pressed it
    // is 20% darker, whether hovered or not.
    QColor fill = hovered_ ? base : base.lighter(125);
    if (isDown())
        fill = base.darker(120);
    painter.setPen(QPen(base.darker(130), 1));
    painter.setBrush(fill);
    painter.drawEllipse(box);

    // The mark covers the middle 40% of the box. The pen is a tenth of the box width but at least
    // 1.4, so for the 15-pixel box of a 16-pixel button it is 1.5.
    const qreal inset = box.width() * 0.3;
    const QRectF mark = box.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(theme::paper(), qMax<qreal>(1.4, box.width() / 10.0), Qt::SolidLine, Qt::RoundCap));
    if (glyph_ == Glyph::Close) {
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    } else {
        painter.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
    }
}

void GraphicButton::paintPlate(QPainter &painter) const
{
    // The 1.5-pixel inset leaves room for the outline drawn around the plate.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    const QColor top = hovered_ ? theme::accent().lighter(115) : theme::accent();
    shade.setColorAt(0, isDown() ? top.darker(115) : top);
    shade.setColorAt(1, top.darker(125));
    painter.setPen(QPen(theme::accent().darker(150), 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(theme::paper());
    QFont captionFont = font();
    // The caption is drawn bold at 1.4 times the widget's point size.
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.4);
    captionFont.setBold(true);
    painter.setFont(captionFont);
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace qm
