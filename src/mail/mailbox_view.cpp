/*
 * Runs the mail tab's mailbox commands over the stored mail files and a POP3 server. The list is
 * filled from the message file, and a Pop3Retrieval worker adds rows as new messages are stored.
 * The retrieval's signals drive the receive box, the progress bar and the final notice; commands
 * that touch the store refuse while a retrieval runs. The shared RecordDatabase in the context is
 * reopened on the file a command needs before it moves to a record and reads fields.
 * context_.selectedMessage carries the chosen record from showChosen to the commands on the chosen
 * message.
 */
#include "mail/mailbox_view.h"

#include "mail/attachment_file_name.h"
#include "mail/attachment_window.h"
#include "mail/html_view.h"
#include "mail/mail_files.h"
#include "mail/mail_settings.h"
#include "mail/mail_store.h"
#include "mail/send_window.h"
#include "platform/record_editor.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qm {
namespace {

// The receive box's line once the server is reached.
const QString kConnectedNotice = QStringLiteral("正在连接接收邮件,请勿其它操作！");

// Column 0 of each row holds the record number and date in these roles. Column kUniqueIdColumn
// shows the unique identifier that deleteSelected collects.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kUniqueIdColumn = 7;
constexpr int kDateRole = Qt::UserRole + 2;

// The new item is unowned until a list adopts it. The hidden roles let rowOf rebuild the ordering
// key without parsing the cells.
QTreeWidgetItem *rowItem(const StoredMessageRow &row)
{
    auto *item = new QTreeWidgetItem(row.cells);
    item->setData(0, kRecordRole, row.record);
    item->setData(0, kDateRole, row.date);
    return item;
}

// Only the record and date come back; the cells stay empty, so addRow's ordering has just these
// two to work with.
StoredMessageRow rowOf(const QTreeWidgetItem *item)
{
    return {item->data(0, kRecordRole).toInt(), item->data(0, kDateRole).toDateTime(), {}};
}

MessageRequest mailError(const QString &text, MessageIcon icon)
{
    MessageRequest request;
    request.text = text;
    request.caption = QStringLiteral("发生错误");
    request.icon = icon;
    return request;
}

}  // namespace

// Items are gathered first and added in one call. The returned highest record, or 0 for an empty
// file, lets addRow skip rows already listed.
int listStoredMessages(ReportList &list, const QString &messagePath)
{
    list.removeAllRows();
    int highest = 0;
    QList<QTreeWidgetItem *> items;
    for (const StoredMessageRow &row : readStoredRows(messagePath)) {
        items.append(rowItem(row));
        highest = std::max(highest, row.record);
    }
    list.addTopLevelItems(items);
    return highest;
}

MailboxView::MailboxView(AppContext &context, ShellFrame &frame, const MailboxControls &controls, QObject *parent)
    : QObject(parent),
      context_(context),
      frame_(frame),
      controls_(controls),
      retrieval_(messageFilePath(context), attachmentFilePath(context))
{
    // The retrieval lives on this object's thread but emits from its worker threads, so Qt queues
    // these signals and the slots run on the GUI thread in emission order.
    connect(&retrieval_, &Pop3Retrieval::connectionMade, this, &MailboxView::showConnection);
    connect(&retrieval_, &Pop3Retrieval::rowReady, this, &MailboxView::addRow);
    connect(&retrieval_, &Pop3Retrieval::progress, this, &MailboxView::showProgress);
    connect(&retrieval_, &Pop3Retrieval::failed, this, &MailboxView::showFailure);
    connect(&retrieval_, &Pop3Retrieval::finished, this, &MailboxView::showFinished);
    connect(&retrieval_, &Pop3Retrieval::cancelled, this, &MailboxView::showCancelled);
    connect(controls_.list, &QTreeWidget::itemSelectionChanged, this, &MailboxView::enableMessageCommands);
    enableMessageCommands();
}

void MailboxView::showStored()
{
    controls_.text->clear();
    context_.selectedMessage = 0;
    // Rows the retrieval reports later with a record at or below this number are dropped by
    // addRow.
    listedUpTo_ = listStoredMessages(*controls_.list, messageFilePath(context_));
    // Emptying the list reports no change of the selection.
    enableMessageCommands();
}

