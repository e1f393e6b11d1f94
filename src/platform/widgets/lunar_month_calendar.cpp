/*
 * Draws a month grid by hand: a header with the title and five buttons, a row of weekday names, 6
 * × 7 day cells, and a line describing the chosen day. setDate, moveMonths and the keys change
 * selected_ and then call showMonth. showMonth records the shown month, refills the cells with
 * lunar captions and with the notes the DayNotes callback returns for the grid's span, enables the
 * buttons whose target month is supported, and repaints. Painting, clicks and tool tips all locate
 * cells through cellRect.
 */
#include "platform/widgets/lunar_month_calendar.h"

#include "platform/calendar/lunar_calendar.h"
#include "platform/widgets/theme.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace qm {

namespace {

// Fixed pixel heights of the header band, the weekday row and the description line; the grid gets
// whatever height remains.
constexpr int headerHeight = 28;
constexpr int weekdayHeight = 18;
constexpr int descriptionHeight = 20;

// Indexed Sunday first, matching the grid columns and dayOfWeek() % 7, which maps Sunday's 7 to 0.
const char16_t *const weekdayNames[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};

QToolButton *headerButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(text);
    button->setToolTip(tip);
    // The object name doubles as the accessible name, so a screen reader announces the word rather
    // than the arrow glyph.
    button->setAccessibleName(button->objectName());
    button->setAutoRaise(true);
    // Reached with Tab, as the grid is; a click leaves the focus on the grid.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QDate clampedToRange(const QDate &date)
{
    return std::clamp(date, lunar::firstSupportedDay(), lunar::lastSupportedDay());
}

// The font made smaller, if need be, until the text fits the width.
QFont fontFitting(QFont font, const QString &text, int width)
{
    // Steps down half a point at a time and stops at 5 points even if the text still overflows.
    // For example, a 9-point caption that is too wide tries 8.5, then 8, and so on.
    while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

}  // namespace

LunarMonthCalendar::LunarMonthCalendar(QWidget *parent)
    : QWidget(parent),
      previousYear_(headerButton(this, "上一年", QStringLiteral("«"), QStringLiteral("上一年"))),
      previousMonth_(headerButton(this, "上一月", QStringLiteral("‹"), QStringLiteral("上一月 (PageUp)"))),
      nextMonth_(headerButton(this, "下一月", QStringLiteral("›"), QStringLiteral("下一月 (PageDown)"))),
      nextYear_(headerButton(this, "下一年", QStringLiteral("»"), QStringLiteral("下一年"))),
      todayButton_(headerButton(this, "今天", QStringLiteral("今天"), QStringLiteral("回到今天")))
{
    // StrongFocus lets the grid take the focus from Tab and from a click, so the arrow keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(previousYear_, &QToolButton::clicked, this, [this] { moveMonths(-12); });
    connect(previousMonth_, &QToolButton::clicked, this, [this] { moveMonths(-1); });
    connect(nextMonth_, &QToolButton::clicked, this, [this] { moveMonths(1); });
    connect(nextYear_, &QToolButton::clicked, this, [this] { moveMonths(12); });
    connect(todayButton_, &QToolButton::clicked, this, [this] { setDate(today_); });
    setToday(QDate::currentDate());
    setDate(today_);
}

void LunarMonthCalendar::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    selected_ = clampedToRange(date);
    showMonth(selected_.year(), selected_.month());
}

void LunarMonthCalendar::setToday(const QDate &today)
{
    today_ = clampedToRange(today);
    update();
}

void LunarMonthCalendar::showMonth(int year, int month)
{
    year_ = year;
    month_ = month;
    fillCells();
    const QDate first(year, month, 1);
    previousMonth_->setEnabled(first > lunar::firstSupportedDay());
    // Enabled when the month a year back ends after the first supported day. This is the same test
    // moveMonths makes, so no enabled button leads to a refused move.
    previousYear_->setEnabled(first.addYears(-1).addMonths(1) > lunar::firstSupportedDay());
    nextMonth_->setEnabled(first.addMonths(1) <= lunar::lastSupportedDay());
    nextYear_->setEnabled(first.addYears(1) <= lunar::lastSupportedDay());
    update();
}

