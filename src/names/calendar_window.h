#pragma once

#include "platform/widgets/lunar_month_calendar.h"

#include <QWidget>

class QTabWidget;

namespace qm {

struct AppContext;

// "日历": the solar and lunar calendar of a month, opening on today's month
// with the focus on its day grid. Modal; destroys itself when closed.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    CalendarWindow(AppContext &context, QWidget *parent);

    // Marks days of the month with notes (their tool tips), such as birthdays.
    void markDays(LunarMonthCalendar::DayNotes notes);

private:
    QTabWidget *tabs_;
    LunarMonthCalendar *calendar_;
};

}  // namespace qm
