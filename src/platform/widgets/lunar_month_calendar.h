#pragma once

#include "platform/calendar/lunar_calendar.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QToolButton;

namespace qm {

// A month of the solar calendar with the lunar date of every day: the solar
// day number, below it the lunar day's name (the month's name on its first
// day) or the solar term falling on it; weekends, today and the chosen day
// stand out, and a line below the grid describes the chosen day. The user
// browses by month and year with the header's buttons (each reached with
// Tab), the mouse wheel or Page Up / Page Down, and chooses a day by
// clicking it or, with the focus on the grid, with the arrow keys.
class LunarMonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit LunarMonthCalendar(QWidget *parent = nullptr);

    // Chooses the day and shows its month; a day outside 1900–2100 is
    // moved to the nearest supported one.
    void setDate(const QDate &date);
    QDate date() const { return selected_; }
    // Today, which is marked; it does not change the chosen day.
    void setToday(const QDate &today);

    // Notes on the days from first to last (the shown grid), by day; a day
    // with a note is marked and shows the note as its tool tip.
    using DayNotes = std::function<QHash<QDate, QString>(const QDate &first, const QDate &last)>;
    void setDayNotes(DayNotes notes);

    // What one cell of the grid shows.
    struct Cell {
        QDate date;
        lunar::DayCaption caption;
        QString note;
    };
    // The 6 × 7 cells of the shown month, Sunday first.
    const std::array<Cell, 42> &cells() const { return cells_; }
    QString title() const;        // "2024年2月  甲辰年"
    QString description() const;  // the line below the grid
    // The rectangle of grid cell index (0..41) in the widget.
    QRect cellRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showMonth(int year, int month);
    void moveMonths(int count);
    void fillCells();

    QDate selected_;
    QDate today_;
    int year_ = 0;
    int month_ = 0;
    std::array<Cell, 42> cells_;
    DayNotes dayNotes_;
    QToolButton *previousYear_;
    QToolButton *previousMonth_;
    QToolButton *nextMonth_;
    QToolButton *nextYear_;
    QToolButton *todayButton_;
};

}  // namespace qm
