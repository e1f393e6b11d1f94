/*
 * Lists diary search results in a modal window that deletes itself when closed. The constructor
 * copies the hits and adds one row per hit in the given order, so a row index from resultList_ is
 * also an index into hits_. choose turns that index into the entry's record number, closes the
 * window and then emits entryChosen.
 */
#include "diary/diary_search_window.h"

#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/transparent_label.h"
#include "platform/widgets/window_placement.h"

namespace qm {

DiarySearchWindow::DiarySearchWindow(const QString &query, const QList<DiaryHit> &hits, QWidget *parent)
    : SkinnedWindow(parent),
      hits_(hits),
      resultList_(new ReportList(this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this))
{
    setObjectName(QStringLiteral("日记搜索窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(600, 360);
    centreOver(this, parent);

    placeCaption(QStringLiteral("含“%1”的日记共 %2 篇，选择一篇即在日记本中打开").arg(query).arg(hits.size()),
                 {14, 8, 540, 20}, this);
    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(574, 8, 18, 18);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);
    closeOnEscape(this);

    resultList_->setObjectName(QStringLiteral("日记搜索结果"));
    resultList_->setColumns({{QStringLiteral("日期"), 110}, {QStringLiteral("标题"), 130}, {QStringLiteral("摘录"), 330}});
    resultList_->setGeometry(14, 34, 572, 312);
    resultList_->setAccessibleName(QStringLiteral("搜索结果"));
    for (const DiaryHit &hit : hits)
        resultList_->addRow({hit.entry.day, hit.entry.title, hit.snippet});
    connect(resultList_, &ReportList::rowActivated, this, &DiarySearchWindow::choose);
    makeKeyboardAccessible(this);
}

void DiarySearchWindow::choose(int row)
{
    // Rows outside hits_, such as -1 for no row, are ignored.
    if (row < 0 || row >= hits_.size())
        return;
    // The number is read before close(), which with WA_DeleteOnClose starts the window's
    // destruction.
    const int entry = hits_.at(row).entry.number;
    close();
    Q_EMIT entryChosen(entry);
}

}  // namespace qm