void MailboxView::enableMessageCommands()
{
    const bool chosen = !controls_.list->selectedItems().isEmpty();
    for (QWidget *command : std::as_const(controls_.messageCommands))
        command->setEnabled(chosen);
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
    // The shared database is closed, and both mail files are reopened without a key, before the
    // worker starts writing them.
    context_.database.closeAll();
    context_.database.open(messageFilePath(context_), QString());
    context_.database.open(attachmentFilePath(context_), QString());
    controls_.bar->setValue(0);
    controls_.bar->show();
    // Resetting this makes the first progress report set the bar's maximum.
    barMessage_ = 0;
    const Pop3Account server = account();
    // The box exists before the worker starts, so showConnection can find its line.
    openReceiveBox(server.server);
    retrieval_.start(server);
}

void MailboxView::openReceiveBox(const QString &server)
{
    // Not modal: the main window goes on, and the commands that would
    // disturb the retrieval refuse meanwhile.
    auto *box = new QDialog(frame_.frameWindow());
    box->setObjectName(QStringLiteral("接收框"));
    box->setWindowTitle(QStringLiteral("接收邮件"));
    // Once the box closes it deletes itself, and the QPointer fields turn null. closeReceiveBox
    // and showConnection test for that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(box);
    auto *step = new QLabel(QStringLiteral("正在连接邮件服务器 %1，请稍候……").arg(server), box);
    step->setObjectName(QStringLiteral("接收步骤"));
    layout->addWidget(step);
    auto *cancel = new QPushButton(QStringLiteral("取消"), box);
    cancel->setObjectName(QStringLiteral("取消按钮"));
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, box, &QDialog::reject);
    // Both the cancel button and closing the window reject the dialog, so either one cancels the
    // retrieval.
    connect(box, &QDialog::rejected, this, &MailboxView::cancelReceiving);
    receiveBox_ = box;
    receiveStep_ = step;
    box->show();
}

void MailboxView::closeReceiveBox()
{
    if (!receiveBox_)
        return;
    // Closing a QDialog rejects it, so without this disconnect an ended retrieval would be
    // cancelled again.
    QObject::disconnect(receiveBox_, nullptr, this, nullptr);
    receiveBox_->close();
}

void MailboxView::cancelReceiving()
{
    // This only requests the stop; the worker later emits cancelled, or nothing if it was still
    // connecting.
    retrieval_.cancel();
    closeReceiveBox();
    controls_.bar->hide();
}

void MailboxView::showConnection(bool connected)
{
    if (connected) {
        // Only a successful connection stores the server and port.
        keepServer();
        if (receiveStep_)
            receiveStep_->setText(kConnectedNotice);
        return;
    }
    closeReceiveBox();
    // While this failure box is open, tellEnd keeps the end notice in end_ instead of opening a
    // second box. After a failed connection the worker still asks the server for status, that
    // fails, and the failed signal's notice is shown here once the user closes the first box.
    showingConnection_ = true;
    context_.services.messages->show(frame_.frameWindow(), MessageRequest::notice(QStringLiteral("与服务器连接失败")));
    showingConnection_ = false;
    if (end_) {
        // end_ is emptied before the notice is shown.
        const MessageRequest request = *std::exchange(end_, std::nullopt);
        context_.services.messages->show(frame_.frameWindow(), request);
    }
}

void MailboxView::tellEnd(const MessageRequest &request)
{
    closeReceiveBox();
    controls_.bar->hide();
    if (showingConnection_)
        end_ = request;
    else
        context_.services.messages->show(frame_.frameWindow(), request);
}

void MailboxView::addRow(const StoredMessageRow &row)
{
    // A list filled from the store meanwhile already shows it.
    if (row.record <= listedUpTo_)
        return;
    listedUpTo_ = row.record;
    ReportList &list = *controls_.list;
    int first = 0;
    int last = list.rowCount();
    // A binary search for the first row that does not list above the new one. With 4 rows where
    // rows 0 and 1 list above it: middle 2 gives last=2, middle 1 gives first=2, so the row goes
    // in at index 2.
    while (first < last) {
        const int middle = (first + last) / 2;
        if (listsAbove(rowOf(list.topLevelItem(middle)), row))
            first = middle + 1;
        else
            last = middle;
    }
    list.insertTopLevelItem(first, rowItem(row));
}