void LunarMonthCalendar::moveMonths(int count)
{
    const QDate first = QDate(year_, month_, 1).addMonths(count);
    // The lower bound is the 1st of the first supported month, so the month holding the first
    // supported day can be shown even when that day is not a 1st.
    if (first < QDate(lunar::firstSupportedDay().year(), lunar::firstSupportedDay().month(), 1)
        || first > lunar::lastSupportedDay())
        return;
    // The chosen day keeps its day number where the month has it.
    const int day = std::min(selected_.day(), first.daysInMonth());
    // Example: 31 January moved forward one month in a leap year becomes 29 February. The clamp
    // then pulls a day past either end of the range back inside.
    selected_ = clampedToRange(QDate(first.year(), first.month(), day));
    showMonth(first.year(), first.month());
}

void LunarMonthCalendar::fillCells()
{
    const QDate first(year_, month_, 1);
    // Backs up to the Sunday on or before the 1st, since dayOfWeek() runs from 1 for Monday to 7
    // for Sunday. A Wednesday 1st backs up 3 days; a Sunday 1st backs up none. Forty-two cells
    // cover any month, because a 31-day month starting on a Saturday needs only 37.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    for (int i = 0; i < 42; ++i) {
        cells_[i].date = start.addDays(i);
        cells_[i].caption = lunar::dayCaption(cells_[i].date);
    }
    // The callback is asked once for the whole span, first cell to last inclusive; without a
    // callback, every note is empty.
    const QHash<QDate, QString> notes = dayNotes_ ? dayNotes_(cells_.front().date, cells_.back().date)
                                                  : QHash<QDate, QString>();
    for (Cell &cell : cells_)
        cell.note = notes.value(cell.date);
}

void LunarMonthCalendar::setDayNotes(DayNotes notes)
{
    dayNotes_ = std::move(notes);
    fillCells();
    update();
}

// A note under the pointer is shown and kept while the pointer stays in that cell; elsewhere, any
// shown tip is hidden.
bool LunarMonthCalendar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    for (int i = 0; i < 42; ++i) {
        if (cellRect(i).contains(at) && !cells_[i].note.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), cells_[i].note, this, cellRect(i));
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

QString LunarMonthCalendar::title() const
{
    // The lunar year in which most of the month lies: that of its 15th.
    const auto middle = lunar::lunarDate(QDate(year_, month_, 15));
    return QStringLiteral("%1年%2月").arg(year_).arg(month_)
           + (middle ? QStringLiteral("  %1年").arg(lunar::yearName(middle->year)) : QString());
}

QString LunarMonthCalendar::description() const
{
    const auto lunarDate = lunar::lunarDate(selected_);
    if (!lunarDate)
        return {};
    QString text = QStringLiteral("%1年%2月%3日 星期%4  农历%5年%6%7")
                       .arg(selected_.year())
                       .arg(selected_.month())
                       .arg(selected_.day())
                       .arg(QString::fromUtf16(weekdayNames[selected_.dayOfWeek() % 7]),
                            lunar::yearName(lunarDate->year), lunar::monthName(lunarDate->month, lunarDate->leap),
                            lunar::dayName(lunarDate->day));
    // A solar term on the chosen day adds its name and its starting time in hours and minutes.
    if (const auto term = lunar::solarTermOn(selected_))
        text += QStringLiteral("  %1 %2").arg(lunar::termName(term->longitude), term->instant.toString(QStringLiteral("HH:mm")));
    return text;
}

