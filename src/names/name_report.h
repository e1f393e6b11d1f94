#pragma once

#include "names/five_grids.h"

#include <QString>
#include <optional>

namespace qm {

struct AppContext;

struct PersonalReport {
    QString threeTalentKey;  // the element names of 天格, 人格 and 地格, e.g. "木火土"
    QString text;            // lines broken by CR LF
};

// The personal report of a name whose grids were computed: reduces
// grids.total into 1..80 in place, then reads the texts keyed by the grids'
// elements and digits from the content files (each opened with the content
// password, made current and closed again). A missing file or key leaves its
// text empty; the headings are always written.
PersonalReport personalReport(AppContext &context, const QString &surname, const QString &givenName, FiveGrids &grids);

// The company report of a name of at most ten characters (code points):
// the stroke sum of its characters, reduced into 1..80, with that number's
// company text and verdict. Opens and closes the stroke file and the number
// file. Refused, with nothing written, for more than ten characters
// (TooLong, no file opened) and for a character the stroke file lacks
// (CharacterMissing, the character in `missing`).
struct CompanyReport {
    enum class Outcome { Written, TooLong, CharacterMissing };
    Outcome outcome = Outcome::Written;
    QString text;     // the report, when written
    QString missing;  // CharacterMissing: the first character the stroke file lacks
};
CompanyReport companyReport(AppContext &context, const QString &companyName);

}  // namespace qm
