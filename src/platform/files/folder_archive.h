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
        UnsafeName,          // path: the entry's name, which the reader does not accept
        Misplaced,           // path: the entry's name, whose place is taken by a folder, or its folder by a file or link
    };
    Outcome outcome = Done;
    QString path;
    // packFolder: the entries left out (symbolic links and special files),
    // named as the archive would have named them.
    QStringList skipped;
    bool ok() const { return outcome == Done; }
};

// Packs the regular files below folder into archive, names relative to the
// folder's parent (so they start with the folder's own name, "data/riji.edb").
// Order: a folder's files by name, then its sub-folders by name, each whole;
// sub-folders whose names start with "." are left out, empty folders are not
// recorded; symbolic links (to files or folders) and special files are not
// followed but left out and listed in `skipped`. A missing folder gives an
// archive of no files. The archive is written beside its name and renamed
// into place when complete, so a failed or killed run leaves any previous
// archive whole.
ArchiveResult packFolder(const QString &folder, const QString &archive, const ArchiveProgress &progress = {});

// Reads an archive of the folder named `folder` in steps: verify() reads
// everything and writes nothing; checkPlacement() compares the names with
// what a destination holds; extract() writes every file below a destination.
class ArchiveReader {
public:
    ArchiveReader(const QString &archive, const QString &folder);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Checks the whole archive: its format and version; that every name is
    // valid UTF-8 and relative, free of empty, "." and ".." parts (also with
    // "\" as a separator), of control characters and of a drive, lies below the folder (first part
    // the folder's name, at least one more), has no folder part starting
    // with "." and does not end in ".staged", and is neither repeated nor
    // the folder of another name; and that every entry decompresses to its
    // recorded size and checksum, with nothing after the last. UnsafeName
    // names the first name refused.
    ArchiveResult verify(const ArchiveProgress &progress = {});
    // After verify(): Misplaced when a name could not be put in place below
    // destination as it is: a folder holds its place, or a file or symbolic
    // link holds the place of one of its folders (a link could lead out),
    // except that the archive's folder itself may be a link to a folder.
    ArchiveResult checkPlacement(const QString &destination) const;
    // After verify(): writes every file below destination, making its
    // folders, as plain writes (not flushed, not replaced in one step): the
    // destination is a stage that a StagedReplacement commits. Files written
    // before a failure stay there for the stage's discarding.
    ArchiveResult extract(const QString &destination, const ArchiveProgress &progress = {});
    // The relative names read by verify(), in archive order.
    const QStringList &names() const { return names_; }

private:
    struct Entry;
    ArchiveResult readHeaderAndNames();
    bool readEntry(Entry *entry);
    bool decompress(const Entry &entry, QIODevice *sink, bool *sinkFailed);
    ArchiveResult damaged() const;
    bool isAcceptedName(const QString &name) const;

    QString archivePath_;
    QString folder_;
    QFile archive_;
    QStringList names_;
    qint64 contentsStart_ = 0;
    bool verified_ = false;
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace qm
