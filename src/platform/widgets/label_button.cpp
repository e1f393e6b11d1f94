/*
 * Makes a label act as a button. A left-button release inside it, or Space, Return or Enter while
 * it has the focus, emits released(). The first construction installs an accessibility factory
 * that presents it to screen readers as a button, with a press action that also emits released().
 */
#include "platform/widgets/label_button.h"

#include "platform/widgets/keyboard_access.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace qm {

namespace {

// Shows a label button to screen readers as a button named by its caption.
class LabelButtonAccessible : public QAccessibleWidget {
public:
    explicit LabelButtonAccessible(LabelButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        // Without an explicit accessible name, the caption is used, with mnemonic marks, the
        // trailing colon and Chinese spacing removed.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return captionName(static_cast<const LabelButton *>(widget())->text());
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            Q_EMIT static_cast<LabelButton *>(widget())->released();
    }
};

QAccessibleInterface *labelButtonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(LabelButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new LabelButtonAccessible(static_cast<LabelButton *>(object));
    return nullptr;
}

}  // namespace

LabelButton::LabelButton(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    // The lambda runs once per process, on the first construction.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(labelButtonAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // Tab focus lets keyPressEvent receive Space and Enter.
    setFocusPolicy(Qt::TabFocus);
}

void LabelButton::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release after dragging off the label emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT released();
}

void LabelButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT released();
        break;
    default:
        // Any other key gets the label's own handling.
        QLabel::keyPressEvent(event);
    }
}

}  // namespace qm
