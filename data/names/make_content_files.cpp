// Lays out the content folder "data1": the stroke file "xsi" from the stroke
// list, and the five text files from their sources content/<name>.txt, all
// keyed with the content password.
//
// usage: make_content_files STROKE_LIST SOURCE_FOLDER CONTENT_FOLDER LAST_STROKES
//
// A file is written only when its records differ from the wanted ones, into
// a new file renamed into place. The stroke file is the one file the user
// edits (through the record editor): it is replaced only while it still holds
// exactly what this tool wrote last time (a copy of its list is kept in LAST_STROKES); an edited
// one is left as it is. A missing source gives a text file without records.
#include "names/content_files.h"
#include "platform/record_file.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <cstdio>

using namespace qm;

namespace {

void say(const QString &text)
{
    std::printf("make_content_files: %s\n", qPrintable(text));
}

QString diskName(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".edb");
}

// The records of a record file; nullopt when it cannot be opened.
std::optional<QList<QVariantList>> storedRecords(const QString &disk)
{
    if (!QFile::exists(disk))
        return std::nullopt;
    const auto file = RecordFile::open(disk, AppContext::contentPassword());
    if (!file)
        return std::nullopt;
    QList<QVariantList> records;
    for (int position = 1; position <= file->count(); ++position) {
        file->setPosition(position);
        records.append(file->record());
    }
    return records;
}

// The records as the file stores them, to compare like with like.
QList<QVariantList> asStored(const QList<QVariantList> &records, const QList<FieldSpec> &fields)
{
    QList<QVariantList> converted;
    for (const QVariantList &record : records) {
        QVariantList values;
        for (int column = 0; column < fields.size(); ++column)
            values.append(RecordFile::converted(record.value(column), fields[column].type));
        converted.append(values);
    }
    return converted;
}

bool writeFile(const QString &disk, const QList<FieldSpec> &fields, const QList<QVariantList> &records)
{
    const QString fresh = disk + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!RecordFile::create(fresh, AppContext::contentPassword(), fields))
        return false;
    {
        const auto file = RecordFile::open(fresh, AppContext::contentPassword());
        if (!file || (!records.isEmpty() && !file->append(records, QList<qint64>(records.size(), 0))))
            return false;
    }
    QFile::remove(disk);
    return QFile::rename(fresh, disk);
}

std::optional<QList<QVariantList>> readStrokeList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QList<QVariantList> records;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // character, form, strokes; then the surname's form and strokes where it has one
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 3 && parts.size() != 5)
            return std::nullopt;
        records.append({parts[0], parts[2].toLongLong(), parts.size() == 5 ? parts[4].toLongLong() : 0});
    }
    return records;
}

// Keeps a copy of the stroke list the stroke file was last written from.
bool rememberStrokeList(const QString &strokeList, const QString &lastStrokes)
{
    QFile::remove(lastStrokes);
    return QFile::copy(strokeList, lastStrokes);
}

// The stroke file the user edited, brought up to a new list without undoing
// an edit: a count that still holds what this tool wrote last takes the new
// count, and a character new to the list (neither in the file nor in what was
// written last) is added at the end. Everything else stays as the user left it.
QList<QVariantList> mergedStrokes(const QList<QVariantList> &stored, const QList<QVariantList> &written,
                                  const QList<QVariantList> &wanted)
{
    QHash<QString, QVariantList> writtenCounts, wantedCounts;
    for (const QVariantList &record : written)
        writtenCounts.insert(record.value(0).toString(), record);
    for (const QVariantList &record : wanted)
        wantedCounts.insert(record.value(0).toString(), record);
    QList<QVariantList> merged;
    QSet<QString> held;
    for (QVariantList record : stored) {
        const QString character = record.value(0).toString();
        held.insert(character);
        const auto was = writtenCounts.constFind(character);
        const auto now = wantedCounts.constFind(character);
        if (was != writtenCounts.constEnd() && now != wantedCounts.constEnd()) {
            for (qsizetype column = 1; column < record.size(); ++column) {
                if (record[column] == was->value(column))
                    record[column] = now->value(column);
            }
        }
        merged.append(record);
    }
    for (const QVariantList &record : wanted) {
        const QString character = record.value(0).toString();
        if (!held.contains(character) && !writtenCounts.contains(character)) {
            held.insert(character);
            merged.append(record);
        }
    }
    return merged;
}

