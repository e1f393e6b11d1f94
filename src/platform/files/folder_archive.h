#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qm {

// The program's archive of a folder (format: docs/archive-format.md): every
// file below the folder, each name and each content compressed on its own
// with its size and checksum. Packing and unpacking stream: memory stays a
// few megabytes whatever the sizes of the files.

// Reports bytes done of bytes in all, now and then during a long run, on
// the running thread (the place to let window events run).
using ArchiveProgress = std::function<void(qint64 done, qint64 total)>;

struct ArchiveResult {
    enum Outcome {
        Done,
        CannotCreateFolder,  // path: the folder that could not be made
        CannotCreateFile,    // path: the file that could not be made
        CannotWrite,         // path: the file that could not be written
        CannotRead,          // path: the file that could not be read
        Missing,             // path: the archive, which does not exist
        Foreign,             // path: the archive, which is not one of ours
        NewerVersion,        // path: the archive, written by a later version
        Damaged,             // path: the archive, cut short or changed
        UnsafeName,          // path: the entry's name, which would leave the destination
    };
    Outcome outcome = Done;
    QString path;
    bool ok() const { return outcome == Done; }
};

// Packs every file below folder into archive, names relative to the
// folder's parent (so they start with the folder's own name, "data/riji.edb").
// Order: a folder's files by name, then its sub-folders by name, each whole;
// sub-folders whose names start with "." are left out, empty folders are not
// recorded. A missing folder gives an archive of no files. The archive is
// written beside its name and renamed into place when complete, so a failed
// or killed run leaves any previous archive whole.
ArchiveResult packFolder(const QString &folder, const QString &archive, const ArchiveProgress &progress = {});

// Reads an archive back into a destination folder in two steps: verify()
// reads everything and writes nothing; extract() writes each file below the
// destination, replacing a file of the same name in one step (also a
// read-only one). Files of the destination not in the archive stay as they are.
class ArchiveReader {
public:
    ArchiveReader(const QString &archive, const QString &destination);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Checks the whole archive: its format and version, that every name is
    // relative, free of "..", and stays below the destination, and that every
    // entry decompresses to its recorded size and checksum, with nothing after
    // the last.
    ArchiveResult verify(const ArchiveProgress &progress = {});
    // Writes every file; only after verify() succeeded. Entries written
    // before a failure stay written.
    ArchiveResult extract(const ArchiveProgress &progress = {});
    // The relative names read by verify(), in archive order.
    const QStringList &names() const { return names_; }

private:
    struct Entry;
    ArchiveResult readHeaderAndNames();
    bool readEntry(Entry *entry);
    bool decompress(const Entry &entry, QIODevice *sink, bool *sinkFailed);
    ArchiveResult damaged() const;
    bool staysInside(const QString &name) const;

    QString archivePath_;
    QString destination_;
    QFile archive_;
    QStringList names_;
    qint64 contentsStart_ = 0;
    bool verified_ = false;
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace qm
