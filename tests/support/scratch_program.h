#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qm::test {

// A private copy of the built program folder (artwork, "data", ...), so that
// a test can change user files freely. Removed with the object.
class ScratchProgram {
public:
    ScratchProgram();
    bool isValid() const { return valid_; }
    QString dir() const { return dir_.path(); }
    QString dataPath(const QString &name) const { return dir() + QStringLiteral("/data/") + name; }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// Copies a folder tree; false on the first failure.
bool copyTree(const QString &from, const QString &to);

}  // namespace qm::test
