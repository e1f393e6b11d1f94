/*
 * Centres a window over another widget's top-level window, or over the primary screen's available
 * area when there is none. The result is then clamped onto that screen's available area.
 */
#include "platform/widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qm {

void centreOver(QWidget *window, const QWidget *over)
{
    const QWidget *anchor = over ? over->window() : nullptr;
    const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect placed(QPoint(), window->size());
    placed.moveCenter(anchor ? anchor->geometry().center() : area.center());
    // The max keeps the upper bound at or above the lower bound when the window is wider than the
    // area, so such a window aligns to the left edge. With an area of 0 to 1919, a 600-wide window
    // centred at 1800 has left 1500 and is clamped to 1320.
    const int left = std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width()));
    const int top = std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height()));
    window->move(left, top);
}

}  // namespace qm
