#pragma once

#include <QString>

namespace qm {

// A file name from a message made safe to write in a folder of ours: only
// its last path component, without "..", control characters or characters
// that file systems refuse; "附件" when nothing is left.
QString safeAttachmentFileName(const QString &name);

}  // namespace qm
