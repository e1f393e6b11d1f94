#include "contacts/add_page.h"

#include <QLabel>

namespace qm {

AddPage::AddPage(AppContext &context, ShellFrame &frame, QWidget *parent) : TabPage(context, frame, parent)
{
    auto *heading = new QLabel(QStringLiteral("加入联系人"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setGeometry(12, 8, 200, 26);
}

}  // namespace qm