bool layOutStrokeFile(const QString &folder, const QString &strokeList, const QString &lastStrokes)
{
    const QList<FieldSpec> fields = strokeFileFields();
    const auto list = readStrokeList(strokeList);
    if (!list) {
        say(QStringLiteral("cannot read the stroke list %1").arg(strokeList));
        return false;
    }
    const QList<QVariantList> wanted = asStored(*list, fields);
    const QString disk = diskName(folder, QStringLiteral("xsi"));
    // A file of an earlier version lacks the surname counts: read as 0.
    auto stored = storedRecords(disk);
    if (stored)
        stored = asStored(*stored, fields);
    if (stored && *stored == wanted)
        return rememberStrokeList(strokeList, lastStrokes);
    QList<QVariantList> records = wanted;
    if (QFile::exists(disk)) {
        if (!stored) {
            say(QStringLiteral("kept %1: it cannot be read").arg(disk));
            return true;
        }
        const auto lastList = readStrokeList(lastStrokes);
        const QList<QVariantList> written = lastList ? asStored(*lastList, fields) : QList<QVariantList>();
        if (!lastList || *stored != written) {
            records = mergedStrokes(*stored, written, wanted);
            if (records == *stored) {
                say(QStringLiteral("kept %1: it was changed in the program folder").arg(disk));
                return rememberStrokeList(strokeList, lastStrokes);
            }
            say(QStringLiteral("kept the changes made to %1 in the program folder").arg(disk));
        }
    }
    if (!writeFile(disk, fields, records)) {
        say(QStringLiteral("cannot write %1").arg(disk));
        return false;
    }
    say(QStringLiteral("wrote %1 (%2 characters)").arg(disk).arg(records.size()));
    return rememberStrokeList(strokeList, lastStrokes);
}

bool layOutTextFile(const QString &folder, const QString &sources, const ContentLayout &layout)
{
    const QString sourcePath = sources + QLatin1Char('/') + layout.name + QStringLiteral(".txt");
    const ContentSource source = readContentSource(sourcePath, layout);
    if (!source.found)
        say(QStringLiteral("no source %1: %2 holds no records").arg(sourcePath, layout.name));
    for (const QString &problem : source.problems)
        say(QStringLiteral("%1: %2").arg(sourcePath, problem));
    const QList<QVariantList> wanted = asStored(source.records, layout.fields);
    const QString disk = diskName(folder, layout.name);
    if (storedRecords(disk) == wanted)
        return true;
    if (!writeFile(disk, layout.fields, wanted)) {
        say(QStringLiteral("cannot write %1").arg(disk));
        return false;
    }
    say(QStringLiteral("wrote %1 (%2 records)").arg(disk).arg(wanted.size()));
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_content_files STROKE_LIST SOURCE_FOLDER CONTENT_FOLDER LAST_STROKES\n");
        return 2;
    }
    const QString strokeList = QString::fromLocal8Bit(argv[1]);
    const QString sources = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString lastStrokes = QString::fromLocal8Bit(argv[4]);
    if (!QDir().mkpath(folder)) {
        say(QStringLiteral("cannot make %1").arg(folder));
        return 1;
    }
    bool ok = layOutStrokeFile(folder, strokeList, lastStrokes);
    for (const ContentLayout &layout : contentLayouts())
        ok = layOutTextFile(folder, sources, layout) && ok;
    return ok ? 0 : 1;
}
