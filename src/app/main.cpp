#include "app/password_window.h"
#include "app/user_files.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "platform/qt_services.h"
#include "shell/app_context.h"
#include "shell/program_folders.h"
#include "shell/unfinished_change.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage =
    "用法：quillmere\n"
    "启动 Quillmere：通讯录、电子邮件、日记、收支流水帐和姓名分析。程序没有命令行参数。\n"
    "程序文件夹里有可写的 data 文件夹时，数据都在程序文件夹中；\n"
    "否则数据在 $XDG_DATA_HOME/quillmere（默认为 ~/.local/share/quillmere）。\n";

}  // namespace

int main(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--help") == 0 || std::strcmp(argv[index], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...); the program has none.
    if (QCoreApplication::arguments().size() > 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    app.setApplicationName(QStringLiteral("Quillmere"));
    qm::useChineseDesktop();
    qm::installChineseTranslations(app);

    qm::QtServices services;
    qm::AppContext context;
    context.folders = qm::decideProgramFolders(qm::ProgramFolderFacts::of(QCoreApplication::applicationDirPath()),
                                               qm::FolderEnvironment::current());
    context.services = services.services();
    if (!context.folders.portable) {
        const QString failure = qm::prepareUserFolders(context.folders);
        if (!failure.isEmpty()) {
            context.services.messages->show(nullptr, qm::MessageRequest::error(failure));
            return 1;
        }
    }
    // A restore or password change cut short by a crash is completed or
    // undone first; while one cannot be finished the program does not run.
    if (!qm::settleUnfinishedChanges(context))
        return 0;
    // So is a retrieval killed while it wrote the mail store.
    qm::makeMailStoreWhole(qm::messageFilePath(context), qm::attachmentFilePath(context));

    auto *passwordWindow = new qm::PasswordWindow(context);
    passwordWindow->show();
    const int result = app.exec();
    // Windows still open hold the context: close them before it goes.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.append(window);
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    return result;
}
