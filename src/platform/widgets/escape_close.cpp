#include "platform/widgets/escape_close.h"

#include <QKeyEvent>
#include <QWidget>

namespace qm {

namespace {

// Sees the Escape presses that reach the window: pressed on the window
// itself, or left unused by the control that has the focus.
class EscapeFilter : public QObject {
public:
    EscapeFilter(QWidget *window, std::function<void()> close) : QObject(window), close_(std::move(close)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            close_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> close_;
};

}  // namespace

void closeOnEscape(QWidget *window, std::function<void()> close)
{
    if (!close)
        close = [window] { window->close(); };
    window->installEventFilter(new EscapeFilter(window, std::move(close)));
}

}  // namespace qm
