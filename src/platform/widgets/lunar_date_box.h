#pragma once

#include <QDateEdit>

class QCalendarWidget;

namespace qm {

// A date box for the days the lunar calendar covers (1900–2100). It shows
// the solar date as "2026年12月14日" over its whole width; its tooltip and its
// calendar show the lunar date. The calendar opens with a click on the box,
// F4 or Alt+Down, and closes with a choice or Escape; the keyboard edits the
// year, month and day in place as in any date box.
class LunarDateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit LunarDateBox(QWidget *parent = nullptr);

    // The lunar month (1..12) and day (1..30) of the date.
    int lunarMonth() const;
    int lunarDay() const;

    // The calendar, a pop-up window of its own; shown by openCalendar().
    QCalendarWidget *lunarCalendar() const { return calendar_; }
    void openCalendar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void describeDate();

    QCalendarWidget *calendar_;
};

}  // namespace qm
