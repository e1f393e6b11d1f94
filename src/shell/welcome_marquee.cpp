/*
 * Scrolls a text leftwards across a canvas, one step for each call to tick. The first tick
 * measures the text, centres it and copies the freshly cleared strip's top rows into the saved
 * canvas. Each later tick erases only the rectangle the text covered, by copying it back from that
 * copy, and then draws the text 5 pixels further left.
 */
#include "shell/welcome_marquee.h"

#include "platform/widgets/canvas.h"

#include <QFontMetrics>

namespace qm {

WelcomeMarquee::WelcomeMarquee(Canvas &strip, Canvas &saved, const QString &text)
    : strip_(strip), saved_(saved), text_(text)
{
}

QString WelcomeMarquee::welcomeText()
{
    return QStringLiteral("欢迎使用Quillmere2.0\u3000本软件由 Quillmere 开发组编写，愿它陪你记下每一天。");
}

void WelcomeMarquee::tick()
{
    strip_.clear();
    if (!started_) {
        const QFontMetrics metrics(strip_.font());
        textWidth_ = metrics.horizontalAdvance(text_);
        textHeight_ = metrics.height();
        // The text is centred on the strip's drawing width: a strip 400 wide and a text 200 wide
        // give 100, so after the step below the first drawing is at 95.
        x_ = int((strip_.drawingWidth() - textWidth_) / 2.0);
        saved_.setSurfaceSize(QSize(strip_.drawingWidth(), textHeight_));
        saved_.copyFrom(strip_, QRect(0, 0, strip_.drawingWidth(), textHeight_), QPoint(0, 0));
        started_ = true;
    } else {
        strip_.copyFrom(saved_, QRect(x_, 0, textWidth_, textHeight_), QPoint(x_, 0));
    }
    x_ -= 5;
    // The text wraps once its right edge has passed zero: a text 200 wide at x -205 gives -5, so
    // it restarts at the strip's last column.
    if (x_ + textWidth_ < -1e-07)
        x_ = strip_.drawingWidth() - 1;
    strip_.drawText(x_, 0, text_);
}

}  // namespace qm
