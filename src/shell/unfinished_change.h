#pragma once

#include "platform/files/staged_replacement.h"

#include <QString>

namespace qm {

struct AppContext;

// What keeps a committed restore or password change from finishing, for the
// user: the file and the system's reason ("文件“data/riji.edb”无法放回原处
// （没有权限…）"). Empty for a settled stage.
QString stageLeftText(const StageRecovery &left);

// Run at start-up before any user file is opened: finishes or undoes an
// interrupted restore, then an interrupted password change. While one that
// was committed cannot be finished, its folders hold old and new files
// mixed; the user is told what is unfinished and why ("上次的恢复没有完成：…",
// "上次的密码修改没有完成：…") and asked to try again. Returns false when the
// user declines: the program must end then, so that nothing else changes a
// mixed folder (only finishing is possible: the originals already replaced
// are gone).
bool settleUnfinishedChanges(const AppContext &context);

}  // namespace qm
