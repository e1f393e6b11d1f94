#pragma once

#include <QFile>
#include <QString>

namespace qm {

// Writes bytes as the whole content of the file at path, replacing what it
// held (in place, not flushed to the disk). False when it cannot be opened or
// not all was written.
bool writeWholeFile(const QString &path, const QByteArray &bytes);

// Flushes a file's contents, or a folder's list of names, to the disk.
// False when it cannot be opened or flushed.
bool syncFile(const QString &path);
bool syncFolder(const QString &path);

// Renames from to to in one step, replacing a file already named to (also
// a read-only one; a symbolic link named to is replaced, not followed).
// False when the rename fails; nothing changed then.
bool renameOver(const QString &from, const QString &to);

// Removes the scratch files that ReplacementFile runs cut short by a kill
// left beside their targets: in folder, and in its sub-folders too when
// `below` (symbolic links not followed); only those of the target named
// `of` when that is given.
void removeScratchFiles(const QString &folder, bool below, const QString &of = {});

// A file written beside its final name under a scratch name and renamed over
// it only when complete, so that the final name always holds either the
// previous file or the whole new one. Dropped without commit(), the scratch
// file is removed.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString &target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the scratch file beside the target (whose folder must exist).
    bool open();
    // The scratch file, open for writing (and seeking) after open().
    QFile &device() { return file_; }
    // Flushes the scratch file to the disk and renames it over the target.
    // False when writing or renaming failed; the target is unchanged then.
    bool commit();

private:
    QString target_;
    QFile file_;
    bool committed_ = false;
};

}  // namespace qm
