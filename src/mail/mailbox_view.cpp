#include "mail/mailbox_view.h"

#include "mail/attachment_window.h"
#include "mail/html_view.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "platform/record_editor.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace qm {
namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

MessageRequest mailError(const QString &text, MessageIcon icon)
{
    MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("发生错误");
    request.icon = icon;
    return request;
}

}  // namespace

MailboxView::MailboxView(AppContext &context, ShellFrame &frame, const MailboxControls &controls, QObject *parent)
    : QObject(parent),
      context_(context),
      frame_(frame),
      controls_(controls),
      retrieval_(messageFilePath(context), attachmentFilePath(context))
{
    connect(&retrieval_, &Pop3Retrieval::rowReady, this, &MailboxView::addRow);
    connect(&retrieval_, &Pop3Retrieval::progress, this, &MailboxView::showProgress);
    connect(&retrieval_, &Pop3Retrieval::failed, this, &MailboxView::showFailure);
    connect(&retrieval_, &Pop3Retrieval::finished, this, &MailboxView::showFinished);
}

Pop3Account MailboxView::account() const
{
    return {controls_.server->currentText(), textToInteger(controls_.port->currentText()), controls_.user->text(),
            controls_.password->text()};
}

bool MailboxView::refuseWhileReceiving()
{
    if (!retrieval_.isRunning())
        return false;
    context_.services.messages->show(frame_.frameWindow(),
                                     mailError(QStringLiteral("正在接收邮件，请等接收完毕再操作。"), MessageIcon::Warning));
    return true;
}

void MailboxView::receive()
{
    if (refuseWhileReceiving())
        return;
    context_.database.closeAll();
    context_.database.open(messageFilePath(context_), QString());
    context_.database.open(attachmentFilePath(context_), QString());
    const bool connected = retrieval_.connect(account());
    context_.services.messages->show(frame_.frameWindow(),
                                     MessageRequest::notice(connected ? QStringLiteral("正在连接接收邮件,请勿其它操作！")
                                                                      : QStringLiteral("与服务器连接失败")));
    controls_.bar->setValue(0);
    controls_.bar->show();
    controls_.list->removeAllRows();
    controls_.text->clear();
    context_.selectedMessage = 0;
    barMessage_ = 0;
    retrieval_.start();
}

void MailboxView::addRow(int record, const QStringList &cells)
{
    const int row = controls_.list->addRow(cells);
    controls_.list->topLevelItem(row)->setData(0, kRecordRole, record);
}

int MailboxView::recordOfRow(int row) const
{
    const QTreeWidgetItem *item = controls_.list->topLevelItem(row);
    return item ? item->data(0, kRecordRole).toInt() : 0;
}

void MailboxView::showProgress(int message, qint64 size, qint64 received)
{
    if (message != barMessage_) {
        controls_.bar->setMaximum(int(std::min<qint64>(size, INT_MAX)));
        controls_.bar->setValue(0);
        barMessage_ = message;
    }
    controls_.bar->setValue(int(std::min<qint64>(received, controls_.bar->maximum())));
}

void MailboxView::showFailure(const QString &text)
{
    retrieval_.waitForEnd();
    controls_.bar->hide();
    MessageRequest request = MessageRequest::notice(text);
    request.caption = QStringLiteral("读取邮件错误");
    context_.services.messages->show(frame_.frameWindow(), request);
}

void MailboxView::showFinished()
{
    retrieval_.waitForEnd();
    controls_.bar->hide();
    context_.services.messages->show(frame_.frameWindow(), MessageRequest::notice(QStringLiteral("接收完毕")));
}

void MailboxView::showChosen(int row)
{
    if (controls_.list->rowCount() == 0 || row < 0)
        return;
    context_.selectedMessage = recordOfRow(row);
    RecordDatabase &database = context_.database;
    openMailFile(context_, messageFilePath(context_));
    database.goTo(context_.selectedMessage);
    controls_.text->setPlainText(QStringLiteral("主题：") + database.field(SubjectField).toString()
                                 + QStringLiteral("\n\n") + database.field(PlainBodyField).toString()
                                 + QStringLiteral("\n\n发件人：") + database.field(ReplyToField).toString());
}

bool MailboxView::refuseWithoutMessage()
{
    if (refuseWhileReceiving())
        return true;
    if (context_.selectedMessage >= 1)
        return false;
    context_.services.messages->show(frame_.frameWindow(), mailError(QStringLiteral("没有选择邮件"), MessageIcon::Warning));
    return true;
}

void MailboxView::openHtmlView()
{
    if (!refuseWithoutMessage())
        (new HtmlViewWindow(context_, context_.selectedMessage, frame_.frameWindow()))->show();
}

void MailboxView::openAttachments()
{
    if (!refuseWithoutMessage())
        (new AttachmentWindow(context_, context_.selectedMessage, frame_.frameWindow()))->show();
}

void MailboxView::deleteSelected()
{
    if (refuseWhileReceiving())
        return;
    const Pop3Account server = account();
    Pop3Client client;
    client.connect(server.server, server.port, server.user, server.password, Pop3Retrieval::kTimeoutMs,
                   server.port == kImplicitTlsPort);
    // Each selected row is deleted by its unique identifier: the server's
    // number of it is looked up, so a mailbox changed meanwhile never loses
    // another message.
    QList<QTreeWidgetItem *> deleted;
    const int rows = controls_.list->rowCount();
    for (int row = 0; row < rows; ++row) {
        QTreeWidgetItem *item = controls_.list->topLevelItem(row);
        if (!item->isSelected())
            continue;
        const int number = row + 1;
        QString error;
        const QString uniqueId = client.uniqueId(number);
        if (uniqueId.isEmpty())
            error = client.lastError().isEmpty() ? QStringLiteral("服务器上没有这封邮件") : client.lastError();
        else if (uniqueId != item->text(7))
            error = QStringLiteral("服务器上的邮件已有变动，请重新接收邮件后再删除");
        else if (!client.deleteMessage(number))
            error = client.lastError();
        if (error.isEmpty()) {
            MessageRequest request;
            request.text = QStringLiteral("删除成功");
            request.caption = QStringLiteral("删除邮件");
            request.icon = MessageIcon::Information;
            context_.services.messages->show(frame_.frameWindow(), request);
            deleted.append(item);
        } else {
            context_.services.messages->show(frame_.frameWindow(), mailError(error, MessageIcon::Stop));
        }
    }
    client.disconnect();
    qDeleteAll(deleted);
}

void MailboxView::exportMessages()
{
    RecordDatabase &database = context_.database;
    openMailFile(context_, attachmentFilePath(context_));
    openMailFile(context_, messageFilePath(context_));
    runRecordEditor(database, QStringLiteral("编辑窗口"), frame_.frameWindow(), context_.services);
}

void MailboxView::saveAccount()
{
    RecordDatabase &database = context_.database;
    const QString account = receiveAccountPath(context_);
    database.open(account, context_.loginKey);
    database.makeCurrent(account);
    database.modifyRecord({controls_.user->text(), controls_.password->text()});
    database.closeAll();
}

}  // namespace qm
