#pragma once

#include "platform/record_database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

// A text file of the content folder "data1": its fields (field 1 the key,
// the others texts) and every key the name reports read from it.
struct ContentLayout {
    QString name;             // the record file's name; its source is <name>.txt
    QList<FieldSpec> fields;  // in stored order
    QStringList keys;         // in record order
};

// "renge", "xg", "sejao", "81" and "scai", in that order.
const QList<ContentLayout> &contentLayouts();
const ContentLayout &contentLayout(const QString &name);

// The stroke file "xsi": the character (text), its stroke count (integer)
// and its stroke count as a surname (integer, 0 where the surname counts as
// the character does). A file of an earlier version has the first two only.
QList<FieldSpec> strokeFileFields();

// The records of one content file, read from its source text.
struct ContentSource {
    bool found = false;           // the source file could be read
    QList<QVariantList> records;  // one per key, in layout order; none when not found
    QStringList problems;         // one line per fault, naming the line or the key
};

// Reads a source text: UTF-8 lines "key<TAB>field<TAB>text", blank lines and
// lines starting with "#" left out. Every (key, field) of the layout must
// appear exactly once with a text; an unknown key or field, a pair given
// twice (the first counts), a missing or empty text and a malformed line are
// problems. Missing texts stay empty in the records.
ContentSource readContentSource(const QString &path, const ContentLayout &layout);

// Goes through the current record file from its first record and returns
// the number of the last record for which condition() holds, leaving the
// cursor on it; 0 when none holds (the cursor is then after the last record).
int lastMatchingRecord(RecordDatabase &database, const std::function<bool()> &condition);

}  // namespace qm
