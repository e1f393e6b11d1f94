#include "support/window_checks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qm::test {

bool cutAtEveryCorner(const QWidget *window)
{
    const QRect area = window->rect();
    const QRegion outline = window->mask();
    for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        if (outline.contains(corner))
            return false;
    }
    return outline.contains(area.center());
}

namespace {

// Centred over the anchor's centre, shifted inwards as far as the screen's
// edge asks (to the near edge when the window is wider than the screen),
// within the width of a window frame.
bool placedOnAxis(int start, int length, int anchorCentre, int areaStart, int areaLength)
{
    constexpr int frameTolerance = 4;
    const int expected = std::max(areaStart, std::min(anchorCentre - length / 2, areaStart + areaLength - length));
    return std::abs(start - expected) <= frameTolerance;
}

}  // namespace

bool centredOver(const QWidget *window, const QWidget *over)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect placed = window->frameGeometry();
    const QPoint centre = over->window()->frameGeometry().center();
    return placedOnAxis(placed.left(), placed.width(), centre.x(), area.left(), area.width())
        && placedOnAxis(placed.top(), placed.height(), centre.y(), area.top(), area.height());
}

bool closesOnEscape(QWidget *window)
{
    QPointer<QWidget> watched = window;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("closesOnEscape: %s did not become active", qPrintable(window->windowTitle()));
        return false;
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !watched || !watched->isVisible();
}

}  // namespace qm::test
