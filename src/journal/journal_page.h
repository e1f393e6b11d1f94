#pragma once

#include "shell/tab_page.h"

class QLabel;

namespace qm {

class Grid;
class GridDataSource;

// The "我的收支流水帐" tab: month and cumulative queries over the journal grid.
class JournalPage : public TabPage {
    Q_OBJECT
public:
    JournalPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    Grid *journalGrid() const { return grid_; }
    GridDataSource *journalSource() const { return source_; }
    QLabel *cumulativeBalance() const { return cumulativeBalance_; }

private:
    QLabel *cumulativeBalance_;
    GridDataSource *source_;
    Grid *grid_;
};

}  // namespace qm
