/*
 * Builds and reads back the program's diary file. writeDiaryFile works through the shared database
 * in the fixture's context, so it closes every open file first and ends with none open.
 * readDiaryFile uses a RecordDatabase of its own and leaves the context's database untouched.
 */
#include "support/diary_file.h"

#include <QFile>

namespace qm::test {

bool writeDiaryFile(ShellFixture &fixture, const QList<DiaryEntry> &entries)
{
    AppContext &context = fixture.context;
    const QString path = DiaryStore(context).path();
    context.database.closeAll();
    // Deleting the old file first means the written file holds only the given entries.
    QFile::remove(path + QStringLiteral(".edb"));
    const QList<FieldSpec> fields = {{QStringLiteral("标题"), FieldType::Text},
                                     {QStringLiteral("内容"), FieldType::Text},
                                     {QStringLiteral("日期"), FieldType::Text}};
    if (!RecordDatabase::create(path, context.loginKey, fields) || !context.database.open(path, context.loginKey))
        return false;
    context.database.makeCurrent(path);
    bool added = true;
    for (const DiaryEntry &entry : entries)
        added = context.database.addRecord({entry.title, entry.text, entry.day}) && added;
    context.database.closeAll();
    return added;
}

QList<DiaryEntry> readDiaryFile(ShellFixture &fixture)
{
    // A database of its own, so that the program's open files stay as they are.
    RecordDatabase database;
    const QString path = DiaryStore(fixture.context).path();
    QList<DiaryEntry> entries;
    if (!database.open(path, fixture.context.loginKey))
        return entries;
    database.makeCurrent(path);
    // Fields are read by 1-based position in the order writeDiaryFile creates them: 1 title, 2
    // text, 3 day.
    for (database.goFirst(); !database.afterLast(); database.skip(1))
        entries.append({database.recordNumber(), database.field(1).toString(), database.field(2).toString(),
                        database.field(3).toString()});
    return entries;
}

}  // namespace qm::test
