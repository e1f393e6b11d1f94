#include "platform/widgets/lunar_date_box.h"

#include "platform/calendar/lunar_calendar.h"
#include "platform/widgets/theme.h"

#include <QCalendarWidget>
#include <QPainter>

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
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        const bool selected = date == selectedDate();
        painter->save();
        painter->fillRect(rect, selected ? theme::accentSoft() : theme::paper());
        const bool shownMonth = date.month() == monthShown();
        const QColor ink = shownMonth ? theme::ink() : theme::paperEdge();
        QFont font = painter->font();
        painter->setPen(ink);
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

LunarDateBox::LunarDateBox(QWidget *parent) : QDateEdit(parent)
{
    setDateRange(lunar::firstSupportedDay(), lunar::lastSupportedDay());
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setCalendarWidget(new LunarPopupCalendar(this));
    // Narrow boxes still show the whole date; the drop-down keeps the usual size.
    const QFont usual = font();
    QFont compact = usual;
    compact.setPointSizeF(usual.pointSizeF() * 0.85);
    setFont(compact);
    calendarWidget()->setFont(usual);
    connect(this, &QDateEdit::dateChanged, this, &LunarDateBox::describeDate);
    describeDate();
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
        setToolTip({});
        return;
    }
    setToolTip(QStringLiteral("农历%1年%2%3")
                   .arg(lunar::yearName(lunarDate->year), lunar::monthName(lunarDate->month, lunarDate->leap),
                        lunar::dayName(lunarDate->day)));
}

}  // namespace qm