int MailboxView::recordOfRow(int row) const
{
    const QTreeWidgetItem *item = controls_.list->topLevelItem(row);
    // An index outside the list gives 0, the same value as no message chosen.
    return item ? item->data(0, kRecordRole).toInt() : 0;
}

void MailboxView::showProgress(int message, qint64 size, qint64 received)
{
    if (message != barMessage_) {
        // QProgressBar takes int, so a listed size past INT_MAX is clamped; a 5 GB message gets a
        // maximum of 2147483647. The received count is clamped to that maximum as well.
        controls_.bar->setMaximum(int(std::min<qint64>(size, INT_MAX)));
        controls_.bar->setValue(0);
        barMessage_ = message;
    }
    controls_.bar->setValue(int(std::min<qint64>(received, controls_.bar->maximum())));
}

void MailboxView::showFailure(const QString &text)
{
    // The signal is emitted just before the worker's run returns. Waiting here clears running_ at
    // once, so commands are accepted without waiting for the thread's finished signal.
    retrieval_.waitForEnd();
    MessageRequest request = MessageRequest::notice(text);
    request.caption = QStringLiteral("读取邮件错误");
    tellEnd(request);
}

void MailboxView::showFinished(int stored)
{
    retrieval_.waitForEnd();
    tellEnd(MessageRequest::notice(QStringLiteral("接收完毕，新邮件%1封").arg(stored)));
}

void MailboxView::showCancelled(int stored)
{
    retrieval_.waitForEnd();
    tellEnd(MessageRequest::notice(QStringLiteral("接收已取消，已保存新邮件%1封").arg(stored)));
}

