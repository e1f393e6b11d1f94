/*
 * Keeps several open record files keyed by their cleaned path, one of them current, and forwards
 * navigation, reading and editing to the current file through currentFile_. Each forwarding method
 * does nothing, or returns zero, empty or false, when no file is current. Field positions here
 * count from 1 and are passed on counting from 0. Every change to files_ is followed by
 * setCurrent, so that currentFile_ never points at a file the map no longer holds.
 */
#include "platform/record_database.h"

#include "platform/record_file.h"

#include <QDir>

namespace qm {
namespace {

// The file on disk is the given path with ".edb" added: "data/clients" is stored as
// "data/clients.edb".
QString diskNameOf(const QString &path) { return path + QStringLiteral(".edb"); }
// Open files are looked up by the cleaned path, so "a/./b" and "a/b" reach the same entry.
QString keyOf(const QString &path) { return QDir::cleanPath(path); }

}  // namespace

RecordDatabase::RecordDatabase() = default;
RecordDatabase::~RecordDatabase() = default;

bool RecordDatabase::create(const QString &path, const QString &password, const QList<FieldSpec> &fields)
{
    return RecordFile::create(diskNameOf(path), password, fields);
}

bool RecordDatabase::open(const QString &path, const QString &password, RecordLoading loading)
{
    const QString key = keyOf(path);
    // Opening a path that is already open first drops the old file; setCurrent then refreshes
    // currentFile_ so it never keeps pointing at the removed file when this path was current.
    files_.remove(key);
    setCurrent(currentPath_);
    // On failure the path stays closed; currentPath_ is kept, but no file is current until that
    // path opens again.
    std::unique_ptr<RecordFile> file = RecordFile::open(diskNameOf(key), password, loading);
    if (!file)
        return false;
    files_.insert(key, std::shared_ptr<RecordFile>(std::move(file)));
    // Picks up the new file when the current path is this one; opening any other path leaves the
    // current file unchanged.
    setCurrent(currentPath_);
    return true;
}

void RecordDatabase::makeCurrent(const QString &path)
{
    const QString key = keyOf(path);
    // A path that is not open leaves the current file as it was.
    if (files_.contains(key))
        setCurrent(key);
}

void RecordDatabase::setCurrent(const QString &key)
{
    currentPath_ = key;
    auto it = files_.constFind(key);
    // Null for a key that is not open, the empty key included.
    currentFile_ = it == files_.constEnd() ? nullptr : it->get();
}

void RecordDatabase::close(const QString &path)
{
    const QString key = keyOf(path);
    files_.remove(key);
    // Closing another path keeps the current file.
    if (currentPath_ == key)
        setCurrent(QString());
}

void RecordDatabase::closeCurrent() { close(currentPath_); }

void RecordDatabase::closeAll()
{
    files_.clear();
    setCurrent(QString());
}

bool RecordDatabase::isOpen(const QString &path) const { return files_.contains(keyOf(path)); }

QString RecordDatabase::currentPath() const { return currentPath_; }

int RecordDatabase::recordCount() const
{
    RecordFile *file = current();
    return file ? file->count() : 0;
}

int RecordDatabase::recordNumber() const
{
    RecordFile *file = current();
    return file ? file->position() : 0;
}

void RecordDatabase::goFirst()
{
    if (RecordFile *file = current())
        file->setPosition(1);
}

void RecordDatabase::goLast()
{
    if (RecordFile *file = current())
        file->setPosition(std::max(1, file->count()));
}

void RecordDatabase::goTo(int number)
{
    if (RecordFile *file = current())
        file->setPosition(number);
}

void RecordDatabase::skip(int delta)
{
    if (RecordFile *file = current())
        file->setPosition(file->position() + delta);
}

bool RecordDatabase::beforeFirst() const
{
    RecordFile *file = current();
    // Also true for an empty file, whatever its position.
    return !file || file->position() < 1 || file->count() == 0;
}

bool RecordDatabase::afterLast() const
{
    RecordFile *file = current();
    return !file || file->position() > file->count();
}

QList<FieldSpec> RecordDatabase::fields() const
{
    RecordFile *file = current();
    return file ? file->fields() : QList<FieldSpec>();
}

QVariant RecordDatabase::field(int position) const
{
    RecordFile *file = current();
    // field(1) reads column 0.
    return file ? file->value(position - 1) : QVariant();
}

QVariant RecordDatabase::field(const QString &name) const
{
    RecordFile *file = current();
    return file ? file->value(file->column(name)) : QVariant();
}

qint64 RecordDatabase::byteSize(int position) const
{
    RecordFile *file = current();
    return file ? file->byteSize(position - 1) : 0;
}

bool RecordDatabase::isLargeValue(int position) const
{
    RecordFile *file = current();
    return file && file->isLargeValue(position - 1);
}

bool RecordDatabase::addRecord(const QVariantList &values)
{
    RecordFile *file = current();
    // A record added here gets origin key 0; copyMatching passes the source's keys instead.
    return file && file->append({values}, {0});
}

void RecordDatabase::modifyRecord(const QVariantList &values)
{
    if (RecordFile *file = current())
        file->modify(values);
}

void RecordDatabase::setField(int position, const QVariant &value)
{
    if (RecordFile *file = current())
        file->setValue(position - 1, value);
}

void RecordDatabase::markDeleted()
{
    if (RecordFile *file = current())
        file->markDeleted();
}

void RecordDatabase::pack()
{
    if (RecordFile *file = current())
        file->pack();
}

void RecordDatabase::removeAll()
{
    if (RecordFile *file = current())
        file->removeAll();
}

bool RecordDatabase::holdWrites()
{
    RecordFile *file = current();
    return file && file->holdWrites();
}

bool RecordDatabase::commitWrites()
{
    RecordFile *file = current();
    return file && file->commitWrites();
}

bool RecordDatabase::find(const std::function<bool()> &condition)
{
    RecordFile *file = current();
    if (!file)
        return false;
    const int count = file->count();
    // Scans from the current record, or from 1 when before the first, setting each as the position
    // so condition reads it, and stops at the first match. Without a match the position ends past
    // the last: with 5 records and position 3, records 3 to 5 are tried and the position becomes
    // 6, so afterLast is true.
    for (int number = std::max(1, file->position()); number <= count; ++number) {
        file->setPosition(number);
        if (condition())
            return true;
    }
    file->setPosition(count + 1);
    return false;
}

void RecordDatabase::copyMatching(const QString &targetPath, const std::function<bool()> &condition)
{
    RecordFile *source = current();
    if (!source)
        return;
    const QString targetKey = keyOf(targetPath);
    // A target that is not open is opened with the source's password; open leaves the source
    // current.
    if (!files_.contains(targetKey) && !open(targetKey, source->password()))
        return;
    QList<QVariantList> copies;
    QList<qint64> origins;
    const int kept = source->position();
    const int count = source->count();
    // Every record is tested, whatever the position. The matches are kept with their keys as
    // origins, then appended to the target in one call after the source's position is restored.
    for (int number = 1; number <= count; ++number) {
        source->setPosition(number);
        if (condition()) {
            copies.append(source->record());
            origins.append(source->key());
        }
    }
    source->setPosition(kept);
    files_.value(targetKey)->append(copies, origins);
}

qint64 RecordDatabase::recordKey() const
{
    RecordFile *file = current();
    return file ? file->key() : 0;
}

qint64 RecordDatabase::originKey() const
{
    RecordFile *file = current();
    return file ? file->origin() : 0;
}

void RecordDatabase::setPassword(const QString &newPassword)
{
    if (RecordFile *file = current())
        file->setPassword(newPassword);
}

QString RecordDatabase::password() const
{
    RecordFile *file = current();
    return file ? file->password() : QString();
}

QString RecordDatabase::diskName() const
{
    RecordFile *file = current();
    return file ? file->diskName() : QString();
}

}  // namespace qm
