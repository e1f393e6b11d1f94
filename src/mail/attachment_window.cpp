/*
 * Builds the attachment window of one message and saves a chosen attachment. The constructor reads
 * the message's unique id from the message file, then lists each attachment record whose owner id
 * matches, keeping each row's record key in keys_ at the same index. Saving finds that record
 * again by its key through goToAttachment, before and after the save dialog, and writes its data
 * field to the chosen path. Both files share the context's one database connection, so each step
 * reopens the file it reads and makes it current.
 */
#include "mail/attachment_window.h"

#include "mail/attachment_file_name.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "platform/files/durable_file.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"

#include <QPushButton>

namespace qm {

AttachmentWindow::AttachmentWindow(AppContext &context, int record, QWidget *parent)
    : QWidget(parent, Qt::Window), context_(context), list_(new ReportList(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("附件信息"));
    resize(462, 280);
    centreOver(this, parent);
    closeOnEscape(this);
    list_->setObjectName(QStringLiteral("超级列表框"));
    list_->setColumns({{QStringLiteral("文件名"), 80}, {QStringLiteral("类型"), 50}, {QStringLiteral("附件大小"), 100},
                       {QStringLiteral("编码方式"), 60}, {QStringLiteral("嵌入式"), 80}});
    list_->setGeometry(4, 4, 454, 230);
    list_->setAccessibleName(QStringLiteral("附件列表"));
    auto *save = new QPushButton(QStringLiteral("保存附件"), this);
    save->setObjectName(QStringLiteral("保存附件按钮"));
    save->setGeometry(100, 242, 110, 28);
    auto *back = new QPushButton(QStringLiteral("返回收件箱"), this);
    back->setObjectName(QStringLiteral("返回按钮"));
    back->setGeometry(250, 242, 110, 28);
    connect(save, &QPushButton::clicked, this, &AttachmentWindow::saveChosen);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    makeKeyboardAccessible(this);

    RecordDatabase &database = context.database;
    // The unique id must be read while the message file is current, because field() reads the
    // current record of the current file.
    openMailFile(context, messageFilePath(context));
    database.goTo(record);
    const QString id = database.field(UniqueIdField).toString();
    openMailFile(context, attachmentFilePath(context));
    const int count = database.recordCount();
    // Record numbers run from 1 to recordCount().
    for (int number = 1; number <= count; ++number) {
        database.goTo(number);
        if (database.field(OwnerIdField).toString() != id)
            continue;
        list_->addRow(attachmentRowCells(database));
        keys_.append(database.recordKey());
    }
}

bool AttachmentWindow::goToAttachment(int row)
{
    RecordDatabase &database = context_.database;
    openMailFile(context_, attachmentFilePath(context_));
    database.goFirst();
    // A linear search from the first record; false when no record still has the row's key.
    return database.find([&] { return database.recordKey() == keys_[row]; });
}

void AttachmentWindow::saveChosen()
{
    const int row = list_->selectedRow();
    MessageRequest request;
    request.caption = QStringLiteral("发生错误");
    request.icon = MessageIcon::Stop;
    const auto refuse = [&](const QString &text) {
        request.text = text;
        context_.services.messages->show(this, request);
    };
    const QString gone = QStringLiteral("这个附件已随邮件删除");
    if (row < 0)
        return refuse(QStringLiteral("没有选择附件"));
    if (!goToAttachment(row))
        return refuse(gone);
    // Cells 0 and 1 hold the shown file name and content type.
    const QString path = context_.services.files->saveFile(this, QStringLiteral("保存附件"),
                                                           offeredFileName(list_->cellText(row, 0), list_->cellText(row, 1)),
                                                           QString());
    // An empty path, as when the dialog is cancelled, ends without a message.
    if (path.isEmpty())
        return;
    // While the dialog was open the shared database may have changed its current file or record,
    // so the attachment is found again.
    if (!goToAttachment(row))
        return refuse(gone);
    const bool written = writeWholeFile(path, context_.database.field(DataField).toByteArray());
    request.icon = MessageIcon::Information;
    request.text = written ? QStringLiteral("保存成功") : QStringLiteral("保存失败");
    if (written)
        request.caption = QStringLiteral("保存附件");
    context_.services.messages->show(this, request);
}

}  // namespace qm
