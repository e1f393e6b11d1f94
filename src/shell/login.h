#pragma once

#include <QString>

namespace qm {

struct AppContext;

// The login test: derives the login key of the data folder from password
// (loginKeyOf()), opens the contact file with it, makes it current at its
// first record and takes the contact count. On failure shows why and ends
// the program; returns false then, having written nothing. Why: the
// derivation's problem (loginKeyProblemText()); "密钥参数文件丢失：…" when
// the folder's derivation file is lost (derivationIsLost()); else "登录失败". A folder still
// keyed the old way is moved to a derived key first (moveToDerivedKey();
// when that fails it is used as it is, and moved at a later login; when its
// commit cannot finish, the login fails naming why, and the next start
// finishes it). On success context.loginKey is the key of every
// login-keyed file.
bool runLoginTest(AppContext &context, const QString &password);

}  // namespace qm
