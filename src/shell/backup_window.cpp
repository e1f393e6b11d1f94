/*
 * Runs the backup-and-restore window. Each button hands its work to runWithProgress, which
 * disables the buttons, shows the bar and busy line, runs the work synchronously and shows the
 * text the work returns in a notice box. Progress arrives through showProgress, which moves the
 * bar and lets window events run at most every kEventInterval ms; this is why closeEvent and
 * reject must refuse while running_ is set. A restore first asks for confirmation, showing the
 * backup's time, and gives restoreUserFolders a password prompt that hides the busy sign.
 * Afterwards it either quits the program when the restore is left unfinished, or takes the contact
 * count again and emits restored().
 */
#include "shell/backup_window.h"

#include "shell/app_context.h"
#include "shell/backup.h"
#include "platform/widgets/busy_sign.h"
#include "platform/widgets/keyboard_access.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qm {
namespace {

QString chosenArchiveFolder(const AppContext &context)
{
    // Read afresh on every call, so a folder just kept by chooseFolder is used at once by backUp,
    // restore and showFolder.
    return archiveFolder(context.folders.user, context.folders.defaultArchives);
}

// The bar's range: progress is scaled to thousandths of the total, whatever the byte counts are.
constexpr int kProgressSteps = 1000;
// Window events run at most this often during a run (ms).
constexpr int kEventInterval = 30;
// The links and special files a "备份成功" box names at most.
constexpr int kSkippedShown = 10;

// With twelve skipped names the text lists the first ten, with the platform's separators, and then
// "……共12个"; with none it is the bare success text.
QString backupSuccessText(const QStringList &skipped)
{
    if (skipped.isEmpty())
        return QStringLiteral("备份成功");
    QString text = QStringLiteral("备份成功\n以下链接或特殊文件不是普通文件，没有备份：");
    for (const QString &name : skipped.mid(0, kSkippedShown))
        text += QLatin1Char('\n') + QDir::toNativeSeparators(name);
    if (skipped.size() > kSkippedShown)
        text += QStringLiteral("\n……共%1个").arg(skipped.size());
    return text;
}

// Asks for the password the backup was made with in the modal window
// "备份时的密码" (masked box 备份密码编辑框); nothing when cancelled.
std::optional<QString> askBackupPassword(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("备份时的密码"));
    dialog.setWindowTitle(QStringLiteral("恢复"));
    dialog.setFixedSize(259, 110);
    auto *label = new QLabel(QStringLiteral("请输入备份时的密码"), &dialog);
    label->setGeometry(16, 10, 227, 18);
    auto *password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("备份密码编辑框"));
    password->setGeometry(16, 30, 227, 22);
    password->setEchoMode(QLineEdit::Password);
    // The edit takes the prompt's text as its accessible name, so a screen reader announces the
    // prompt with the masked box.
    password->setAccessibleName(label->text());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setGeometry(16, 66, 227, 32);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog lives on the stack and owns its label, edit and buttons, so the text is read here
    // while they still exist.
    return password->text();
}

}  // namespace

