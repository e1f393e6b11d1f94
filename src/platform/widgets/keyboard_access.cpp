#include "platform/widgets/keyboard_access.h"

#include "platform/widgets/graphic_button.h"
#include "platform/widgets/label_button.h"
#include "platform/widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <optional>

namespace qm {

namespace {

// How far a caption may stand from its control, in pixels.
constexpr int captionGap = 12;
constexpr int captionSlack = 4;

// The widgets of type T in window, leaving out those of the windows it owns.
template <typename T>
QList<T *> controlsOf(QWidget *window)
{
    QList<T *> controls = window->findChildren<T *>();
    controls.removeIf([window](const T *control) { return control->window() != window; });
    return controls;
}

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Inputs a user fills or reads; the line box inside a combo or spin box
// belongs to its box.
bool isInput(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent))
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractScrollArea *>(widget);
}

// The line box inside a combo or spin box takes the focus for its box, and
// its box's name with it.
void nameLineBoxes(QWidget *window)
{
    for (QWidget *box : controlsOf<QWidget>(window)) {
        if (!qobject_cast<QComboBox *>(box) && !qobject_cast<QAbstractSpinBox *>(box))
            continue;
        for (QLineEdit *line : box->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (line->accessibleName().isEmpty())
                line->setAccessibleName(box->accessibleName());
        }
    }
}

QRect placeIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The distance from a caption to the input it names, or none when the
// caption stands elsewhere: ending just left of the input's first line, or
// just above the input from its left edge.
std::optional<int> captionDistance(const QRect &caption, const QRect &input)
{
    const int firstLineBottom = input.top() + std::min(input.height(), 28);
    const int centre = caption.center().y();
    const int leftGap = input.left() - (caption.right() + 1);
    if (leftGap >= -captionSlack && leftGap <= captionGap && centre >= input.top() - captionSlack
        && centre <= firstLineBottom + captionSlack)
        return std::abs(leftGap);
    const int aboveGap = input.top() - (caption.bottom() + 1);
    if (aboveGap >= -captionSlack && aboveGap <= captionGap
        && std::abs(caption.left() - input.left()) <= captionGap)
        return std::abs(aboveGap);
    return std::nullopt;
}

void pairCaptions(QWidget *window)
{
    QList<QLabel *> captions;
    for (QLabel *label : controlsOf<QLabel>(window)) {
        if (!label->isHidden() && !label->buddy() && !qobject_cast<LabelButton *>(label)
            && !captionName(label->text()).isEmpty())
            captions.append(label);
    }
    // An input its window named keeps its name and takes no caption.
    QList<QWidget *> inputs;
    for (QWidget *widget : controlsOf<QWidget>(window)) {
        if (!widget->isHidden() && isInput(widget) && widget->accessibleName().isEmpty())
            inputs.append(widget);
    }
    struct Pair {
        int distance;
        QLabel *caption;
        QWidget *input;
    };
    QList<Pair> pairs;
    for (QLabel *caption : captions) {
        for (QWidget *input : inputs) {
            if (const auto distance = captionDistance(placeIn(caption, window), placeIn(input, window)))
                pairs.append({*distance, caption, input});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair &a, const Pair &b) { return a.distance < b.distance; });
    for (const Pair &pair : pairs) {
        if (pair.caption->buddy() || !inputs.contains(pair.input))
            continue;
        pair.caption->setBuddy(pair.input);
        pair.input->setAccessibleName(captionName(pair.caption->text()));
        inputs.removeAll(pair.input);
    }
    // The one input of a titled group box without a caption of its own.
    for (QGroupBox *group : controlsOf<QGroupBox>(window)) {
        QList<QWidget *> held;
        for (QWidget *widget : group->findChildren<QWidget *>()) {
            if (!widget->isHidden() && isInput(widget))
                held.append(widget);
        }
        if (held.size() == 1 && inputs.contains(held.first()) && !captionName(group->title()).isEmpty())
            held.first()->setAccessibleName(captionName(group->title()));
    }
}

bool holdsControls(const QWidget *widget)
{
    if (takesTabFocus(widget))
        return true;
    const QList<QWidget *> inside = widget->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget *control) { return takesTabFocus(control); });
}

// The children of container that hold controls, in reading order.
QList<QWidget *> childrenInReadingOrder(QWidget *container)
{
    QList<QWidget *> children;
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && holdsControls(child))
            children.append(child);
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(container)) {
        // The tab bar and the controls in its corners come before the page.
        QList<QWidget *> first{tabs->tabBar()};
        for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
            if (QWidget *beside = tabs->cornerWidget(corner); beside && children.contains(beside))
                first.append(beside);
        }
        for (QWidget *control : first)
            children.removeAll(control);
        return first + children;
    }
    if (container->layout())
        return children;

    // Lines from top to bottom: a control joins the line of the first
    // control above it with which it shares at least half its height.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QList<QWidget *>> lines;
    for (QWidget *child : children) {
        bool placed = false;
        for (QList<QWidget *> &line : lines) {
            const QRect anchor = line.first()->geometry();
            const QRect place = child->geometry();
            const int shared = std::min(anchor.bottom(), place.bottom()) - std::max(anchor.top(), place.top()) + 1;
            if (shared * 2 >= std::min(anchor.height(), place.height()) && shared > 0) {
                line.append(child);
                placed = true;
                break;
            }
        }
        if (!placed)
            lines.append({child});
    }
    QList<QWidget *> ordered;
    for (QList<QWidget *> &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        ordered += line;
    }
    return ordered;
}

