#pragma once

#include <QString>

namespace qm {

// A file name from a message made safe to write in a folder of ours: only
// its last path component, without "..", control characters or characters
// that file systems refuse; "附件" when nothing is left.
QString safeAttachmentFileName(const QString &name);

// The name offered when an attachment is saved: its safe name, with the
// extension of its content type when it has none of that type's (an
// embedded picture named by its Content-ID gets the file name the
// Content-ID begins with, or the type's extension added).
QString offeredFileName(const QString &name, const QString &contentType);

}  // namespace qm
