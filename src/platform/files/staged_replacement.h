#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// What a recovery (or the moving-in after a commit) left behind: Settled
// when no stage remains; otherwise the commit marker stays for the next
// try, `file` names the file concerned (relative, as below) and `error` is
// the system's error number (0 when there is none).
struct StageRecovery {
    enum Outcome {
        Settled,
        CannotMoveIn,      // file: a staged file that could not replace its original
        MarkerUnreadable,  // the commit marker cannot be read
        CannotFlush,       // the moved files or the marker's removal could not be made durable
    };
    Outcome outcome = Settled;
    QString file;
    int error = 0;
    bool ok() const { return outcome == Settled; }
};

// Replaces several files below one folder all together or not at all, also
// when the process is killed or the machine stops at any moment.
//
// A file is named by its path relative to the folder, "/" between parts
// ("friend.edb", "data/sub/x.txt"); no part is empty, "." or "..", and no
// name holds a control character.
// Replacements are written into the stage (stagedPath(name), below
// stagedRoot(name)): the folder's hidden sub-folder ".staged", except that
// the names below one of the sub-folders given as `ownStages` ("data") are
// staged inside that sub-folder (its hidden ".staged-outer"), so that each
// file is staged on the file system of its original (also when the
// sub-folder is a mount or a link) and moves in by a rename. commit()
// flushes them, writes the list of names into the marker ".staged/commit"
// (complete before it appears under that name), renames every staged file
// over its original (making missing folders on the way, and removing a
// rollback journal "-journal" left beside the original, which belongs to
// the content replaced), then removes the marker and the stages. The
// marker is the point of no return: recover() moves in whatever staged
// files a run interrupted after it left behind, and discards stages
// without a marker, which leaves every original untouched.
class StagedReplacement {
public:
    explicit StagedReplacement(const QString &folder, const QStringList &ownStages = {});

    // Recovers an earlier interrupted run, then makes an empty stage. False
    // when either fails.
    bool begin();
    // Where the replacement of the named file is to be written (its folders
    // below the stage are the caller's to make).
    QString stagedPath(const QString &name) const;
    // The folder below which name is staged: stagedPath(name) is
    // stagedRoot(name) + "/" + name. Only the first part of name counts, so
    // the root of a sub-folder's names is stagedRoot("data").
    QString stagedRoot(const QString &name = {}) const;
    // Replaces each named file by its staged file. False when nothing was
    // replaced: a name is not a relative path as above, a
    // staged file is missing, or the stage could not be made durable; the
    // stage is discarded then. True once the marker is written, even if
    // moving the files in fails midway: movingIn() says what is left, and
    // recover() finishes it later.
    bool commit(const QStringList &names);
    // What the moving-in of the last commit() left (Settled before one).
    const StageRecovery &movingIn() const { return movingIn_; }
    // Removes the stages and everything in them, unless a marker makes them
    // committed.
    void discard();

    // Finishes or undoes an interrupted run in folder, as described above
    // (ownStages as given to the run).
    static StageRecovery recover(const QString &folder, const QStringList &ownStages = {});
    // True while a committed run in folder is not finished.
    static bool isCommitted(const QString &folder);

private:
    QString folder_;
    QStringList ownStages_;
    StageRecovery movingIn_;
};

}  // namespace qm
