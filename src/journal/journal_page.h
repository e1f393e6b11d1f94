#pragma once

#include "shell/tab_page.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qm {

class Grid;
class GridDataSource;

// The "我的收支流水帐" tab: the month and cumulative queries over the journal
// grid, its display scale, the year-end carry-over and the clearing of the
// carried balances. Binds the side menu's journal group: "记帐" (each
// booking stored there shows its month in the grid at once), "打印",
// "改帐" (the correction window over the chosen month; the month view and a
// shown cumulative balance follow each change), "图表", and "导出本月" and
// "导出全年" (CSV files, the ".csv" added when the name has no extension;
// the year's month totals go into a second file beside the bookings').
class JournalPage : public TabPage {
    Q_OBJECT
public:
    JournalPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    void bindMenuCommands(MenuDispatch &commands) override;

    Grid *journalGrid() const { return grid_; }
    GridDataSource *journalSource() const { return source_; }
    QLabel *cumulativeBalance() const { return cumulativeBalance_; }

private:
    void buildControls();
    void buildLabels();
    void queryMonth();
    void queryCumulative();
    void chooseScale();
    void carryOver();
    void clearCarryOver();
    // Asks the question; true when answered Yes.
    bool confirmed(const QString &question);
    void openEntryWindow();
    // Chooses month (1..12) in the month box and shows it.
    void showStoredMonth(int month);
    void previewGrid();
    // The month chosen in the month box; 0, after saying so, when none.
    int chosenMonth();
    void openCorrectionWindow();
    void refreshFigures();
    void openChartWindow();
    void exportMonth();
    void exportYear();
    // Asks where to save and writes csv there; with totalsCsv, writes it
    // too, into the file named by totalsFileName().
    void saveCsv(const QString &caption, const QString &presetName, const QByteArray &csv,
                 const QByteArray &totalsCsv = {});

    QComboBox *monthBox_;
    QPushButton *monthButton_;
    QPushButton *cumulativeButton_;
    QPushButton *carryOverButton_;
    QPushButton *clearButton_;
    QComboBox *scaleBox_;
    QLabel *monthIncome_;
    QLabel *monthExpense_;
    QLabel *monthBalance_;
    QLabel *cumulativeBalance_;
    GridDataSource *source_;
    Grid *grid_;
};

}  // namespace qm
