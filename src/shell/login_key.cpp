#include "shell/login_key.h"

#include "shell/password_change.h"

#include <QFile>

namespace qm {
namespace {

// Larger than any derivation file: a bigger one is not ours.
constexpr qint64 kLongestDerivationText = 4096;

}  // namespace

std::optional<KeyDerivation> readKeyDerivation(const QString &dataFolder)
{
    QFile file(dataFolder + QLatin1Char('/') + keyDerivationFileName());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return KeyDerivation::fromText(file.read(kLongestDerivationText));
}

std::optional<QString> loginKeyOf(const QString &dataFolder, const QString &password)
{
    if (password.isEmpty())
        return QString();
    if (!QFile::exists(dataFolder + QLatin1Char('/') + keyDerivationFileName()))
        return password;
    const std::optional<KeyDerivation> derivation = readKeyDerivation(dataFolder);
    if (!derivation)
        return std::nullopt;
    const QString key = derivation->rawKey(password);
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

std::optional<QString> moveToDerivedKey(RecordDatabase &database, const QString &dataFolder, const QString &password)
{
    const KeyDerivation derivation = KeyDerivation::fresh();
    const QString key = derivation.rawKey(password);
    if (password.isEmpty() || key.isEmpty())
        return std::nullopt;
    if (rekeyDataFolder(database, dataFolder, password, key, derivation).outcome != PasswordChangeResult::Changed)
        return std::nullopt;
    return key;
}

}  // namespace qm
