#pragma once

#include "shell/tab_page.h"

class QLineEdit;
class QPlainTextEdit;

namespace qm {

class ReportList;

// The "收发电子邮件" tab: the POP3 account, the mail list and the text of
// the chosen message.
class MailPage : public TabPage {
    Q_OBJECT
public:
    MailPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    ReportList *mailList() const { return mailList_; }
    QPlainTextEdit *mailText() const { return mailText_; }
    QLineEdit *userName() const { return userName_; }
    QLineEdit *password() const { return password_; }

private:
    QLineEdit *userName_;
    QLineEdit *password_;
    ReportList *mailList_;
    QPlainTextEdit *mailText_;
};

}  // namespace qm
