#pragma once

#include "platform/files/folder_archive.h"

#include <QString>

namespace qm {

// Backup of the data folder into the archive "backup" and of the content
// folder into "backup1", both beside the program, and their restore over
// the program directory.

// Packs both folders (each archive replaced only when complete). Returns
// an empty text on success, otherwise the message naming what failed; the
// content folder is not packed after the data folder failed.
QString backUpUserFolders(const QString &programDir, const ArchiveProgress &progress = {});

// Verifies both archives whole before writing anything, then unpacks them
// over the program directory. Returns an empty text on success, otherwise
// the message naming what failed (a missing, damaged or foreign archive
// writes nothing).
QString restoreUserFolders(const QString &programDir, const ArchiveProgress &progress = {});

// The message for a failed archive run.
QString archiveFailureText(const ArchiveResult &result);

}  // namespace qm
