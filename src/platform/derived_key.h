#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// One memory-hard derivation (Argon2id) of a 256-bit record-file key from a
// password. Its salt and costs are not secret: they are kept in a small
// plain file beside the keyed files, so that the key can be derived again
// from the password alone.
struct KeyDerivation {
    QByteArray salt;          // kSaltSize random bytes
    quint64 passes = 0;       // Argon2id time cost
    quint64 memoryBytes = 0;  // Argon2id memory cost

    static constexpr int kSaltSize = 16;
    // The most a derivation file may ask for: this much memory, and this
    // much work (passes × memory; 8 GiB·passes take about five seconds
    // where the program's own 192 MiB × 3 take a third of one). A file asking
    // more is not one the program wrote, and would hold the login for hours.
    static constexpr quint64 kMostMemoryBytes = quint64(4) << 30;
    static constexpr quint64 kMostWork = quint64(8) << 30;

    // A random salt with the program's costs: 192 MiB and three passes,
    // about 0.33 s on one idle core of the machine the program was tuned on.
    // A folder keeps the costs it was keyed with until its password changes.
    static KeyDerivation fresh();
    // The text form kept on disk, and its reading; nothing when the text is
    // not one written by toText() or its costs are out of Argon2id's range
    // (costs within that range but beyond the bounds above are read, so that
    // a refusal can name them: see withinBounds()).
    QByteArray toText() const;
    static std::optional<KeyDerivation> fromText(const QByteArray &text);
    // False when the costs exceed kMostMemoryBytes or kMostWork.
    bool withinBounds() const;

    // The key in the raw-key form x'<64 hex digits>' that record files take
    // as their key (see isRawRecordKey()). Empty when the costs are not
    // withinBounds() or the derivation fails (the memory cannot be had).
    QString rawKey(const QString &password) const;

    bool operator==(const KeyDerivation &) const = default;
};

// True for a key text in the raw-key form x'<64 hex digits>': such a key is
// the file's page key itself and runs no derivation of its own; any other
// key text is a password from which the file's own salt derives the key.
bool isRawRecordKey(const QString &key);

}  // namespace qm