void MailboxView::showChosen(int row)
{
    // A negative row, meaning no current row, or an empty list changes nothing.
    if (controls_.list->rowCount() == 0 || row < 0)
        return;
    context_.selectedMessage = recordOfRow(row);
    RecordDatabase &database = context_.database;
    // The message file must be current before goTo, because another command may have left the
    // database on a different file.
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
    // Only showChosen sets a record; showStored resets it to 0.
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

OriginalMessage MailboxView::chosenOriginal()
{
    RecordDatabase &database = context_.database;
    openMailFile(context_, messageFilePath(context_));
    database.goTo(context_.selectedMessage);
    return {database.field(SenderField).toString(),    database.field(SenderAddressField).toString(),
            database.field(ReplyToField).toString(),   database.field(SubjectField).toString(),
            database.field(PlainBodyField).toString(), database.field(ExtraField).toString(),
            database.field(DateField).toDateTime()};
}

QStringList MailboxView::writeChosenAttachments()
{
    RecordDatabase &database = context_.database;
    openMailFile(context_, messageFilePath(context_));
    database.goTo(context_.selectedMessage);
    // The identifier is read before switching to the attachment file, since the switch moves the
    // current record. Attachments are matched to it by OwnerIdField.
    const QString id = database.field(UniqueIdField).toString();
    QDir folder(context_.folders.scratch + QStringLiteral("/转发附件"));
    // Attachments from an earlier forward are removed first.
    folder.removeRecursively();
    QStringList paths;
    openMailFile(context_, attachmentFilePath(context_));
    // The recordCount test keeps an empty attachment file from reading a first record that does
    // not exist.
    for (database.goFirst(); !database.afterLast() && database.recordCount() > 0; database.skip(1)) {
        if (database.field(OwnerIdField).toString() != id)
            continue;
        // One folder per file, so that equal names stay apart.
        const QString place = folder.filePath(QString::number(paths.size() + 1));
        QDir().mkpath(place);
        QFile file(place + u'/' + safeAttachmentFileName(database.field(FileNameField).toString()));
        if (file.open(QIODevice::WriteOnly) && file.write(database.field(DataField).toByteArray()) >= 0)
            paths.append(file.fileName());
    }
    return paths;
}

void MailboxView::reply()
{
    if (refuseWithoutMessage())
        return;
    const MailDraft draft = replyDraft(chosenOriginal());
    openSendWindow(context_, frame_, &draft);
}

void MailboxView::forward()
{
    if (refuseWithoutMessage())
        return;
    MailDraft draft = forwardDraft(chosenOriginal());
    draft.attachments = writeChosenAttachments();
    openSendWindow(context_, frame_, &draft);
}

void MailboxView::deleteSelected()
{
    if (refuseWhileReceiving())
        return;
    // The set removes duplicate identifiers, so the question counts distinct messages.
    QSet<QString> chosen;
    for (const QTreeWidgetItem *item : controls_.list->selectedItems())
        chosen.insert(item->text(kUniqueIdColumn));
    if (chosen.isEmpty()) {
        context_.services.messages->show(frame_.frameWindow(), mailError(QStringLiteral("没有选择邮件"), MessageIcon::Warning));
        return;
    }
    MessageService &messages = *context_.services.messages;
    QWidget *window = frame_.frameWindow();
    if (messages.show(window, MessageRequest::question(QStringLiteral("确定要删除选中的%1封邮件吗？").arg(chosen.size())))
        != MessageAnswer::Yes)
        return;
    const bool onServer =
        messages.show(window, MessageRequest::question(QStringLiteral("是否同时从邮件服务器上删除？\n"
                                                                      "选“是”从服务器和本机删除，选“否”只从本机删除。")))
        == MessageAnswer::Yes;
    if (onServer) {
        // The server goes first; when it fails, nothing is removed here.
        const QString failure = deleteOnServer(chosen);
        if (!failure.isEmpty()) {
            messages.show(window, mailError(failure, MessageIcon::Stop));
            return;
        }
    }
    // Kept on the server, they must not come back with the next retrieval.
    const bool removed = (onServer || rememberDeletedHereOnly(messageFilePath(context_), chosen))
        && removeStoredMessages(messageFilePath(context_), attachmentFilePath(context_), chosen);
    // The list is refilled and the chosen message forgotten whatever the outcome.
    showStored();
    MessageRequest done;
    done.text = removed ? QStringLiteral("删除成功") : QStringLiteral("本机邮件未能删除：邮件文件无法写入");
    done.caption = QStringLiteral("删除邮件");
    done.icon = removed ? MessageIcon::Information : MessageIcon::Stop;
    messages.show(window, done);
}

QString MailboxView::deleteOnServer(const QSet<QString> &uniqueIds)
{
    const Pop3Account server = account();
    Pop3Client client;
    // A second, blocking client on the GUI thread. TLS is used only for the implicit TLS port.
    if (!client.connect(server.server, server.port, server.user, server.password, Pop3Retrieval::kTimeoutMs,
                        server.port == kImplicitTlsPort))
        return client.lastError();
    int count = 0;
    qint64 total = 0;
    if (!client.status(&count, &total))
        return client.lastError();
    // Each message is found by its unique identifier; one the server no
    // longer has is only deleted here.
    for (int number = 1; number <= count; ++number) {
        const QString id = client.uniqueId(number);
        // An empty identifier with no error is passed over and cannot match the chosen set.
        if (id.isEmpty() && !client.lastError().isEmpty())
            return client.lastError();
        if (uniqueIds.contains(id) && !client.deleteMessage(number))
            return client.lastError();
    }
    client.disconnect();
    // Any error left after disconnecting is returned too, so an empty string means every step
    // succeeded.
    return client.lastError();
}

void MailboxView::exportMessages()
{
    RecordDatabase &database = context_.database;
    openMailFile(context_, attachmentFilePath(context_));
    // The message file is opened last, after the attachment file.
    openMailFile(context_, messageFilePath(context_));
    runRecordEditor(database, QStringLiteral("编辑窗口"), frame_.frameWindow(), context_.services);
}

void MailboxView::keepServer()
{
    // The stored settings are loaded first, so only the server and port change.
    MailSettings settings = loadMailSettings(context_);
    settings.pop3Server = controls_.server->currentText();
    settings.pop3Port = controls_.port->currentText();
    saveMailSettings(context_, settings);  // unsaved, the boxes keep their text for this run
}

void MailboxView::saveAccount()
{
    keepServer();
    RecordDatabase &database = context_.database;
    const QString account = receiveAccountPath(context_);
    // The account file is opened with the login key and its record overwritten. closeAll then
    // keeps the database off the account file.
    database.open(account, context_.loginKey);
    database.makeCurrent(account);
    database.modifyRecord({controls_.user->text(), controls_.password->text()});
    database.closeAll();
}

}  // namespace qm
