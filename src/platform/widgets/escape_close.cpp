#include "platform/widgets/escape_close.h"

#include <QShortcut>
#include <QWidget>

namespace qm {

void closeOnEscape(QWidget *window, std::function<void()> close)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    if (close)
        QObject::connect(escape, &QShortcut::activated, window, std::move(close));
    else
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace qm
