/*
 * Looks up stroke counts in the current stroke record file and combines them into the five grids
 * of a name. strokesOfBox cuts a box's text into characters, looks each one up with the function
 * it is given and records the first miss. computeFiveGrids runs it on the surname with the surname
 * lookup and on the given name with the plain lookup, then works out the grids from the two count
 * lists.
 */
#include "names/five_grids.h"

#include "names/content_files.h"
#include "platform/record_database.h"

#include <QList>
#include <QStringList>

namespace qm {

namespace {

// The strokes of the characters of a box; empty for more than three.
struct BoxStrokes {
    QList<int> counts;   // per character, 0 when missing
    bool found = false;  // for one character: it was found
    QString missing;     // the first character not found
};

using StrokeLookup = std::optional<int> (*)(RecordDatabase &, const QString &);

// The lookup comes in as a function pointer, so the surname box can use surnameStrokeCount and the
// given-name box strokeCount.
BoxStrokes strokesOfBox(RecordDatabase &database, const QString &text, StrokeLookup lookUp)
{
    BoxStrokes box;
    QStringList characters = nameCharacters(text);
    // An emptied list yields no counts and found true; computeFiveGrids forms no grid from it.
    if (characters.size() > 3)
        characters.clear();
    for (const QString &character : std::as_const(characters)) {
        const std::optional<int> count = lookUp(database, character);
        if (!count && box.missing.isEmpty())
            box.missing = character;
        // A missing character still adds 0, so counts keeps one entry per character.
        box.counts.append(count.value_or(0));
    }
    box.found = box.missing.isEmpty();
    return box;
}

int sum(const QList<int> &counts)
{
    int total = 0;
    for (const int count : counts)
        total += count;
    return total;
}

}  // namespace

QStringList nameCharacters(const QString &text)
{
    QStringList characters;
    // toUcs4 joins surrogate pairs into single code points, so each one becomes a single text.
    for (const char32_t character : text.toUcs4())
        characters.append(QString::fromUcs4(&character, 1));
    return characters;
}

std::optional<int> strokeCount(RecordDatabase &database, const QString &character)
{
    if (lastMatchingRecord(database, [&] { return database.field(1).toString() == character; }) == 0)
        return std::nullopt;
    // Field 2 is read as a double and truncated by the cast.
    return static_cast<int>(database.field(2).toDouble());
}

std::optional<int> surnameStrokeCount(RecordDatabase &database, const QString &character)
{
    if (lastMatchingRecord(database, [&] { return database.field(1).toString() == character; }) == 0)
        return std::nullopt;
    // A two-field file has no field 3, so the count falls back to field 2.
    const int asSurname = database.fields().size() >= 3 ? static_cast<int>(database.field(3).toDouble()) : 0;
    return asSurname > 0 ? asSurname : static_cast<int>(database.field(2).toDouble());
}

FiveGrids computeFiveGrids(RecordDatabase &database, const QString &surname, const QString &givenName)
{
    FiveGrids grids;
    const BoxStrokes family = strokesOfBox(database, surname, surnameStrokeCount);
    int lastFamily = 0;
    // A one-character surname of 8 strokes gives 天格 9 and keeps 8 for 人格.
    if (family.counts.size() == 1) {
        if (family.found) {
            grids.heaven = family.counts[0] + 1;
            grids.heavenShown = true;
            lastFamily = family.counts[0];
        }
    } else if (!family.counts.isEmpty()) {
        // With two or three characters, 天格 is their plain sum and the last character's count goes
        // into 人格.
        grids.heaven = sum(family.counts);
        grids.heavenShown = true;
        lastFamily = family.counts.last();
    }

    const BoxStrokes given = strokesOfBox(database, givenName, strokeCount);
    if (given.counts.size() == 1) {
        if (given.found) {
            // For a surname of 8: a given name of 5 gives 人格 13 and 地格 6; given names of 5 and 7
            // give 人格 13 and 地格 12.
            grids.earth = given.counts[0] + 1;
            grids.person = given.counts[0] + lastFamily;
            grids.personShown = true;
        }
    } else if (!given.counts.isEmpty()) {
        grids.person = lastFamily + given.counts[0];
        grids.earth = sum(given.counts);
        grids.personShown = true;
    }

    grids.missing = family.missing.isEmpty() ? given.missing : family.missing;
    grids.total = sum(family.counts) + sum(given.counts);
    // Continuing the example 天格 9, 人格 13, 地格 6, this gives 2; it is 0 when neither box forms a
    // grid.
    grids.outer = grids.heaven + grids.earth - grids.person;
    return grids;
}

}  // namespace qm
