#include "shell/backup_window.h"

#include "shell/app_context.h"
#include "shell/backup.h"
#include "platform/widgets/keyboard_access.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

namespace qm {
namespace {

constexpr int kProgressSteps = 1000;
// Window events run at most this often during a run (ms).
constexpr int kEventInterval = 30;

}  // namespace

BackupWindow::BackupWindow(AppContext &context, QWidget *parent)
    : QDialog(parent),
      context_(context),
      backUpButton_(new QPushButton(QStringLiteral("备 份"), this)),
      restoreButton_(new QPushButton(QStringLiteral("恢 复"), this)),
      progress_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("数据备份和恢复"));
    setWindowTitle(QStringLiteral("数据备份和恢复"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(193, 119);
    backUpButton_->setObjectName(QStringLiteral("按钮1"));
    backUpButton_->setGeometry(18, 24, 70, 32);
    backUpButton_->setAutoDefault(false);
    connect(backUpButton_, &QPushButton::clicked, this, &BackupWindow::backUp);
    restoreButton_->setObjectName(QStringLiteral("按钮2"));
    restoreButton_->setGeometry(105, 24, 70, 32);
    restoreButton_->setAutoDefault(false);
    connect(restoreButton_, &QPushButton::clicked, this, &BackupWindow::restore);
    progress_->setObjectName(QStringLiteral("进度条"));
    progress_->setGeometry(18, 76, 157, 16);
    progress_->setRange(0, kProgressSteps);
    progress_->setTextVisible(false);
    progress_->hide();
    context_.database.closeAll();
    makeKeyboardAccessible(this);
}

void BackupWindow::closeEvent(QCloseEvent *event)
{
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void BackupWindow::reject()
{
    if (!running_)
        QDialog::reject();
}

void BackupWindow::backUp()
{
    runWithProgress(
        [this] {
            return backUpUserFolders(context_.programDir, [this](qint64 done, qint64 total) { showProgress(done, total); });
        },
        QStringLiteral("备份成功"));
}

void BackupWindow::restore()
{
    runWithProgress(
        [this] {
            return restoreUserFolders(context_.programDir,
                                      [this](qint64 done, qint64 total) { showProgress(done, total); });
        },
        QStringLiteral("恢复成功"));
}

void BackupWindow::runWithProgress(const std::function<QString()> &work, const QString &success)
{
    if (running_)
        return;
    running_ = true;
    backUpButton_->setEnabled(false);
    restoreButton_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    const QString failure = work();
    progress_->hide();
    backUpButton_->setEnabled(true);
    restoreButton_->setEnabled(true);
    running_ = false;
    context_.services.messages->show(this, MessageRequest::notice(failure.isEmpty() ? success : failure));
}

void BackupWindow::showProgress(qint64 done, qint64 total)
{
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventInterval)
        return;
    sinceEvents_.start();
    progress_->setValue(total > 0 ? int(done * kProgressSteps / total) : 0);
    QCoreApplication::processEvents();
}

}  // namespace qm
