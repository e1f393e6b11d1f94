#pragma once

#include "diary/diary_store.h"
#include "support/fake_services.h"

#include <QList>

namespace qm::test {

// Creates the diary file of the fixture's program (title, text, day: three
// text fields, keyed with the login password) holding `entries` in order,
// replacing any diary file there. The database is left with no file open.
bool writeDiaryFile(ShellFixture &fixture, const QList<DiaryEntry> &entries);

// Every entry of the fixture's diary file, in file order, read without
// touching the files the program has open.
QList<DiaryEntry> readDiaryFile(ShellFixture &fixture);

}  // namespace qm::test