void collectInReadingOrder(QWidget *container, QList<QWidget *> &controls)
{
    for (QWidget *child : childrenInReadingOrder(container)) {
        if (!takesTabFocus(child) || child->focusProxy()) {
            collectInReadingOrder(child, controls);
            continue;
        }
        // A control with controls of its own (the calendar's header buttons
        // above its day grid) comes after them.
        collectInReadingOrder(child, controls);
        controls.append(child);
    }
}

bool isWindowButton(const QWidget *control)
{
    const auto *button = qobject_cast<const GraphicButton *>(control);
    return button && button->glyph() != GraphicButton::Glyph::None;
}

// Sets the Tab order; a window without a focused control yet opens with the
// focus on its first control after the close and minimise buttons.
void orderTabs(QWidget *window)
{
    QList<QWidget *> controls;
    collectInReadingOrder(window, controls);
    for (qsizetype index = 1; index < controls.size(); ++index)
        QWidget::setTabOrder(controls[index - 1], controls[index]);
    if (window->focusWidget())
        return;
    for (QWidget *control : controls) {
        if (!isWindowButton(control) && !control->isHidden() && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Command buttons; a check or radio button keeps Enter for its window.
bool pressedByEnter(const QAbstractButton *button)
{
    return !qobject_cast<const QRadioButton *>(button) && !qobject_cast<const QCheckBox *>(button);
}

bool isTextBox(const QObject *object)
{
    return qobject_cast<const QTextEdit *>(object) || qobject_cast<const QPlainTextEdit *>(object);
}

// Applies the access again at the window's first showing, presses a
// focused command button on Enter, and turns Ctrl+Tab in multi-line boxes
// into the opposite of Tab there.
class KeyboardAccess : public QObject {
public:
    explicit KeyboardAccess(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

    void apply()
    {
        pairCaptions(window_);
        nameLineBoxes(window_);
        orderTabs(window_);
        if (qobject_cast<QDialog *>(window_)) {
            for (QPushButton *button : controlsOf<QPushButton>(window_))
                button->setAutoDefault(false);
        }
        for (QAbstractItemView *view : controlsOf<QAbstractItemView>(window_))
            view->setTabKeyNavigation(false);  // arrows move between cells
        for (QAbstractButton *button : controlsOf<QAbstractButton>(window_)) {
            if (pressedByEnter(button)) {
                button->removeEventFilter(this);
                button->installEventFilter(this);
            }
        }
        for (QWidget *box : controlsOf<QWidget>(window_)) {
            if (!isTextBox(box) || box->property(tabAsTextKey).toBool())
                continue;
            if (auto *rich = qobject_cast<QTextEdit *>(box))
                rich->setTabChangesFocus(true);
            else
                static_cast<QPlainTextEdit *>(box)->setTabChangesFocus(true);
            box->removeEventFilter(this);
            box->installEventFilter(this);
        }
    }

    void keepTabAsText(QTextEdit *box)
    {
        box->setProperty(tabAsTextKey, true);
        box->setTabChangesFocus(false);
        box->removeEventFilter(this);
        box->installEventFilter(this);
    }

    static constexpr const char *tabAsTextKey = "qmTabIsText";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            apply();
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && pressedByEnter(button) && key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            button->click();
            return true;
        }
        if (!isTextBox(watched))
            return false;
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        auto *box = static_cast<QWidget *>(watched);
        if (box->property(tabAsTextKey).toBool()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(window_, &tab);
        } else if (auto *rich = qobject_cast<QTextEdit *>(box)) {
            if (!rich->isReadOnly())
                rich->insertPlainText(QStringLiteral("\t"));
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box); plain && !plain->isReadOnly()) {
            plain->insertPlainText(QStringLiteral("\t"));
        }
        return true;
    }

private:
    QWidget *window_;
    bool shown_ = false;
};

// A focus frame drawn as a seal-coloured outer and a paper-coloured inner line.
class FocusRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!widget())
            return;
        QPainter painter(this);
        painter.setPen(theme::seal());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(theme::paper());
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

void moveFocusRing(QWidget *focused)
{
    static QPointer<FocusRing> ring;
    if (!focused || focused->isWindow()) {
        if (ring)
            ring->setWidget(nullptr);
        return;
    }
    if (!ring)
        ring = new FocusRing(focused);
    ring->setWidget(focused);
}

KeyboardAccess *accessOf(QWidget *window)
{
    for (QObject *child : window->children()) {
        if (auto *access = dynamic_cast<KeyboardAccess *>(child))
            return access;
    }
    return nullptr;
}

}  // namespace

void makeKeyboardAccessible(QWidget *window)
{
    KeyboardAccess *access = accessOf(window);
    if (!access)
        access = new KeyboardAccess(window);
    access->apply();
}

void keepTabAsText(QTextEdit *box)
{
    if (KeyboardAccess *access = accessOf(box->window()))
        access->keepTabAsText(box);
}

void showFocusRing()
{
    static bool shown = false;
    if (shown || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    shown = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { moveFocusRing(now); });
}

QString captionName(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    QString name;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text[index];
        if (!c.isSpace()) {
            name += c;
            continue;
        }
        // A space stays only between two Latin words.
        const bool latinBefore = !name.isEmpty() && name.back().unicode() < 0x80 && !name.back().isSpace();
        const bool latinAfter = index + 1 < text.size() && text[index + 1].unicode() < 0x80 && !text[index + 1].isSpace();
        if (latinBefore && latinAfter)
            name += QLatin1Char(' ');
    }
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

}  // namespace qm
