#include "platform/widgets/busy_sign.h"

#include <QGuiApplication>
#include <QLabel>

namespace qm {

BusySign::BusySign(QLabel *line) : line_(line) {}

BusySign::~BusySign()
{
    hide();
}

void BusySign::show(const QString &text)
{
    if (!shown_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        shown_ = true;
    }
    if (line_) {
        line_->setText(text);
        // Painted and flushed to the screen now: the window's events stop
        // until the work is done.
        line_->repaint();
    }
}

void BusySign::hide()
{
    if (!shown_)
        return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (line_)
        line_->clear();
}

}  // namespace qm