BackupWindow::BackupWindow(AppContext &context, QWidget *parent)
    : QDialog(parent),
      context_(context),
      backUpButton_(new QPushButton(QStringLiteral("备 份"), this)),
      restoreButton_(new QPushButton(QStringLiteral("恢 复"), this)),
      progress_(new QProgressBar(this)),
      busyLine_(new QLabel(this)),
      folderLabel_(new QLabel(this)),
      folderButton_(new QPushButton(QStringLiteral("选择位置…"), this))
{
    setObjectName(QStringLiteral("数据备份和恢复"));
    setWindowTitle(QStringLiteral("数据备份和恢复"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(193, 160);
    backUpButton_->setObjectName(QStringLiteral("按钮1"));
    backUpButton_->setGeometry(18, 24, 70, 32);
    // No button is the dialog's default, so pressing Enter in the window starts no backup or
    // restore.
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
    // The bar stays hidden except during a run.
    progress_->hide();
    busyLine_->setObjectName(QStringLiteral("等待提示"));
    busyLine_->setGeometry(18, 58, 157, 16);
    folderLabel_->setObjectName(QStringLiteral("备份位置"));
    folderLabel_->setGeometry(18, 98, 157, 18);
    folderButton_->setObjectName(QStringLiteral("位置按钮"));
    folderButton_->setGeometry(18, 120, 157, 28);
    folderButton_->setAutoDefault(false);
    connect(folderButton_, &QPushButton::clicked, this, &BackupWindow::chooseFolder);
    showFolder();
    // Every record file is closed before any run, so none is held open while the folders are
    // packed or their files replaced.
    context_.database.closeAll();
    makeKeyboardAccessible(this);
}

// Closing is refused during a run because showProgress lets events through mid-work, and the
// running work still uses this window, which WA_DeleteOnClose would destroy.
void BackupWindow::closeEvent(QCloseEvent *event)
{
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape reaches reject() rather than closeEvent, so it needs the same refusal.
void BackupWindow::reject()
{
    if (!running_)
        QDialog::reject();
}

void BackupWindow::backUp()
{
    // A success gives backupSuccessText; any failure message is shown as it stands.
    runWithProgress(QStringLiteral("正在备份…"), [this](BusySign &) {
        const BackupReport report =
            backUpUserFolders(context_.folders.user, chosenArchiveFolder(context_), context_.loginKey,
                              [this](qint64 done, qint64 total) { showProgress(done, total); });
        return report.failure.isEmpty() ? backupSuccessText(report.skipped) : report.failure;
    });
}

void BackupWindow::restore()
{
    // Checked here as well as in runWithProgress so that no confirmation question is asked during
    // a run.
    if (running_)
        return;
    RestoreRequest request;
    request.programDir = context_.folders.user;
    request.archiveFolder = chosenArchiveFolder(context_);
    request.loginKey = context_.loginKey;
    const QDateTime made = backupTime(request.archiveFolder);
    // Without an archive the restore itself says what is missing.
    if (made.isValid()) {
        const QString text = QStringLiteral("恢复将用备份替换现有的全部数据，确定吗？\n备份时间：%1")
                                 .arg(made.toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
        // Any answer but Yes leaves everything untouched.
        if (context_.services.messages->show(this, MessageRequest::question(text)) != MessageAnswer::Yes)
            return;
    }
    request.progress = [this](qint64 done, qint64 total) { showProgress(done, total); };
    // Set inside the work so the outcome outlives runWithProgress, which passes on only the text.
    bool done = false;
    // The prompt is assigned inside the work because busy exists only within runWithProgress; it
    // is captured by reference and is valid only while restoreUserFolders runs here.
    runWithProgress(QStringLiteral("正在恢复…"), [this, &request, &done](BusySign &busy) {
        // The question is answered with the ordinary cursor; the backup's
        // password is then tried on every file, a wait of its own.
        request.askBackupPassword = [this, &busy] {
            busy.hide();
            const std::optional<QString> password = askBackupPassword(this);
            busy.show(QStringLiteral("正在验证密码…"));
            return password;
        };
        const QString failure = restoreUserFolders(request);
        done = failure.isEmpty();
        return done ? QStringLiteral("恢复成功") : failure;
    });
    // A mixed folder is not to be worked on: the next start finishes it.
    if (restoreLeftUnfinished(context_.folders.user))
        context_.services.exit->quit();
    else if (done) {
        // The restored contact file replaces the one the login opened, so the count is taken again
        // before listeners are told.
        takeRestoredContactCount(context_);
        Q_EMIT restored();
    }
}

void BackupWindow::chooseFolder()
{
    if (running_)
        return;
    // The save dialog names the data archive; its folder is what counts.
    const QString chosen = context_.services.files->saveFile(
        this, QStringLiteral("选择备份文件的位置"), chosenArchiveFolder(context_) + QStringLiteral("/backup"),
        QStringLiteral("备份文件 (backup)"));
    // An empty name means the dialog was cancelled; the folder stays as it was.
    if (chosen.isEmpty())
        return;
    // Only the chosen file's folder counts: "/x/y/backup" keeps "/x/y".
    const QString folder = QFileInfo(chosen).absolutePath();
    const QString failure = rememberArchiveFolder(context_.folders.user, folder);
    if (!failure.isEmpty())
        context_.services.messages->show(this, MessageRequest::notice(failure));
    // Runs whether or not the folder was kept, so the label names the folder now in force.
    showFolder();
}

void BackupWindow::showFolder()
{
    const QString folder = QDir::toNativeSeparators(chosenArchiveFolder(context_));
    folderLabel_->setToolTip(folder);
    // The label shows the path elided in the middle to fit its width; the tooltip keeps it whole.
    folderLabel_->setText(folderLabel_->fontMetrics().elidedText(folder, Qt::ElideMiddle, folderLabel_->width()));
}

void BackupWindow::setButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {backUpButton_, restoreButton_, folderButton_})
        button->setEnabled(enabled);
}

void BackupWindow::runWithProgress(const QString &what, const std::function<QString(BusySign &)> &work)
{
    // Guards against a second run started from an event processed inside showProgress.
    if (running_)
        return;
    // Set first, so closeEvent, reject and the button slots refuse from the very first processed
    // event.
    running_ = true;
    setButtonsEnabled(false);
    progress_->setValue(0);
    progress_->show();
    BusySign busy(busyLine_);
    busy.show(what);
    // The work runs synchronously on this thread; events run only inside its progress callbacks.
    const QString text = work(busy);
    busy.hide();
    progress_->hide();
    setButtonsEnabled(true);
    // The window is usable again before the result box opens over it.
    running_ = false;
    context_.services.messages->show(this, MessageRequest::notice(text));
}

void BackupWindow::showProgress(qint64 done, qint64 total)
{
    // While sinceEvents_ has never been started the call goes through; later calls within
    // kEventInterval ms of the last update return at once.
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventInterval)
        return;
    sinceEvents_.start();
    // Example: 3e9 done of 6e9 gives 3e9 * 1000 / 6e9 = 500, with the product taken in qint64; a
    // zero total shows an empty bar.
    progress_->setValue(total > 0 ? int(done * kProgressSteps / total) : 0);
    // Lets repaints and clicks through during the synchronous work; the running_ checks keep those
    // clicks harmless.
    QCoreApplication::processEvents();
}

}  // namespace qm
