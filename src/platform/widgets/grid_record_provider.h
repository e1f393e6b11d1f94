#pragma once

#include "platform/field_presentation.h"
#include "platform/record_database.h"
#include "platform/widgets/grid_content.h"

#include <QString>
#include <QVariant>

namespace qm {

// Replaces content with the records of the record file diskName (its name
// with ".edb") opened with password: a bold heading row of the fields'
// headings, then one row per record, every cell bordered. False, with
// content emptied, when the file cannot be opened.
bool loadRecordFileIntoGrid(GridContent &content, const QString &diskName, const QString &password,
                            const FieldPresentation &presentation = {});

// The text a grid cell shows for a value of the field. Byte arrays show their
// size; pictures among them are shown as pictures instead.
QString gridValueText(const QVariant &value, const FieldSpec &field, const FieldPresentation &presentation);

}  // namespace qm
