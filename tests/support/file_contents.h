#pragma once

#include <QByteArray>
#include <QString>

namespace qm::test {

// Writes a whole file, making its folders; false on failure.
bool writeFile(const QString &path, const QByteArray &content);

// The whole content of a file, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);

// While it lives, files this process writes cannot grow beyond `bytes`
// (a write past it fails as on a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    quint64 previous_;
};

}  // namespace qm::test
