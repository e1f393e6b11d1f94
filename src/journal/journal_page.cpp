#include "journal/journal_page.h"

#include "platform/widgets/grid.h"

#include <QLabel>

namespace qm {

JournalPage::JournalPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      cumulativeBalance_(new QLabel(this)),
      source_(new GridDataSource(this)),
      grid_(new Grid(this))
{
    auto *balanceCaption = new QLabel(QStringLiteral("累积余额："), this);
    balanceCaption->setGeometry(380, 6, 64, 20);
    cumulativeBalance_->setObjectName(QStringLiteral("标签9"));
    cumulativeBalance_->setGeometry(444, 6, 130, 20);

    source_->setObjectName(QStringLiteral("数据源3"));
    source_->useGenericProvider(QStringLiteral("通用提供者3"));
    grid_->setObjectName(QStringLiteral("表格3"));
    grid_->setDataSource(source_);
    grid_->setGeometry(2, 30, 577, 377);
}

}  // namespace qm
