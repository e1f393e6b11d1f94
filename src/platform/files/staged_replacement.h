#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// Replaces several files below one folder all together or not at all, also
// when the process is killed or the machine stops at any moment.
//
// A file is named by its path relative to the folder, "/" between parts
// ("friend.edb", "data/sub/x.txt"); no part is empty, "." or "..".
// Replacements are written into the stage, the folder's hidden sub-folder
// ".staged" (stagedPath(name), below stagedRoot()). commit() flushes them,
// writes the list of names into the marker ".staged/commit" (complete
// before it appears under that name), renames every staged file over its
// original (making missing folders on the way, and removing a rollback
// journal "-journal" left beside the original, which belongs to the content
// replaced), then removes the marker and the stage. The marker is the point
// of no return: recover() moves in whatever staged files a run interrupted
// after it left behind, and discards a stage without a marker, which leaves
// every original untouched.
class StagedReplacement {
public:
    explicit StagedReplacement(const QString &folder);

    // Recovers an earlier interrupted run, then makes an empty stage. False
    // when either fails.
    bool begin();
    // Where the replacement of the named file is to be written (its folders
    // below the stage are the caller's to make).
    QString stagedPath(const QString &name) const;
    // The folder of the staged files: stagedPath(name) is stagedRoot() + "/" + name.
    QString stagedRoot() const;
    // Replaces each named file by its staged file. False when nothing was
    // replaced: a name is not a relative path as above, a
    // staged file is missing, or the stage could not be made durable; the
    // stage is discarded then. True once the marker is written, even if
    // moving the files in fails midway: recover() finishes that later.
    bool commit(const QStringList &names);
    // Removes the stage and everything in it, unless a marker makes it
    // committed.
    void discard();

    // Finishes or undoes an interrupted run in folder, as described above.
    // False when a committed run could not be finished (the marker stays
    // for the next try) or the marker cannot be read.
    static bool recover(const QString &folder);

private:
    QString folder_;
    QString stage_;
};

}  // namespace qm
