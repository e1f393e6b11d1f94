#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qm::test {

// An archive written straight from the documented format
// (docs/archive-format.md), for names and versions our writer never makes:
// each pair is a file's name and its content.
QByteArray handMadeArchive(const QList<QPair<QByteArray, QByteArray>> &files, quint32 version = 1);

}  // namespace qm::test
