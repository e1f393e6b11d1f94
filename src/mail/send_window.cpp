/*
 * Builds the send dialog, fills it from the contact and account record files and the saved mail
 * settings, and sends on a worker thread through the SMTP client shared in context_. The worker
 * talks back only through queued calls onto the window's thread, and the disabled send button is
 * the mark of a send in progress. Attachments are held by that client, with
 * context_.attachmentCount kept beside them. composed() snapshots the mail; lastSent_ keeps the
 * snapshot taken when the window opened, took a draft or finished a successful send, and closing
 * compares against it.
 */
#include "mail/send_window.h"

#include "mail/mail_settings.h"
#include "platform/text/text_to_number.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"
#include "platform/widgets/keyboard_access.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>

namespace qm {

namespace {

// Public providers' SMTP servers; the last entry is left for the user to
// complete.
const QStringList &presetServers()
{
    static const QStringList servers = {
        QStringLiteral("smtp.163.com"),   QStringLiteral("smtp.126.com"),  QStringLiteral("smtp.yeah.net"),
        QStringLiteral("smtp.qq.com"),    QStringLiteral("smtp.sina.com"), QStringLiteral("smtp.sohu.com"),
        QStringLiteral("smtp.139.com"),   QStringLiteral("smtp.aliyun.com"), QStringLiteral("smtp.gmail.com"),
        QStringLiteral("smtp."),
    };
    return servers;
}

// The connection and every wait for the server, in milliseconds.
constexpr int serverTimeoutMs = 20000;
// The field of the current contact record that fillFromFiles reads as the recipient's address.
constexpr int contactEmailField = 9;

// A size for the progress line: kilobytes below one megabyte, else
// megabytes with one decimal.
QString byteCountText(qint64 bytes)
{
    // Kilobytes round up, so 1 byte shows as "1 KB"; 1536000 bytes is about 1.46 MB and shows as
    // "1.5 MB".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

QLabel *caption(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

template <typename T>
T *named(T *control, const char *name, const QRect &geometry)
{
    // The control is returned unchanged, so creating, naming and placing it fit in one expression.
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(geometry);
    return control;
}

}  // namespace

SendWindow::SendWindow(AppContext &context, ShellFrame &frame)
    : QDialog(frame.frameWindow()), context_(context), frame_(frame)
{
    setObjectName(QStringLiteral("发送邮件窗口"));
    setWindowTitle(QStringLiteral("发送邮件"));
    // The window deletes itself when closed, so the destructor runs at that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(603, 441);
    buildServerGroup();
    buildMessageGroup();
    // Runs after both groups are built, because it writes into their controls.
    fillFromFiles();
    makeKeyboardAccessible(this);
    // Comes last so that the values just filled in count as unchanged; otherwise closing an
    // untouched window would ask about discarding.
    markUnchanged();
}

SendWindow::~SendWindow()
{
    // The worker's lambda captures this, so the client is cancelled and the thread waited for
    // before the window's members go away.
    if (worker_) {
        context_.smtp.cancel();
        worker_->wait();
        context_.smtp.disconnect();
    }
}

void SendWindow::buildServerGroup()
{
    auto *group = new QGroupBox(QStringLiteral("发送服务器设置"), this);
    group->setGeometry(8, 4, 587, 80);
    caption(QStringLiteral("SMTP邮件服务器地址："), {10, 22, 134, 22}, group);
    serverBox_ = named(new QComboBox(group), "组合框15", {144, 22, 200, 22});
    serverBox_->setEditable(true);
    // Text the user types is not added to the list.
    serverBox_->setInsertPolicy(QComboBox::NoInsert);
    serverBox_->addItems(presetServers());
    // The box starts empty, and fillFromFiles puts the saved server in it when one exists.
    serverBox_->setCurrentIndex(-1);
    caption(QStringLiteral("端口"), {356, 22, 30, 22}, group);
    portBox_ = named(new QComboBox(group), "组合框5", {388, 22, 70, 22});
    portBox_->setEditable(true);
    portBox_->setInsertPolicy(QComboBox::NoInsert);
    portBox_->addItems({QStringLiteral("25"), QStringLiteral("465"), QStringLiteral("587")});
    portBox_->setCurrentText(QStringLiteral("25"));

    caption(QStringLiteral("用户名"), {10, 50, 44, 22}, group);
    userEdit_ = named(new QLineEdit(group), "用户名输入框", {56, 50, 140, 22});
    caption(QStringLiteral("密码:"), {208, 50, 36, 22}, group);
    passwordEdit_ = named(new QLineEdit(group), "密码输入框", {246, 50, 140, 22});
    passwordEdit_->setEchoMode(QLineEdit::Password);
    saveButton_ = named(new QPushButton(QStringLiteral("用户名和密码保存"), group), "按钮1", {400, 49, 130, 24});

    // Enter in a one-line box moves on: no button of this window is pressed
    // by it (the save button would overwrite the saved account).
    for (QLineEdit *box : {serverBox_->lineEdit(), portBox_->lineEdit(), userEdit_, passwordEdit_})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // activated fires only when an entry is picked from the list, not while the user types.
    connect(serverBox_, &QComboBox::activated, this, [this] { takeServer(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveAccount(); });
}

void SendWindow::buildMessageGroup()
{
    auto *group = new QGroupBox(QStringLiteral("发送邮件操作"), this);
    group->setGeometry(8, 88, 587, 347);
    const auto addressRow = [group](const QString &text, const char *name, int y) {
        caption(text, {10, y, 104, 22}, group);
        return named(new QLineEdit(group), name, {116, y, 460, 22});
    };
    toEdit_ = addressRow(QStringLiteral("收信人邮件地址："), "收信人邮件地址编辑框", 20);
    ccEdit_ = addressRow(QStringLiteral("抄送邮件地址："), "抄送邮件地址编辑框", 46);
    bccEdit_ = addressRow(QStringLiteral("暗送邮件地址："), "暗送邮件地址编辑框", 72);
    fromEdit_ = addressRow(QStringLiteral("发信人邮件地址："), "发信人邮件地址编辑框", 98);
    subjectEdit_ = addressRow(QStringLiteral("邮 件 标 题："), "邮件标题编辑框", 124);
    caption(QStringLiteral("邮件内容："), {10, 150, 104, 22}, group);
    bodyEdit_ = named(new QPlainTextEdit(group), "邮件内容编辑框", {116, 150, 460, 74});
    attachmentNames_ = named(new QLabel(group), "附件列表", {116, 226, 460, 24});
    attachmentNames_->setTextFormat(Qt::PlainText);

    addButton_ = named(new QPushButton(QStringLiteral("添加附件"), group), "添加附件按钮", {116, 254, 80, 26});
    clearButton_ = named(new QPushButton(QStringLiteral("清除附件"), group), "清除附件按钮", {204, 254, 80, 26});
    caption(QStringLiteral("附件数目："), {300, 254, 64, 26}, group);
    attachmentLabel_ = named(new QLabel(group), "附件标签", {364, 254, 60, 26});
    sendButton_ = named(new QPushButton(QStringLiteral("发送邮件"), group), "发送邮件按钮", {496, 254, 80, 26});
    // A server's answer shows whole: three lines of room (a refusal names
    // the recipients and what became of the mail), wrapped, scrolled beyond
    // that, and as the label's tool tip.
    auto *statusArea = named(new QScrollArea(group), "状态区域", {10, 286, 566, 56});
    statusArea->setFrameShape(QFrame::NoFrame);
    statusArea->setWidgetResizable(true);
    statusLabel_ = new QLabel(statusArea);
    statusLabel_->setObjectName(QStringLiteral("状态标签"));
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusArea->setWidget(statusLabel_);
    domainLabel_ = named(new QLabel(group), "标签4", {430, 254, 60, 26});
    domainLabel_->hide();

    for (QLineEdit *box : {toEdit_, ccEdit_, bccEdit_, fromEdit_, subjectEdit_})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // No button becomes the default on focus, so Enter can never trigger a send or a save.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    connect(addButton_, &QPushButton::clicked, this, [this] { addAttachment(); });
    connect(clearButton_, &QPushButton::clicked, this, [this] { clearAttachments(); });
    connect(sendButton_, &QPushButton::clicked, this, [this] { send(); });
}

void SendWindow::fillFromFiles()
{
    // The contact being browsed: in the contact file while all contacts are
    // shown, else in the category view (empty after a tab change).
    RecordDatabase &database = context_.database;
    // Cleaned so that it compares in the same form as currentPath().
    QString contacts = QDir::cleanPath(contactFilePath(context_));
    // When the contact file is not current, the category view is used instead, opened first if
    // needed with the login key.
    if (database.currentPath() != contacts) {
        contacts = categoryViewPath(context_);
        if (!database.isOpen(contacts))
            database.open(contacts, context_.loginKey);
        database.makeCurrent(contacts);
    }
    toEdit_->setText(database.field(contactEmailField).toString());

    const QString account = sendAccountPath(context_);
    // When the account file will not open, the user and password boxes stay empty.
    if (database.open(account, context_.loginKey)) {
        database.makeCurrent(account);
        userEdit_->setText(database.field(1).toString());
        passwordEdit_->setText(database.field(2).toString());
    }
    // The record files used here are closed again before the window is shown.
    database.closeAll();
    bodyEdit_->clear();

    const MailSettings saved = loadMailSettings(context_);
    // The saved values replace the empty server box and the default port 25 only when they are
    // non-empty.
    if (!saved.smtpServer.isEmpty())
        serverBox_->setEditText(saved.smtpServer);
    if (!saved.smtpPort.isEmpty())
        portBox_->setEditText(saved.smtpPort);
    fromEdit_->setText(saved.sender);
    // A new mail carries no file of an earlier one.
    context_.smtp.clearAttachments();
    context_.attachmentCount = 0;
    showAttachments();
}

void SendWindow::takeDraft(const MailDraft &draft)
{
    toEdit_->setText(draft.to);
    subjectEdit_->setText(draft.subject);
    bodyEdit_->setPlainText(draft.body);
    bodyEdit_->moveCursor(QTextCursor::Start);
    thread_ = draft.thread;
    // Only files that the client accepts are counted; a path it refuses is skipped without a
    // message.
    for (const QString &path : draft.attachments)
        if (context_.smtp.addAttachment(path))
            ++context_.attachmentCount;
    showAttachments();
    // A draft the user has not touched is nothing to lose.
    markUnchanged();
}

void SendWindow::keepServer()
{
    MailSettings settings = loadMailSettings(context_);
    // For an editable combo box, currentText is the typed text even when it matches no entry.
    settings.smtpServer = serverBox_->currentText();
    settings.smtpPort = portBox_->currentText();
    settings.sender = fromEdit_->text();
    saveMailSettings(context_, settings);  // unsaved, the boxes keep their text for this window
}

void SendWindow::takeServer()
{
    const QString server = serverBox_->currentText();
    const qsizetype dot = server.indexOf(u'.');
    domainLabel_->setText(dot < 0 ? QString() : server.mid(dot + 1));
    fromEdit_->setText(userEdit_->text() + u'@' + domainLabel_->text());
}

void SendWindow::saveAccount()
{
    // The server settings are saved even if the account file then fails to open.
    keepServer();
    RecordDatabase &database = context_.database;
    const QString account = sendAccountPath(context_);
    if (!database.open(account, context_.loginKey))
        return;
    database.makeCurrent(account);
    // Writes the user and password to the account record that fillFromFiles reads them back from.
    database.modifyRecord({userEdit_->text(), passwordEdit_->text()});
    database.closeCurrent();
}

void SendWindow::addAttachment()
{
    const QString path = context_.services.files->openFile(this, QStringLiteral("请选择要附加的文件"),
                                                          QStringLiteral("所有文件 (*)"));
    if (path.isEmpty())
        return;
    // On refusal neither the count nor the list changes.
    if (!context_.smtp.addAttachment(path)) {
        MessageRequest failure;
        failure.text = QStringLiteral("添加附件失败！");
        failure.caption = QStringLiteral("失败");
        failure.icon = MessageIcon::Stop;
        context_.services.messages->show(this, failure);
        return;
    }
    ++context_.attachmentCount;
    showAttachments();
}

void SendWindow::clearAttachments()
{
    context_.smtp.clearAttachments();
    context_.attachmentCount = 0;
    showAttachments();
}

void SendWindow::showAttachments()
{
    QStringList names;
    for (const QString &path : context_.smtp.attachments())
        names.append(QFileInfo(path).fileName());
    // With no files the count label is blank rather than showing "0".
    attachmentLabel_->setText(names.isEmpty() ? QString() : QString::number(names.size()));
    const QString list = names.join(QStringLiteral("、"));
    // The list is elided to the label's width, and the tool tip carries it in full.
    attachmentNames_->setText(attachmentNames_->fontMetrics().elidedText(list, Qt::ElideRight, attachmentNames_->width()));
    attachmentNames_->setToolTip(list);
}

bool SendWindow::isSending() const
{
    // The button is disabled from send() until the worker's last report re-enables it on this
    // thread, so its state doubles as the in-progress flag.
    return !sendButton_->isEnabled();
}

void SendWindow::send()
{
    if (isSending())
        return;
    // Disabled before anything else, so a second click returns at the check above.
    sendButton_->setEnabled(false);
    showStatus(QStringLiteral("正在连接发信服务器"));
    struct Request {
        QString server;
        int port;
        QString user, password, subject, body, to, cc, bcc, from;
    };
    // Every value is copied before the thread starts, because the worker must not read widgets.
    const MessageThread thread = thread_;
    const QStringList sending = composed();
    const Request request{serverBox_->currentText(), textToInteger(portBox_->currentText()),
                          userEdit_->text(),         passwordEdit_->text(),
                          subjectEdit_->text(),      bodyEdit_->toPlainText(),
                          toEdit_->text(),           ccEdit_->text(),
                          bccEdit_->text(),          fromEdit_->text()};
    // The previous worker has reported its end; let it finish returning.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
    SmtpClient &client = context_.smtp;
    // The client is captured by reference and used only on the worker thread until its final
    // report.
    worker_ = QThread::create([this, &client, request, thread, sending] {
        // Each report is queued onto the window's thread, the only thread where the status label
        // and buttons are touched.
        const auto report = [this, sending](const QString &text, bool last) {
            QMetaObject::invokeMethod(
                this,
                [this, text, last, sending] {
                    showStatus(text);
                    if (last)
                        sendButton_->setEnabled(true);
                    // After a successful send the settings are saved and lastSent_ becomes the
                    // snapshot from when the send began, so edits made during the send still count
                    // as unsent.
                    if (last && sent_) {
                        keepServer();
                        lastSent_ = sending;
                    }
                },
                Qt::QueuedConnection);
        };
        // The callback runs on the worker thread; it is cleared below so it is not called again
        // for later uses of the shared client.
        client.setProgressCallback([report](qint64 sent, qint64 total) {
            report(QStringLiteral("正在发送邮件：已发送 %1，共 %2").arg(byteCountText(sent), byteCountText(total)), false);
        });
        QString result;
        // Reset before connecting; abandonSend reads it only after waiting for the worker.
        sent_ = false;
        if (!client.connect(request.server, request.port, request.user, request.password, serverTimeoutMs)) {
            result = QStringLiteral("连接邮件服务器失败! ") + client.lastError();
        } else {
            report(QStringLiteral("连接邮件服务器成功,正在发送邮件"), false);
            result = client.send(request.subject, request.body, request.to, request.cc, request.bcc, request.from,
                                 QDateTime(), thread);
            // An empty result from send means success; otherwise it holds the failure text, which
            // is shown as it is.
            sent_ = result.isEmpty();
            if (sent_)
                result = QStringLiteral("发送邮件成功!");
        }
        // Disconnects on both the failure path and the success path.
        client.disconnect();
        client.setProgressCallback({});
        report(result, true);
    });
    worker_->start();
}

void SendWindow::showStatus(const QString &text)
{
    statusLabel_->setText(text);
    statusLabel_->setToolTip(text);
    // Paints at once instead of waiting for the event loop.
    statusLabel_->repaint();
}

QStringList SendWindow::composed() const
{
    // The order of fields matters for the comparison in mayDiscardMail. The sender, server and
    // account are not part of it, so changing only those never triggers the discard question.
    return QStringList{toEdit_->text(), ccEdit_->text(), bccEdit_->text(), subjectEdit_->text(), bodyEdit_->toPlainText()}
    + context_.smtp.attachments();
}

void SendWindow::markUnchanged()
{
    lastSent_ = composed();
}

bool SendWindow::mayDiscardMail()
{
    // The question is asked only when the mail differs from lastSent_.
    return composed() == lastSent_
        || context_.services.messages->show(this, MessageRequest::question(QStringLiteral("邮件尚未发送，要放弃吗？")))
        == MessageAnswer::Yes;
}

void SendWindow::done(int result)
{
    // During a send the user is asked about stopping it, otherwise about discarding the mail;
    // either "no" keeps the window open.
    if (isSending() ? !abandonSend() : !mayDiscardMail())
        return;
    // Back on the find tab, the first contact of the category view shows.
    displayFirstContactOf(context_, frame_, categoryViewPath(context_));
    QDialog::done(result);
}

bool SendWindow::abandonSend()
{
    MessageService &messages = *context_.services.messages;
    if (messages.show(this, MessageRequest::question(QStringLiteral("邮件正在发送，确定要中止吗？"))) != MessageAnswer::Yes)
        return false;
    context_.smtp.cancel();
    // Waiting makes sent_ final before it is read below.
    worker_->wait();
    context_.smtp.disconnect();  // also drops a cancel that came after the end
    // The server may have taken the mail just before the stop.
    messages.show(this, MessageRequest::notice(sent_ ? QStringLiteral("邮件在中止前已经发送。")
                                                     : QStringLiteral("发送已中止，邮件没有发送。")));
    return true;
}

SendWindow *openSendWindow(AppContext &context, ShellFrame &frame, const MailDraft *draft)
{
    auto *window = new SendWindow(context, frame);
    // Applied after the constructor's markUnchanged, and takeDraft marks the draft unchanged
    // again.
    if (draft)
        window->takeDraft(*draft);
    // show() returns at once; the window's application modality blocks the other windows.
    window->show();
    return window;
}

}  // namespace qm
