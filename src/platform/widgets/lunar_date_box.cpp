/*
 * Wraps a QDateEdit around a pop-up calendar that paints each day's lunar caption under its solar
 * day number. The box opens the calendar when its inner line edit is pressed, through the event
 * filter, or on F4 or Alt+Down. It places the calendar below itself, or above when the screen
 * lacks room, and a clicked or activated day sets the date and closes the pop-up. Each date change
 * rewrites the tooltip with the lunar date, and each resize shrinks the font until the longest
 * date fits.
 */
#include "platform/widgets/lunar_date_box.h"

#include "platform/calendar/lunar_calendar.h"
#include "platform/widgets/theme.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace qm {

namespace {

// The drop-down calendar: each day with its lunar name (or solar term) below.
class LunarPopupCalendar : public QCalendarWidget {
public:
    explicit LunarPopupCalendar(QWidget *parent = nullptr) : QCalendarWidget(parent)
    {
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setFirstDayOfWeek(Qt::Sunday);
        setMinimumSize(330, 250);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape closes the calendar only while it is a window of its own; otherwise the base
        // class handles the key.
        if (event->key() == Qt::Key_Escape && isWindow())
            close();
        else
            QCalendarWidget::keyPressEvent(event);
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        const bool selected = date == selectedDate();
        painter->save();
        painter->fillRect(rect, selected ? theme::accentSoft() : theme::paper());
        const bool shownMonth = date.month() == monthShown();
        const QColor ink = shownMonth ? theme::ink() : theme::paperEdge();
        QFont font = painter->font();
        painter->setPen(ink);
        // The day number takes the upper half of the cell; the caption takes the lower half at
        // three quarters of the font size.
        painter->drawText(rect.adjusted(0, 1, 0, -rect.height() / 2), Qt::AlignCenter, QString::number(date.day()));
        const lunar::DayCaption caption = lunar::dayCaption(date);
        font.setPointSizeF(font.pointSizeF() * 0.75);
        painter->setFont(font);
        painter->setPen(!shownMonth ? theme::paperEdge() : caption.isTerm ? theme::accent() : theme::inkSoft());
        painter->drawText(rect.adjusted(0, rect.height() / 2, 0, -1), Qt::AlignCenter, caption.text);
        painter->restore();
    }
};

}  // namespace

LunarDateBox::LunarDateBox(QWidget *parent) : QDateEdit(parent), calendar_(new LunarPopupCalendar(this))
{
    setDateRange(lunar::firstSupportedDay(), lunar::lastSupportedDay());
    setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // No arrow or spin buttons: the narrow box gives its whole width to the date.
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Qt::Popup turns the child calendar into a separate window that closes when the user clicks
    // outside it. Its range copies the box's, so no unsupported day can be picked.
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setDateRange(minimumDate(), maximumDate());
    const auto choose = [this](QDate chosen) {
        setDate(chosen);
        calendar_->close();
    };
    // A click on a day, or Enter on the day the arrows reached.
    connect(calendar_, &QCalendarWidget::clicked, this, choose);
    connect(calendar_, &QCalendarWidget::activated, this, choose);
    lineEdit()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, &LunarDateBox::describeDate);
    // The connection is made after the range was set, so the starting date is described once by
    // hand.
    describeDate();
}

void LunarDateBox::resizeEvent(QResizeEvent *event)
{
    QDateEdit::resizeEvent(event);
    // The longest date takes the whole width at most; the calendar keeps the usual size.
    const QFont usual = parentWidget() ? parentWidget()->font() : QApplication::font();
    const QString longest = QStringLiteral("8888年88月88日");
    // A line box keeps two pixels free on each side of its text.
    const int room = lineEdit()->contentsRect().width() - 4;
    const int needed = QFontMetrics(usual).horizontalAdvance(longest);
    QFont fitted = usual;
    if (needed > room && room > 0)
        fitted.setPointSizeF(usual.pointSizeF() * room / needed);
    setFont(fitted);
    calendar_->setFont(usual);
}

void LunarDateBox::openCalendar()
{
    calendar_->setSelectedDate(date());
    // adjustSize runs first, so placement uses the calendar's final width and height.
    calendar_->adjustSize();
    QPoint corner = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // When the pop-up would run past the bottom of the available area, it goes above the box,
        // with its bottom on the box's top.
        if (corner.y() + calendar_->height() > room.bottom())
            corner.setY(mapToGlobal(QPoint(0, 0)).y() - calendar_->height());
        // The max keeps the upper bound no lower than the left edge when the calendar is wider
        // than the screen. Otherwise, with a right edge of 1919 and a width of 330, x is capped at
        // 1589.
        corner.setX(std::clamp(corner.x(), room.left(), std::max(room.left(), room.right() - calendar_->width())));
    }
    calendar_->move(corner);
    calendar_->show();
    calendar_->setFocus();
}

bool LunarDateBox::eventFilter(QObject *watched, QEvent *event)
{
    // A click lands on the line box inside; the calendar opens on its press.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && isEnabled() && !isReadOnly())
        openCalendar();
    return QDateEdit::eventFilter(watched, event);
}

void LunarDateBox::keyPressEvent(QKeyEvent *event)
{
    const bool opensCalendar = event->key() == Qt::Key_F4
        || (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier));
    if (opensCalendar && !isReadOnly())
        openCalendar();
    else
        QDateEdit::keyPressEvent(event);
}

int LunarDateBox::lunarMonth() const
{
    const auto lunarDate = lunar::lunarDate(date());
    return lunarDate ? lunarDate->month : 0;
}

int LunarDateBox::lunarDay() const
{
    const auto lunarDate = lunar::lunarDate(date());
    return lunarDate ? lunarDate->day : 0;
}

void LunarDateBox::describeDate()
{
    const auto lunarDate = lunar::lunarDate(date());
    if (!lunarDate) {
        // With no lunar date, the tooltip is emptied so it does not keep describing the previous
        // date.
        setToolTip({});
        return;
    }
    setToolTip(QStringLiteral("农历%1年%2%3")
                   .arg(lunar::yearName(lunarDate->year), lunar::monthName(lunarDate->month, lunarDate->leap),
                        lunar::dayName(lunarDate->day)));
}

}  // namespace qm
