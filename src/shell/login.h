#pragma once

namespace qm {

struct AppContext;

// The login test: opens the contact file with the login password, makes it
// current at its first record and takes the contact count. On failure shows
// "登录失败" and ends the program; returns false then.
bool runLoginTest(AppContext &context);

}  // namespace qm
