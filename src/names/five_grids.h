#pragma once

#include <QString>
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

// The five grids of a surname and a given name as typed, with the stroke
// file current. Each box is cut by its length in GBK bytes: 2, 4 or 6 bytes
// are one, two or three characters; any other length forms no grid and
// counts no strokes. A one-character surname or given name forms its grids
// only when found (adding 1); two or three characters always form them, a
// missing character counting 0 (and named in `missing`). 总格 sums the strokes of every character
// looked up; 外格 = 天格 + 地格 − 人格.
FiveGrids computeFiveGrids(RecordDatabase &database, const QString &surname, const QString &givenName);

}  // namespace qm
