#pragma once

#include "journal/ledger.h"
#include "platform/widgets/skinned_window.h"

#include <array>

class QComboBox;
class QPushButton;

class QChartView;

namespace qm {

struct AppContext;
class GraphicButton;

// The journal's chart: the year's twelve months as income and expense bars
// (two colours) with the balance after each month as a line (a third), under
// a legend, or one month by day (the first, every fifth and the last day
// numbered), chosen in the box 图表范围框 ("全年", "一月" .. "十二月"). The
// journal is read once when the window opens. Prints through the print
// preview and saves the chart as a PNG picture. Modal; closes with its close
// button or Escape and destroys itself when closed.
class JournalChartWindow : public SkinnedWindow {
    Q_OBJECT
public:
    JournalChartWindow(AppContext &context, QWidget *parent = nullptr);

    QChartView *chartView() const { return chartView_; }

private:
    void buildControls();
    void showChosen();
    void printChart();
    void saveChart();

    AppContext &context_;
    std::array<QList<Booking>, monthsInYear> bookings_;
    YearSummary year_;
    QComboBox *rangeBox_;
    QChartView *chartView_;
    QPushButton *printButton_;
    QPushButton *saveButton_;
    GraphicButton *closeButton_;
};

}  // namespace qm
