#include "app/password_window.h"
#include "mail/mail_files.h"
#include "mail/mail_store.h"
#include "platform/qt_services.h"
#include "shell/app_context.h"
#include "shell/unfinished_change.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillmere"));
    qm::useChineseDesktop();
    qm::installChineseTranslations(app);

    qm::QtServices services;
    qm::AppContext context;
    context.programDir = QCoreApplication::applicationDirPath();
    context.services = services.services();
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
