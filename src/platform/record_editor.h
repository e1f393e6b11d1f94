#pragma once

#include <QString>

class QWidget;

namespace qm {

class RecordDatabase;

// The record editor: a modal dialog titled `title` over the current record
// file of `database`, one table row per record and one column per field.
// The user browses the records and edits field values in place; each edit
// is written to its record at once, converted to the field's type (text
// that is no number gives 0). Logical fields are check boxes; byte-array
// fields show their size and are not edited. Records are neither added
// nor removed. Returns when the user closes the dialog; the cursor is then
// on the record last read or edited.
void runRecordEditor(RecordDatabase &database, const QString &title, QWidget *parent);

}  // namespace qm
