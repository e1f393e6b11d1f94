#include "diary/diary_page.h"

#include "platform/widgets/report_list.h"

#include <QPlainTextEdit>

namespace qm {

DiaryPage::DiaryPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent), diaryList_(new ReportList(this)), diaryText_(new QPlainTextEdit(this))
{
    diaryList_->setObjectName(QStringLiteral("日记超级列表框"));
    diaryList_->setColumns({{QStringLiteral("标题"), 420}, {QStringLiteral("时间"), 250}, {QStringLiteral("序号"), 50}});
    diaryList_->setGeometry(2, 34, 576, 140);

    diaryText_->setObjectName(QStringLiteral("日记显示编辑框"));
    diaryText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    diaryText_->setGeometry(2, 178, 573, 228);
}

}  // namespace qm
