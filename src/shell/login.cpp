/*
 * Runs the login: derives the key and opens the contact file, turning each failure into its
 * message and ending the program through refuseLogin. A key that isRawRecordKey rejects is
 * migrated to a derived key. On success the contact file is left current with its count taken.
 */
#include "shell/login.h"

#include "platform/derived_key.h"
#include "shell/app_context.h"
#include "shell/login_key.h"
#include "shell/shell_files.h"
#include "shell/unfinished_change.h"

namespace qm {
namespace {

// Shows the text with no parent window, asks the program to end and returns false, so each failure
// branch can return its result directly.
bool refuseLogin(AppContext &context, const QString &text)
{
    context.services.messages->show(nullptr, MessageRequest::notice(text));
    context.services.exit->quit();
    return false;
}

}  // namespace

bool runLoginTest(AppContext &context, const QString &password)
{
    const QString dataFolder = context.dataFolder();
    const QString contacts = contactFilePath(context);
    const LoginKey key = deriveLoginKey(dataFolder, password);
    // A key that is not Ready is never used to open the file; the branches below tell a bad
    // derivation from a lost derivation file and from a plain wrong password.
    if (key.outcome != LoginKey::Ready || !context.database.open(contacts, key.key)) {
        if (key.outcome != LoginKey::Ready)
            return refuseLogin(context, loginKeyProblemText(key));
        // A lost derivation file is named only for a non-empty key, the case where the files need
        // it.
        if (!key.key.isEmpty() && derivationIsLost(dataFolder))
            return refuseLogin(context, QStringLiteral("密钥参数文件丢失：数据文件夹中没有“%1”，"
                                                       "加密的数据文件需要它才能用密码打开。请从备份中找回这个文件。")
                                            .arg(keyDerivationFileName()));
        return refuseLogin(context, QStringLiteral("登录失败"));
    }
    context.loginKey = key.key;
    if (!key.key.isEmpty() && !isRawRecordKey(key.key)) {
        // The migration closes every file; the contact file is opened again.
        QString derived;
        // Unfinished stops the login; any outcome but Changed keeps the old key, the one the
        // contact file was just opened with.
        const PasswordChangeResult moved = moveToDerivedKey(context.database, dataFolder, password, &derived);
        if (moved.outcome == PasswordChangeResult::Unfinished)
            return refuseLogin(context, QStringLiteral("登录失败\n数据文件换用新的密钥没有完成：%1。程序下次启动时再试。")
                                            .arg(stageLeftText(moved.left)));
        if (moved.outcome == PasswordChangeResult::Changed)
            context.loginKey = derived;
        context.database.open(contacts, context.loginKey);
    }
    context.database.makeCurrent(contacts);
    context.database.goFirst();
    context.contactCount = context.database.recordCount();
    return true;
}

}  // namespace qm
