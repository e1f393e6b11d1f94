#pragma once

#include <QString>

namespace qm {

// Where the program reads what it ships and keeps what each user writes.
//
// The rule, decided once at start-up by decideProgramFolders():
// - portable: the executable's folder holds a folder "data" and both are
//   writable (what scripts/run.sh lays out, or a copy on a USB stick).
//   Everything lies in the executable's folder, as in every earlier version.
// - installed: otherwise. The user's folder is $XDG_DATA_HOME/quillmere
//   (~/.local/share/quillmere by default), the scratch folder
//   $XDG_CACHE_HOME/quillmere (~/.cache/quillmere), both made mode 0700;
//   backups go to the documents folder until the user chooses another.
// The shipped files are read from the executable's folder when it holds
// the pictures, else from <prefix>/share/quillmere beside <prefix>/bin.
struct ProgramFolders {
    // Read-only shipped files: "pictures", the grid layouts in "data", the
    // content folder "data1". Never written by the program.
    QString shipped;
    // The user's folder: the data folder "data", the user's own copies of
    // content files in "data1", the stage of a restore or password change
    // (".staged") and the backup folder last chosen.
    QString user;
    // Files written for the moment: the HTML view's page and its parts, the
    // attachments of a mail being forwarded.
    QString scratch;
    // Where the backup archives go until the user chooses a folder.
    QString defaultArchives;
    bool portable = false;

    // Everything in one folder, the portable layout.
    static ProgramFolders allIn(const QString &folder);
};

// What the rule reads of the user's environment.
struct FolderEnvironment {
    QString home;       // $HOME
    QString dataHome;   // $XDG_DATA_HOME, may be empty
    QString cacheHome;  // $XDG_CACHE_HOME, may be empty
    QString documents;  // the user's documents folder when it exists, else empty

    // The running process's environment.
    static FolderEnvironment current();
};

// What the rule reads of the executable's folder.
struct ProgramFolderFacts {
    QString executableDir;
    bool holdsWritableData = false;  // a folder "data" in it, both writable by this user
    bool holdsPictures = false;      // a folder "pictures" in it: the shipped files lie there

    // As they are on the disk now.
    static ProgramFolderFacts of(const QString &executableDir);
};

// Decides the folders (see ProgramFolders). Relative XDG variables are
// ignored, as the XDG base directory rules ask. Without a cache folder the
// scratch folder is the user's folder; without a home and without
// $XDG_DATA_HOME the installed layout has no user folder: user is empty.
ProgramFolders decideProgramFolders(const ProgramFolderFacts &program, const FolderEnvironment &environment);

// Makes folder (and its missing parents) with the new folder itself
// private to the user, mode 0700. An existing folder is left as it is.
// False when it cannot be made.
bool makePrivateFolder(const QString &folder);

// The path (without ".edb") of the user's own copy of the content file
// name, copied from the shipped one when the user has none yet, so that it
// can be changed; empty when it cannot be copied.
QString userCopyOfContentFile(const ProgramFolders &folders, const QString &name);

}  // namespace qm
