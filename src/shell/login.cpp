#include "shell/login.h"

#include "platform/derived_key.h"
#include "shell/app_context.h"
#include "shell/login_key.h"
#include "shell/shell_files.h"

namespace qm {

bool runLoginTest(AppContext &context, const QString &password)
{
    const QString dataFolder = context.dataFolder();
    const QString contacts = contactFilePath(context);
    const std::optional<QString> key = loginKeyOf(dataFolder, password);
    if (!key || !context.database.open(contacts, *key)) {
        MessageRequest failure;
        failure.text = QStringLiteral("登录失败");
        context.services.messages->show(nullptr, failure);
        context.services.exit->quit();
        return false;
    }
    context.loginKey = *key;
    if (!key->isEmpty() && !isRawRecordKey(*key)) {
        // The migration closes every file; the contact file is opened again.
        if (const std::optional<QString> derived = moveToDerivedKey(context.database, dataFolder, password))
            context.loginKey = *derived;
        context.database.open(contacts, context.loginKey);
    }
    context.database.makeCurrent(contacts);
    context.database.goFirst();
    context.contactCount = context.database.recordCount();
    return true;
}

}  // namespace qm
