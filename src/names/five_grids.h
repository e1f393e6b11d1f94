#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

class RecordDatabase;

// The five grids of a personal name: 天格 (heaven), 人格 (person), 地格
// (earth), 外格 (outer) and 总格 (total), 0 where no grid was formed.
struct FiveGrids {
    int heaven = 0;
    int person = 0;
    int earth = 0;
    int outer = 0;
    int total = 0;
    bool heavenShown = false;  // the surname formed 天格
    bool personShown = false;  // the given name formed 人格 and 地格
    QString missing;           // the first character looked up that the stroke file lacks
};

// The stroke count of a character in the current record file, the stroke
// file: field 2 (truncated) of the last record whose field 1 is exactly the
// character; nullopt when no record holds it.
std::optional<int> strokeCount(RecordDatabase &database, const QString &character);

// The same for a character of a surname: field 3 of that record, the count
// of the surname's form (种 9 where the word counts 種 14), when the file has
// the field and it is above 0; else field 2.
std::optional<int> surnameStrokeCount(RecordDatabase &database, const QString &character);

// The characters of a name: one text per code point (a surrogate pair kept
// whole), so that a character outside GBK counts as one like any other.
QStringList nameCharacters(const QString &text);

// The five grids of a surname and a given name as typed, with the stroke
// file current. Each box is cut into its characters (nameCharacters): one,
// two or three characters are looked up; any other count forms no grid and
// counts no strokes. The surname's characters count as surnames
// (surnameStrokeCount). A one-character surname or given name forms its grids
// only when found (adding 1); two or three characters always form them, a
// missing character counting 0 (and named in `missing`, which callers show
// instead of the grids). 总格 sums the strokes of every character looked up;
// 外格 = 天格 + 地格 − 人格.
FiveGrids computeFiveGrids(RecordDatabase &database, const QString &surname, const QString &givenName);

}  // namespace qm
