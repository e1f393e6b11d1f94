/*
 * Derives a record-file key from a password with libsodium's Argon2id and keeps the salt and costs
 * as a four-line text. fresh() draws the salt, and toText() and fromText() write and read the
 * parameters. rawKey() checks the salt and costs again before hashing, so a derivation read from
 * disk is refused when its costs fall outside Argon2id's range or the program's own bounds.
 */
#include "platform/derived_key.h"

#include <QList>
#include <QRegularExpression>

#include <sodium.h>

namespace qm {
namespace {

constexpr quint64 kPasses = 3;
constexpr quint64 kMemoryBytes = quint64(192) << 20;
constexpr int kKeySize = 32;

// The first line names the function, so that another one can follow it.
constexpr char kFunctionLine[] = "argon2id13";

bool sodiumReady()
{
    // sodium_init runs once, on first use; if it fails, every later rawKey() returns empty.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool costsInRange(quint64 passes, quint64 memoryBytes)
{
    return passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN && passes <= crypto_pwhash_argon2id_OPSLIMIT_MAX
        && memoryBytes >= crypto_pwhash_argon2id_MEMLIMIT_MIN && memoryBytes <= crypto_pwhash_argon2id_MEMLIMIT_MAX;
}

}  // namespace

KeyDerivation KeyDerivation::fresh()
{
    KeyDerivation derivation;
    derivation.salt.resize(kSaltSize);
    if (sodiumReady())
        randombytes_buf(derivation.salt.data(), size_t(kSaltSize));
    derivation.passes = kPasses;
    derivation.memoryBytes = kMemoryBytes;
    return derivation;
}

QByteArray KeyDerivation::toText() const
{
    return QByteArray(kFunctionLine) + "\nsalt " + salt.toHex() + "\npasses " + QByteArray::number(passes)
        + "\nmemory " + QByteArray::number(memoryBytes) + '\n';
}

std::optional<KeyDerivation> KeyDerivation::fromText(const QByteArray &text)
{
    // Trimming first accepts the trailing newline that toText() writes; exactly four lines are
    // required, the function name first.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() != 4 || lines[0].trimmed() != kFunctionLine)
        return std::nullopt;
    KeyDerivation derivation;
    bool passesRead = false;
    bool memoryRead = false;
    // The three remaining lines may come in any order; a line with another name is passed over,
    // but the final check still needs passes and memory read and a salt of the right size.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QList<QByteArray> words = lines[index].simplified().split(' ');
        if (words.size() != 2)
            return std::nullopt;
        if (words[0] == "salt")
            derivation.salt = QByteArray::fromHex(words[1]);
        else if (words[0] == "passes")
            derivation.passes = words[1].toULongLong(&passesRead);
        else if (words[0] == "memory")
            derivation.memoryBytes = words[1].toULongLong(&memoryRead);
    }
    // fromHex skips characters that are not hex digits, so a bad salt shows up here as the wrong
    // size.
    if (derivation.salt.size() != kSaltSize || !passesRead || !memoryRead
        || !costsInRange(derivation.passes, derivation.memoryBytes))
        return std::nullopt;
    return derivation;
}

bool KeyDerivation::withinBounds() const
{
    // Work is compared as passes <= kMostWork / memoryBytes, with no multiplication that could
    // overflow; e.g. 192 MiB allows at most 8192 / 192 = 42 passes.
    return memoryBytes <= kMostMemoryBytes && (memoryBytes == 0 || passes <= kMostWork / memoryBytes);
}

QString KeyDerivation::rawKey(const QString &password) const
{
    if (!sodiumReady() || salt.size() != kSaltSize || !costsInRange(passes, memoryBytes) || !withinBounds())
        return {};
    const QByteArray secret = password.toUtf8();
    unsigned char key[kKeySize];
    if (crypto_pwhash(key, kKeySize, secret.constData(), quint64(secret.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), passes, size_t(memoryBytes),
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    char hex[2 * kKeySize + 1];
    sodium_bin2hex(hex, sizeof hex, key, kKeySize);
    // The key is built in the x'<hex>' form that isRawRecordKey() accepts; both plain buffers are
    // wiped once it is built.
    const QString raw = QStringLiteral("x'") + QLatin1String(hex) + QLatin1Char('\'');
    sodium_memzero(key, kKeySize);
    sodium_memzero(hex, sizeof hex);
    return raw;
}

bool isRawRecordKey(const QString &key)
{
    static const QRegularExpression form(QStringLiteral("\\Ax'[0-9A-Fa-f]{64}'\\z"));
    return form.match(key).hasMatch();
}

}  // namespace qm
