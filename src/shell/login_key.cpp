/*
 * Works out which key text opens a data folder's login-keyed files, and moves a folder keyed the
 * old way to a derived key. deriveLoginKey reads the folder's derivation through
 * readKeyDerivation, checks its bounds and derives the raw key. loginKeyOf reduces that result to
 * a key or nothing, and loginKeyProblemText turns a result that is not Ready into a message for
 * the user. derivationIsLost uses the mark file written beside the derivation to tell a lost
 * derivation file from a wrong password. moveToDerivedKey makes a fresh derivation and leaves the
 * re-keying itself to rekeyDataFolder.
 */
#include "shell/login_key.h"

#include <QFile>

namespace qm {
namespace {

// Larger than any derivation file: a bigger one is not ours.
constexpr qint64 kLongestDerivationText = 4096;

}  // namespace

QByteArray derivedKeyingMark()
{
    // Only the mark's presence is tested here (derivationIsLost), not its content.
    return QByteArrayLiteral("The keyed files of this folder take the key derived as key-derivation says.\n");
}

bool derivationIsLost(const QString &dataFolder)
{
    const QString folder = dataFolder + QLatin1Char('/');
    // Mark present but derivation missing: the files were keyed through a derivation that can no
    // longer be reproduced.
    return QFile::exists(folder + derivedKeyingMarkName()) && !QFile::exists(folder + keyDerivationFileName());
}

std::optional<KeyDerivation> readKeyDerivation(const QString &dataFolder)
{
    QFile file(dataFolder + QLatin1Char('/') + keyDerivationFileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most kLongestDerivationText bytes are read, so an oversized file is cut short and
    // fromText judges the shortened text.
    return KeyDerivation::fromText(file.read(kLongestDerivationText));
}

LoginKey deriveLoginKey(const QString &dataFolder, const QString &password)
{
    LoginKey result;
    // Ready with an empty key: the files are plain.
    if (password.isEmpty())
        return result;
    // No derivation file means the old keying, where the password itself is the key text.
    if (!QFile::exists(dataFolder + QLatin1Char('/') + keyDerivationFileName())) {
        result.key = password;
        return result;
    }
    const std::optional<KeyDerivation> derivation = readKeyDerivation(dataFolder);
    if (!derivation) {
        result.outcome = LoginKey::DerivationUnreadable;
        return result;
    }
    // Stored before the bounds check so that loginKeyProblemText can quote the memory and passes
    // that were refused.
    result.derivation = *derivation;
    if (!derivation->withinBounds()) {
        result.outcome = LoginKey::DerivationTooCostly;
        return result;
    }
    result.key = derivation->rawKey(password);
    // An empty raw key is taken as the derivation failing to get its memory.
    if (result.key.isEmpty())
        result.outcome = LoginKey::DerivationFailed;
    return result;
}

std::optional<QString> loginKeyOf(const QString &dataFolder, const QString &password)
{
    const LoginKey result = deriveLoginKey(dataFolder, password);
    return result.outcome == LoginKey::Ready ? std::optional<QString>(result.key) : std::nullopt;
}

QString loginKeyProblemText(const LoginKey &result)
{
    // Bytes to MiB by a 20-bit shift, e.g. 268435456 bytes gives 256; two of the cases quote it.
    const qulonglong mebibytes = result.derivation.memoryBytes >> 20;
    switch (result.outcome) {
    case LoginKey::Ready:
        return {};
    case LoginKey::DerivationUnreadable:
        return QStringLiteral("密钥参数文件“%1”无法读取或已损坏，数据文件无法打开。").arg(keyDerivationFileName());
    case LoginKey::DerivationTooCostly:
        return QStringLiteral("密钥参数文件“%1”要求的计算量过大（%2 MiB内存，%3遍），不是本程序写的，拒绝使用。")
            .arg(keyDerivationFileName())
            .arg(mebibytes)
            .arg(qulonglong(result.derivation.passes));
    case LoginKey::DerivationFailed:
        return QStringLiteral("计算密钥需要%1 MiB内存，现在无法取得。请关闭其他程序后再登录。").arg(mebibytes);
    }
    return {};
}

PasswordChangeResult moveToDerivedKey(RecordDatabase &database, const QString &dataFolder, const QString &password,
                                      QString *derivedKey)
{
    const KeyDerivation derivation = KeyDerivation::fresh();
    const QString key = derivation.rawKey(password);
    // An empty password or key fails with NotWritten before any file is touched.
    if (password.isEmpty() || key.isEmpty())
        return PasswordChangeResult::failed(PasswordChangeResult::NotWritten);
    const PasswordChangeResult result = rekeyDataFolder(database, dataFolder, password, key, derivation);
    // *derivedKey is set only on Changed; it keeps its old value on Unfinished and on every
    // failure.
    if (result.outcome == PasswordChangeResult::Changed)
        *derivedKey = key;
    return result;
}

}  // namespace qm
