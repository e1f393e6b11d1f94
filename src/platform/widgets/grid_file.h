#pragma once

#include "platform/widgets/grid_content.h"

#include <QString>

namespace qm {

// Reads a grid file (".grd", described in docs/grid-files.md) into content:
// its layout and fixed cells replace everything content held. False, with
// content untouched, when the file is missing, unreadable or not a grid file.
// Entries of a grid file that make no sense (a row 0, a negative width) are
// skipped.
bool readGridFile(const QString &path, GridContent &content);

}  // namespace qm
