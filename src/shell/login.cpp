#include "shell/login.h"

#include "shell/app_context.h"
#include "shell/shell_files.h"

namespace qm {

bool runLoginTest(AppContext &context)
{
    const QString contacts = contactFilePath(context);
    if (!context.database.open(contacts, context.loginPassword)) {
        MessageRequest failure;
        failure.text = QStringLiteral("登录失败");
        context.services.messages->show(nullptr, failure);
        context.services.exit->quit();
        return false;
    }
    context.database.makeCurrent(contacts);
    context.database.goFirst();
    context.contactCount = context.database.recordCount();
    return true;
}

}  // namespace qm
