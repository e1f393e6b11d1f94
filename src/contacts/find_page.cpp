#include "contacts/find_page.h"

#include "platform/widgets/graphic_button.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/report_list.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QLabel>

namespace qm {

FindPage::FindPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      categoryBox_(new QComboBox(this)),
      exitButton_(new GraphicButton(GraphicButton::Glyph::None, this)),
      photo_(new PictureBox(this)),
      searchResults_(new ReportList(this)),
      cardSource_(new GridDataSource(this)),
      cardGrid_(new Grid(this))
{
    auto *categoryCaption = new QLabel(QStringLiteral("查询类别："), this);
    categoryCaption->setGeometry(8, 12, 64, 20);
    categoryBox_->setObjectName(QStringLiteral("组合框4"));
    categoryBox_->setEditable(true);
    categoryBox_->addItems({QStringLiteral("好友"), QStringLiteral("同学"), QStringLiteral("亲友"),
                            QStringLiteral("工作"), QStringLiteral("全部")});
    categoryBox_->setEditText(QString());
    categoryBox_->setGeometry(72, 10, 86, 22);

    exitButton_->setObjectName(QStringLiteral("图形按钮"));
    exitButton_->setText(QStringLiteral("退  出"));
    exitButton_->setGeometry(410, 4, 161, 50);
    connect(exitButton_, &GraphicButton::clicked, this, [this] { frame_.endEmptyingCategoryView(); });

    photo_->setObjectName(QStringLiteral("图片框2"));
    photo_->setGeometry(448, 70, 122, 139);
    photo_->setFrameShape(QFrame::StyledPanel);

    searchResults_->setObjectName(QStringLiteral("查寻超级列表框"));
    searchResults_->setGeometry(4, 262, 570, 140);

    cardSource_->setObjectName(QStringLiteral("数据源2"));
    cardSource_->useGenericProvider(QStringLiteral("通用提供者2"));
    cardGrid_->setObjectName(QStringLiteral("表格2"));
    cardGrid_->setDataSource(cardSource_);
    cardGrid_->hide();
}

}  // namespace qm
