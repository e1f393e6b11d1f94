#pragma once

#include "mail/reply_draft.h"

#include <QDialog>

#include <atomic>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace qm {

struct AppContext;
class ShellFrame;

// The send window "发送邮件": composes one message and sends it through the
// program's SMTP client. It opens with the recipient taken from the current
// contact of the category view and the saved SMTP account; connecting and
// sending run beside the window, which reports each step in 状态标签 and
// refuses a second send meanwhile; closing it during a send asks first and,
// when the user agrees, stops the send and says that the mail was not sent.
// Closing it (Escape, its close button or the window manager alike) with a
// recipient, subject, body or file changed since it opened or last sent
// asks "邮件尚未发送，要放弃吗？" (是/否, default 否).
// Every mail starts without attachments; the window lists the files that
// will go with it. The servers and the sender address are those saved
// with the account, saved again with it and after every successful send.
// Closing it shows the first contact of the category view on the find tab.
// Enter in a one-line box moves to the next box; no button is the default.
// Modal; destroys itself when closed.
class SendWindow : public QDialog {
    Q_OBJECT
public:
    SendWindow(AppContext &context, ShellFrame &frame);
    // Fills the window with a reply or a forward: recipient, subject, body
    // (cursor at its start), the message answered and the files.
    void takeDraft(const MailDraft &draft);
    ~SendWindow() override;

    // True while a send runs.
    bool isSending() const;

    void done(int result) override;

private:
    void buildServerGroup();
    void buildMessageGroup();
    void fillFromFiles();
    void takeServer();
    void saveAccount();
    void addAttachment();
    void clearAttachments();
    void showAttachments();
    void keepServer();
    void send();
    void showStatus(const QString &text);
    // Asks whether to stop the running send; true when it was stopped.
    bool abandonSend();
    // The mail as it stands: recipients, subject, body and files.
    QStringList composed() const;
    // Counts the mail as it stands as nothing to lose.
    void markUnchanged();
    // True when nothing is unsent or the user agrees to drop it.
    bool mayDiscardMail();

    AppContext &context_;
    ShellFrame &frame_;
    QComboBox *serverBox_;
    QComboBox *portBox_;
    QLineEdit *userEdit_;
    QLineEdit *passwordEdit_;
    QPushButton *saveButton_;
    QLineEdit *toEdit_;
    QLineEdit *ccEdit_;
    QLineEdit *bccEdit_;
    QLineEdit *fromEdit_;
    QLineEdit *subjectEdit_;
    QPlainTextEdit *bodyEdit_;
    QPushButton *addButton_;
    QPushButton *clearButton_;
    QPushButton *sendButton_;
    QLabel *attachmentLabel_;
    QLabel *attachmentNames_;
    QLabel *statusLabel_;
    QLabel *domainLabel_;
    QThread *worker_ = nullptr;
    std::atomic<bool> sent_ = false;  // the last send reached the server
    MessageThread thread_;            // the message a reply answers
    QStringList lastSent_;            // composed() as opened or last sent
};

// Opens a new send window, modal over the main window, with the draft when
// given, and returns it.
SendWindow *openSendWindow(AppContext &context, ShellFrame &frame, const MailDraft *draft = nullptr);

}  // namespace qm
