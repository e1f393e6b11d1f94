/*
 * The file is opened, made current and moved to its first record before displayContact runs,
 * because displayContact shows whatever record is current.
 */
#include "shell/shell_frame.h"

#include "shell/app_context.h"

namespace qm {

void displayFirstContactOf(AppContext &context, ShellFrame &frame, const QString &path)
{
    context.database.open(path, context.loginKey);
    context.database.makeCurrent(path);
    context.database.goFirst();
    frame.displayContact();
}

}  // namespace qm
