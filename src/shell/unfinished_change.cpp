/*
 * Finishes an interrupted restore and an interrupted password change at start-up, and tells the
 * user what still blocks them. settleUnfinishedChanges runs settle for the restore and then for
 * the password change. settle calls its recovery; while the result is not ok, it shows a Yes/No
 * warning whose reason comes from stageLeftText, and on Yes it calls the recovery again.
 * stageLeftText picks a message for each outcome, and withReason appends systemReason's wording of
 * the errno value in full-width parentheses.
 */
#include "shell/unfinished_change.h"

#include "shell/app_context.h"
#include "shell/backup.h"
#include "shell/password_change.h"

#include <cerrno>
#include <functional>

namespace qm {
namespace {

QString systemReason(int error)
{
    switch (error) {
    case 0:
        // Zero means there was no system error, so withReason adds no parentheses.
        return {};
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限，文件或它的文件夹可能被设为只读或不可更改");
    case EXDEV:
        return QStringLiteral("它与备份的暂存处不在同一个文件系统上");
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EROFS:
        return QStringLiteral("磁盘只能读不能写");
    case EBUSY:
        return QStringLiteral("文件正被使用");
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("那里有同名的文件夹或文件");
    default:
        // Any errno value not listed above is shown as its number.
        return QStringLiteral("系统错误代码%1").arg(error);
    }
}

QString withReason(const QString &text, int error)
{
    const QString reason = systemReason(error);
    return reason.isEmpty() ? text : text + QStringLiteral("（%1）").arg(reason);
}

// Runs recovery until it settles or the user declines a retry.
bool settle(const AppContext &context, const QString &what, const std::function<StageRecovery()> &recovery)
{
    for (StageRecovery left = recovery(); !left.ok(); left = recovery()) {
        MessageRequest request;
        request.text = QStringLiteral("上次的%1没有完成：%2。\n数据文件夹中新旧文件混在一起，完成之前程序不能使用。"
                                      "\n\n排除原因后要再试一次吗？选“否”将退出程序。")
                           .arg(what, stageLeftText(left));
        request.caption = QStringLiteral("%1没有完成").arg(what);
        request.icon = MessageIcon::Warning;
        request.buttons = MessageButtons::YesNo;
        // Any answer but Yes, including a box closed another way, counts as declining.
        if (context.services.messages->show(nullptr, request) != MessageAnswer::Yes)
            return false;
    }
    return true;
}

}  // namespace

QString stageLeftText(const StageRecovery &left)
{
    switch (left.outcome) {
    case StageRecovery::Settled:
        return {};
    case StageRecovery::CannotMoveIn:
        return withReason(QStringLiteral("文件“%1”无法放回原处").arg(left.file), left.error);
    case StageRecovery::MarkerUnreadable:
        return QStringLiteral("记录要替换哪些文件的标记无法读取");
    case StageRecovery::CannotFlush:
        return withReason(QStringLiteral("替换后的文件无法写入磁盘"), left.error);
    }
    // Reached only for an outcome value outside the listed cases.
    return {};
}

bool settleUnfinishedChanges(const AppContext &context)
{
    // Because of the &&, a declined restore stops here, and the password change recovery never
    // runs on a folder the user left unsettled.
    return settle(context, QStringLiteral("恢复"), [&] { return finishInterruptedRestore(context.folders.user, context.folders.defaultArchives); })
        && settle(context, QStringLiteral("密码修改"),
                  [&] { return finishInterruptedPasswordChange(context.dataFolder()); });
}

}  // namespace qm
