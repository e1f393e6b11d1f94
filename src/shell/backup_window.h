#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QProgressBar;
class QPushButton;

namespace qm {

struct AppContext;

// The window "数据备份和恢复": "备 份" packs the data and content folders,
// "恢 复" puts them back (backUpUserFolders, restoreUserFolders), with the
// progress shown in a bar and the result in a message box: "备份成功",
// "恢复成功" or what failed. Its creation closes every record file. While
// one runs, window events keep flowing but both buttons and closing the
// window are refused. Destroys itself when closed.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(AppContext &context, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void backUp();
    void restore();
    // Runs work with the buttons refused and the bar shown, then shows the
    // failure text it returns, or success when that is empty.
    void runWithProgress(const std::function<QString()> &work, const QString &success);
    void showProgress(qint64 done, qint64 total);

    AppContext &context_;
    QPushButton *backUpButton_;
    QPushButton *restoreButton_;
    QProgressBar *progress_;
    bool running_ = false;
    QElapsedTimer sinceEvents_;  // since window events last ran
};

}  // namespace qm
