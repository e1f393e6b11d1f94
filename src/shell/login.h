#pragma once

#include <QString>

namespace qm {

struct AppContext;

// The login test: derives the login key of the data folder from password
// (loginKeyOf()), opens the contact file with it, makes it current at its
// first record and takes the contact count. On failure shows "登录失败" and
// ends the program; returns false then, having written nothing. A folder
// still keyed the old way is moved to a derived key first (moveToDerivedKey();
// when that fails it is used as it is, and moved at a later login). On
// success context.loginKey is the key of every login-keyed file.
bool runLoginTest(AppContext &context, const QString &password);

}  // namespace qm
