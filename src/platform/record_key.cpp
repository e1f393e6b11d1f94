/*
 * Derives record page keys with PBKDF2 and keeps them in one process-wide map guarded by a mutex.
 * readRecordSalt takes the salt from the start of a file, and rawRecordKey turns a password and
 * that salt into key text. rawRecordKey looks the pair up in the map first, and on a miss it
 * derives outside the lock and stores only a successful result. The cached keys are wiped when the
 * static cache is destroyed at program end.
 */
#include "platform/record_key.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace qm {
namespace {

constexpr int kIterations = 64000;
constexpr int kKeySize = 32;

struct KeyCache {
    QMutex mutex;
    QHash<QByteArray, QByteArray> keys;  // password bytes + salt -> raw-key text

    // The values are overwritten before the hash frees them, so no key text stays in released
    // memory.
    ~KeyCache()
    {
        for (QByteArray &key : keys)
            OPENSSL_cleanse(key.data(), key.size());
    }
};

KeyCache &keyCache()
{
    static KeyCache cache;
    return cache;
}

QByteArray deriveRawKey(const QByteArray &password, const QByteArray &salt)
{
    unsigned char key[kKeySize];
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          kIterations, EVP_sha1(), kKeySize, key) != 1)
        return {};
    // The result is x' followed by 64 hex digits and a closing quote, 67 bytes in all.
    QByteArray raw = QByteArrayLiteral("x'");
    raw += QByteArray::fromRawData(reinterpret_cast<const char *>(key), kKeySize).toHex();
    raw += '\'';
    OPENSSL_cleanse(key, kKeySize);
    return raw;
}

}  // namespace

QByteArray readRecordSalt(const QString &diskName)
{
    QFile file(diskName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file shorter than 16 bytes yields fewer bytes and so gives an empty salt.
    QByteArray salt = file.read(kRecordSaltSize);
    return salt.size() == kRecordSaltSize ? salt : QByteArray();
}

QByteArray rawRecordKey(const QString &password, const QByteArray &salt)
{
    const QByteArray passwordBytes = password.toUtf8();
    // A zero byte separates password from salt, so password "ab" with salt "c" and password "a"
    // with salt "bc" get different cache entries.
    const QByteArray cacheKey = passwordBytes + '\0' + salt;
    KeyCache &cache = keyCache();
    {
        QMutexLocker lock(&cache.mutex);
        auto it = cache.keys.constFind(cacheKey);
        if (it != cache.keys.constEnd())
            return *it;
    }
    // The slow derivation runs without the lock. Two threads missing at once both derive, and the
    // second insert replaces an equal value.
    const QByteArray raw = deriveRawKey(passwordBytes, salt);
    // A failed derivation returns empty and is not cached, so the next call tries again.
    if (!raw.isEmpty()) {
        QMutexLocker lock(&cache.mutex);
        cache.keys.insert(cacheKey, raw);
    }
    return raw;
}

}  // namespace qm
