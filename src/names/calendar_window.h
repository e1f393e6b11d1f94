#pragma once

#include "platform/widgets/lunar_month_calendar.h"

#include <QWidget>
#include <functional>

class QPushButton;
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
    // Shows the button "导出生日日历" beside the tab, which runs exportBirthdays
    // with this window as the parent of its dialogs.
    void offerBirthdayExport(std::function<void(QWidget *window)> exportBirthdays);

private:
    QTabWidget *tabs_;
    LunarMonthCalendar *calendar_;
    QPushButton *exportButton_;
};

}  // namespace qm
