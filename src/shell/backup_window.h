#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

struct AppContext;
class BusySign;

// The window "数据备份和恢复": "备 份" packs the data and content folders,
// "恢 复" puts them back (backUpUserFolders, restoreUserFolders) after the
// user confirms, asking for the backup's password in the window
// "备份时的密码" when its files are keyed with another one, with the progress shown in a bar and the result in a
// message box: "备份成功" (naming the links and special files left out),
// "恢复成功" or what failed; a restore that could not finish ends the
// program after its box (the next start finishes it). "选择位置…" picks the archives' folder, which
// is remembered and shown below the bar. Its creation closes every record
// file. While one runs, window events keep flowing but the buttons and
// closing the window are refused, and the wait cursor shows with the line
// 等待提示 ("正在备份…", "正在恢复…", "正在验证密码…" once the backup's
// password is given). Destroys itself when closed.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    // After a restore: the restored contact file is current at its first
    // record and the contact count is its own (the title is to follow).
    void restored();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void backUp();
    void restore();
    void chooseFolder();
    void showFolder();
    // Runs work with the buttons refused, the bar and the busy sign shown
    // (its line saying what), then shows the text it returns.
    void runWithProgress(const QString &what, const std::function<QString(BusySign &)> &work);
    void showProgress(qint64 done, qint64 total);
    void setButtonsEnabled(bool enabled);

    AppContext &context_;
    QPushButton *backUpButton_;
    QPushButton *restoreButton_;
    QProgressBar *progress_;
    QLabel *busyLine_;
    QLabel *folderLabel_;
    QPushButton *folderButton_;
    bool running_ = false;
    QElapsedTimer sinceEvents_;  // since window events last ran
};

}  // namespace qm
