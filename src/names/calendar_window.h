#pragma once

#include <QWidget>

class QTabWidget;

namespace qm {

struct AppContext;
class LunarMonthCalendar;

// "日历": the solar and lunar calendar of a month, opening on today's month.
// Modal; destroys itself when closed.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    CalendarWindow(AppContext &context, QWidget *parent);

private:
    QTabWidget *tabs_;
    LunarMonthCalendar *calendar_;
};

}  // namespace qm
