#pragma once

#include <QString>

namespace qm {

class Canvas;

// The welcome text creeping right to left along the strip, 5 pixels a tick,
// re-entering at the right edge once it has fully left. A hidden canvas keeps
// the strip's empty background to erase the text's previous position.
class WelcomeMarquee {
public:
    WelcomeMarquee(Canvas &strip, Canvas &saved, const QString &text);

    static QString welcomeText();

    void tick();
    bool started() const { return started_; }
    int x() const { return x_; }
    int textWidth() const { return textWidth_; }
    int textHeight() const { return textHeight_; }

private:
    Canvas &strip_;
    Canvas &saved_;
    QString text_;
    bool started_ = false;
    int textWidth_ = 0;
    int textHeight_ = 0;
    int x_ = 0;
};

}  // namespace qm
