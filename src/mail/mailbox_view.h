#pragma once

#include "mail/pop3_retrieval.h"
#include "mail/reply_draft.h"
#include "platform/services.h"

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <optional>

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
    // The commands that act on chosen messages (回复, 转发, 删除邮件, 查看附件,
    // 超文本): enabled only while a row of the list is selected.
    QList<QWidget *> messageCommands;
};

// Replaces the rows of the mail list with the stored messages, newest
// first, each row keeping its record number; the highest record number.
int listStoredMessages(ReportList &list, const QString &messagePath);

// The commands of the mail tab over the mail store and the POP3 server:
// listing the store, receiving new mail, showing the chosen message,
// deleting, export and saving the account. The list shows the stored
// messages newest first; each row keeps the record number of its message.
// The commands on chosen messages are enabled only while a row is selected.
class MailboxView : public QObject {
    Q_OBJECT
public:
    MailboxView(AppContext &context, ShellFrame &frame, const MailboxControls &controls, QObject *parent = nullptr);

    // Fills the list from the store, newest first, without connecting; the
    // chosen message is forgotten.
    void showStored();
    // "接收邮件": connects on a worker, then adds the new messages to the
    // store and the list. The receive box "接收框" says what happens and
    // offers "取消" from the click to the end; 取消 (or closing the box)
    // stops the retrieval at whatever step it is, keeping the messages
    // received whole, and says how many. Refused while a retrieval runs.
    void receive();
    // A row of the list was chosen.
    void showChosen(int row);
    // "超文本" and "查看附件": the HTML view and the attachment window of
    // the chosen message.
    void openHtmlView();
    void openAttachments();
    // "回复" and "转发": the send window filled in for the chosen message;
    // a forward attaches the original's stored attachments, written to the
    // forward folder of the program directory (emptied first).
    void reply();
    void forward();
    // "删除邮件": after the user agrees, deletes the selected rows' messages
    // from the store, and first from the server when the user asks for
    // that (found there by unique identifier; nothing is deleted when the
    // server cannot be reached).
    void deleteSelected();
    // "导出邮件": the record editor on the message file.
    void exportMessages();
    // "保存用户名和密码": the POP3 account into the receive account file,
    // the server and port into the mail settings.
    void saveAccount();

    // The message record of a list row, 0 for none.
    int recordOfRow(int row) const;
    // True (after telling the user) when a retrieval runs, for the commands
    // that must wait for it.
    bool refuseWhileReceiving();
    Pop3Retrieval &retrieval() { return retrieval_; }

private:
    Pop3Account account() const;
    // Saves the POP3 server and port (also after each successful connection).
    void keepServer();
    bool refuseWithoutMessage();
    OriginalMessage chosenOriginal();
    // The chosen message's attachments written out; their paths.
    QStringList writeChosenAttachments();
    void addRow(const StoredMessageRow &row);
    // Deletes messages on the server; the reason when that failed.
    QString deleteOnServer(const QSet<QString> &uniqueIds);
    void enableMessageCommands();
    void openReceiveBox(const QString &server);
    void closeReceiveBox();
    void cancelReceiving();
    void showConnection(bool connected);
    void showProgress(int message, qint64 size, qint64 received);
    void showFailure(const QString &text);
    void showFinished(int stored);
    void showCancelled(int stored);
    // Tells how the retrieval ended, after the box of a failed connection
    // when that is still open.
    void tellEnd(const MessageRequest &request);

    AppContext &context_;
    ShellFrame &frame_;
    MailboxControls controls_;
    Pop3Retrieval retrieval_;
    QPointer<QDialog> receiveBox_;
    QPointer<QLabel> receiveStep_;      // the box's line
    bool showingConnection_ = false;    // the box of a failed connection is open
    std::optional<MessageRequest> end_;  // told once that box is closed
    int barMessage_ = 0;
    int listedUpTo_ = 0;  // the highest record number the list has shown
};

}  // namespace qm
