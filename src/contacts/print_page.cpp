/*
 * Sets up the print tab: one grid bound to a generic data source. It also ties side-menu group 2
 * to filling that source and to previewing the grid. The grid stays empty until the first command
 * runs.
 */
#include "contacts/print_page.h"

#include "contacts/contact_printing.h"
#include "platform/widgets/grid.h"
#include "shell/menu_dispatch.h"

namespace qm {

PrintPage::PrintPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent), source_(new GridDataSource(this)), grid_(new Grid(this))
{
    source_->setObjectName(QStringLiteral("数据源1"));
    source_->useGenericProvider(QStringLiteral("通用提供者1"));
    grid_->setObjectName(QStringLiteral("表格1"));
    grid_->setDataSource(source_);
    // 576 wide as designed; as high as the tab's page leaves room for.
    grid_->setGeometry(2, 2, 576, 404);
    grid_->setAccessibleName(QStringLiteral("联系人表格"));
}

void PrintPage::bindMenuCommands(MenuDispatch &commands)
{
    // Both lambdas capture this, so they act on this page's own source and grid.
    commands.bind(2, 0, [this] { fillContactGrid(context_, *source_); });
    commands.bind(2, 1, [this] { previewContactGrid(context_, *grid_); });
}

}  // namespace qm
