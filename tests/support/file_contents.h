#pragma once

#include <QByteArray>
#include <QString>

namespace qm::test {

// Writes a whole file, making its folders; false on failure.
bool writeFile(const QString &path, const QByteArray &content);

// The whole content of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);

}  // namespace qm::test
