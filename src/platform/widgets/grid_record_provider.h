#pragma once

#include "platform/field_presentation.h"
#include "platform/record_database.h"
#include "platform/widgets/grid_content.h"

#include <QString>

namespace qm {

// Replaces content with the records of the record file diskName (its name
// with ".edb") opened with password: a bold heading row of the fields'
// headings, then one row per record, every cell bordered and showing the
// presentation's valueText(), or a picture for a byte array that holds one.
// The file stays open and serves each record's cells when they are asked
// for, so a change made through another handle shows at the next ask.
// False, with content emptied, when the file cannot be opened.
bool loadRecordFileIntoGrid(GridContent &content, const QString &diskName, const QString &password,
                            const FieldPresentation &presentation = {});

}  // namespace qm
