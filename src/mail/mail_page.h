#pragma once

#include "shell/tab_page.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm {

class MailboxView;
class ReportList;

// The "收发电子邮件" tab: the POP3 account, the mail list and the text of
// the chosen message.
class MailPage : public TabPage {
    Q_OBJECT
public:
    MailPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);
    void bindMenuCommands(MenuDispatch &commands) override;

    // After every tab change: fills the mail list from the store and shows
    // the saved POP3 server and port.
    void showStoredMail();

    ReportList *mailList() const { return mailList_; }
    QPlainTextEdit *mailText() const { return mailText_; }
    QLineEdit *userName() const { return userName_; }
    QLineEdit *password() const { return password_; }

private:
    // "写发邮件": opens the send window for a new mail; the list stays.
    void writeMail();

    QPushButton *addButton(const char *name, const char *caption, const QRect &geometry);

    QComboBox *server_;
    QComboBox *port_;
    QLineEdit *userName_;
    QLineEdit *password_;
    ReportList *mailList_;
    QPlainTextEdit *mailText_;
    QProgressBar *bar_;
    QPushButton *writeButton_;
    MailboxView *mailbox_;
};

}  // namespace qm
