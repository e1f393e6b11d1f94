#pragma once

namespace qm {

struct AppContext;

// Closes every record file and ends the program.
void endProgram(AppContext &context);

// Opens the category view with the login password, removes all its records,
// then closes every record file and ends the program.
void endProgramEmptyingCategoryView(AppContext &context);

}  // namespace qm
