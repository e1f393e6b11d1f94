#pragma once

#include "shell/tab_page.h"

namespace qm {

class Grid;
class GridDataSource;

// The "全部/打印" tab: every contact in a grid, for preview and printing.
// Side menu group 2: "读入数据" fills the grid, "预览打印" previews it.
class PrintPage : public TabPage {
    Q_OBJECT
public:
    PrintPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    void bindMenuCommands(MenuDispatch &commands) override;

    Grid *contactGrid() const { return grid_; }
    GridDataSource *contactSource() const { return source_; }

private:
    GridDataSource *source_;
    Grid *grid_;
};

}  // namespace qm
