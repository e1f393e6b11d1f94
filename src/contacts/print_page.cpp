#include "contacts/print_page.h"

#include "platform/widgets/grid.h"

namespace qm {

PrintPage::PrintPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent), source_(new GridDataSource(this)), grid_(new Grid(this))
{
    source_->setObjectName(QStringLiteral("数据源1"));
    source_->useGenericProvider(QStringLiteral("通用提供者1"));
    grid_->setObjectName(QStringLiteral("表格1"));
    grid_->setDataSource(source_);
    grid_->setGeometry(2, 2, 576, 404);
}

}  // namespace qm
