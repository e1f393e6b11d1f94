#pragma once

#include <QByteArray>
#include <QString>

namespace qm {

// Key material for encrypted record files. A keyed file starts with a
// 16-byte random salt; its page key is PBKDF2-HMAC-SHA1(password, salt,
// 64,000 iterations, 32 bytes), the same key the database engine derives
// itself from a passphrase, so files keyed either way interoperate. A file
// keyed with a raw key (derived_key.h) needs none of this.

inline constexpr int kRecordSaltSize = 16;

// The salt at the start of a keyed file; empty when the file is missing or
// too short to hold one.
QByteArray readRecordSalt(const QString &diskName);

// The raw-key form x'<hex>' of the page key for password and salt. Derived
// once per (password, salt) in a run and remembered, because the derivation
// is deliberately slow and handlers reopen their files all the time.
QByteArray rawRecordKey(const QString &password, const QByteArray &salt);

}  // namespace qm
