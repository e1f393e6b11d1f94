/*
 * Records each paint of the watched label as its text plus whether the application's override
 * cursor was then the wait cursor; showed asks whether any such paint carried the given text.
 */
#include "support/busy_line_watch.h"

#include <QEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <algorithm>

namespace qm::test {

BusyLineWatch::BusyLineWatch(QLabel *line)
{
    line->installEventFilter(this);
}

bool BusyLineWatch::showed(const QString &text) const
{
    return std::any_of(paintings.begin(), paintings.end(),
                       [&text](const Painting &painting) { return painting.text == text && painting.waitCursor; });
}

bool BusyLineWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        paintings.append({static_cast<QLabel *>(watched)->text(), cursor && cursor->shape() == Qt::WaitCursor});
    }
    // Returns false so the label still gets and paints the event.
    return false;
}

}  // namespace qm::test