QRect LunarMonthCalendar::cellRect(int index) const
{
    const int top = headerHeight + weekdayHeight;
    const int gridHeight = height() - top - descriptionHeight;
    const int row = index / 7;
    const int column = index % 7;
    // Edges come from integer division of the full size, so neighbouring cells share edges and
    // leftover pixels spread out. With width 352, columns start at 0, 50, 100, 150, 201, 251 and
    // 301, and the last ends at 352.
    const int x0 = column * width() / 7;
    const int x1 = (column + 1) * width() / 7;
    const int y0 = top + row * gridHeight / 6;
    const int y1 = top + (row + 1) * gridHeight / 6;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void LunarMonthCalendar::resizeEvent(QResizeEvent *event)
{
    const int buttonWidth = 22;
    // The back buttons sit at the left. "Today" takes the right 44 pixels, with the forward
    // buttons left of it: at width 300, today spans 256–296, next year 230–252 and next month
    // 208–230.
    previousYear_->setGeometry(4, 3, buttonWidth, 22);
    previousMonth_->setGeometry(4 + buttonWidth, 3, buttonWidth, 22);
    todayButton_->setGeometry(width() - 44, 3, 40, 22);
    nextYear_->setGeometry(width() - 48 - buttonWidth, 3, buttonWidth, 22);
    nextMonth_->setGeometry(width() - 48 - 2 * buttonWidth, 3, buttonWidth, 22);
    QWidget::resizeEvent(event);
}

void LunarMonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), theme::paper());

    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.1);
    painter.setFont(titleFont);
    painter.setPen(theme::ink());
    painter.drawText(QRect(0, 0, width(), headerHeight), Qt::AlignCenter, title());

    painter.fillRect(QRect(0, headerHeight, width(), weekdayHeight), theme::paperShade());
    painter.setFont(font());
    for (int column = 0; column < 7; ++column) {
        // The first row's cells give each weekday column its x and width, so the names line up
        // with the grid below.
        const QRect cell = cellRect(column);
        painter.setPen(column == 0 || column == 6 ? theme::seal() : theme::inkSoft());
        painter.drawText(QRect(cell.x(), headerHeight, cell.width(), weekdayHeight), Qt::AlignCenter,
                         QString::fromUtf16(weekdayNames[column]));
    }

    QFont dayFont = font();
    dayFont.setPointSizeF(font().pointSizeF() * 1.15);
    dayFont.setBold(true);
    QFont lunarFont = font();
    lunarFont.setPointSizeF(font().pointSizeF() * 0.8);
    for (int i = 0; i < 42; ++i) {
        const Cell &cell = cells_[i];
        const QRect box = cellRect(i).adjusted(2, 1, -2, -1);
        const bool inMonth = cell.date.month() == month_;
        const bool weekend = i % 7 == 0 || i % 7 == 6;
        if (cell.date == selected_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::accentSoft());
            painter.drawRoundedRect(box, 4, 4);
        }
        if (cell.date == today_) {
            painter.setPen(QPen(theme::seal(), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Inset by half the 1.5-pixel pen, so the outline stays inside the box over any
            // selection fill.
            painter.drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        const QColor dim = theme::paperEdge();
        painter.setFont(dayFont);
        painter.setPen(!inMonth ? dim : weekend ? theme::seal() : theme::ink());
        painter.drawText(box.adjusted(0, 1, 0, -box.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(cell.date.day()));
        if (!cell.note.isEmpty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::seal());
            painter.drawEllipse(QRectF(box.right() - 7, box.top() + 3, 5, 5));
        }
        // Each caption shrinks on its own to fit its cell's width.
        painter.setFont(fontFitting(lunarFont, cell.caption.text, box.width()));
        const bool marked = cell.caption.isTerm || cell.caption.isMonthStart;
        painter.setPen(!inMonth ? dim : marked ? theme::accent() : theme::inkSoft());
        painter.drawText(box.adjusted(0, box.height() / 2 + 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         cell.caption.text);
    }

    const QRect line(0, height() - descriptionHeight, width(), descriptionHeight);
    painter.setPen(theme::paperEdge());
    painter.drawLine(line.topLeft(), line.topRight());
    painter.setFont(font());
    painter.setPen(theme::inkSoft());
    painter.drawText(line.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, description());
}

void LunarMonthCalendar::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < 42; ++i) {
        if (cellRect(i).contains(event->position().toPoint())) {
            // Clicking a day from a neighbouring month picks it, and setDate switches to that
            // month.
            setDate(cells_[i].date);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void LunarMonthCalendar::wheelEvent(QWheelEvent *event)
{
    // One notch of a usual wheel is 120, and rolling up goes back. Deltas smaller than a notch
    // give zero steps and move nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        moveMonths(-steps);
    event->accept();
}

void LunarMonthCalendar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: moveMonths(-1); break;
    case Qt::Key_PageDown: moveMonths(1); break;
    // Arrow keys cross month ends, because setDate shows the new day's month and clamps at the
    // range ends.
    case Qt::Key_Left: setDate(selected_.addDays(-1)); break;
    case Qt::Key_Right: setDate(selected_.addDays(1)); break;
    case Qt::Key_Up: setDate(selected_.addDays(-7)); break;
    case Qt::Key_Down: setDate(selected_.addDays(7)); break;
    case Qt::Key_Home: setDate(today_); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace qm
