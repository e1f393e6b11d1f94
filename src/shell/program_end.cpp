/*
 * Both ways out close every record file before asking the program to quit. The emptying one first
 * opens the category view with the login key and removes all its records, and skips that step when
 * the view will not open.
 */
#include "shell/program_end.h"

#include "shell/app_context.h"
#include "shell/shell_files.h"

namespace qm {

void endProgram(AppContext &context)
{
    context.database.closeAll();
    context.services.exit->quit();
}

void endProgramEmptyingCategoryView(AppContext &context)
{
    const QString categoryView = categoryViewPath(context);
    if (context.database.open(categoryView, context.loginKey)) {
        context.database.makeCurrent(categoryView);
        context.database.removeAll();
    }
    endProgram(context);
}

}  // namespace qm
