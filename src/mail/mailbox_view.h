#pragma once

#include "mail/pop3_retrieval.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace qm {

struct AppContext;
class ReportList;
class ShellFrame;

// The controls of the mail tab that the mailbox commands work on.
struct MailboxControls {
    QComboBox *server = nullptr;   // 组合框2
    QComboBox *port = nullptr;     // 组合框1
    QLineEdit *user = nullptr;     // 用户名1
    QLineEdit *password = nullptr; // 密码1
    QProgressBar *bar = nullptr;   // 接收进度条
    ReportList *list = nullptr;    // 超级列表框
    QPlainTextEdit *text = nullptr; // 邮件内容编辑框1
};

// The commands of the mail tab over the mail store and the POP3 server:
// receiving, showing the chosen message, deleting on the server, export
// and saving the account. Each row of the list keeps the record number of
// its message, also when rows above it are removed.
class MailboxView : public QObject {
    Q_OBJECT
public:
    MailboxView(AppContext &context, ShellFrame &frame, const MailboxControls &controls, QObject *parent = nullptr);

    // "接收邮件": connects, then fills the store and the list on a worker.
    // Refused while a retrieval runs.
    void receive();
    // A row of the list was chosen.
    void showChosen(int row);
    // "超文本" and "查看附件": the HTML view and the attachment window of
    // the chosen message.
    void openHtmlView();
    void openAttachments();
    // "删除邮件": deletes the selected rows' messages on the server.
    void deleteSelected();
    // "导出邮件": the record editor on the message file.
    void exportMessages();
    // "保存用户名和密码": the POP3 account into the receive account file.
    void saveAccount();

    // The message record of a list row, 0 for none.
    int recordOfRow(int row) const;
    // True (after telling the user) when a retrieval runs, for the commands
    // that must wait for it.
    bool refuseWhileReceiving();
    Pop3Retrieval &retrieval() { return retrieval_; }

private:
    Pop3Account account() const;
    bool refuseWithoutMessage();
    void addRow(int record, const QStringList &cells);
    void showProgress(int message, qint64 size, qint64 received);
    void showFailure(const QString &text);
    void showFinished();

    AppContext &context_;
    ShellFrame &frame_;
    MailboxControls controls_;
    Pop3Retrieval retrieval_;
    int barMessage_ = 0;
};

}  // namespace qm
