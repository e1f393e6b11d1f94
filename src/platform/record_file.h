#pragma once

#include "platform/record_database.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace qm {

// The cached records of a file, row-major; a byte-array cell holds the
// value's size (a qint64) and the cell of a large text is invalid: those
// values stay in the file until read.
struct RecordRows {
    std::vector<qint64> ids;
    std::vector<qint64> origins;
    std::vector<char> deleted;
    std::vector<QVariant> cells;
    qint64 loadedTextBytes = 0;  // UTF-8 bytes of the texts read when loading
    void clear();
};

// One open record file: its database connection, its field list, a cursor
// and a cache of its records. Memory follows the number of records, not the
// size of their values: a text larger than kLargeValueBytes is stored apart
// from its record (table qm_large), so that opening never reads it, and
// each value() reads it from the file; byte arrays stay in their records,
// are cached by their size only and are read the same way; every other
// value, smaller texts included, is loaded with its record in one pass when
// the file is opened. Every write goes to the file first (one durable
// transaction that also counts the file's changes) and then to the cache.
// Writes through another RecordFile of the same file in this process make
// the cache reload on its next use. Appending to a file whose cache is not
// loaded (see RecordLoading::WhenNeeded) writes to the file only and
// leaves the cache unloaded. When a file is closed its cache is kept
// and taken up again by the next opening, as long as the file's change count
// and disk identity show that it was not changed since; the caches of closed
// files take at most 32 MB together, the oldest closed going first.
//
// Columns are addressed 0-based here; positions are 1-based record numbers,
// 0 before the first and count + 1 after the last.
class RecordFile {
public:
    // A text larger than this (in UTF-8) stays in the file until read, as
    // every byte array does.
    static constexpr qint64 kLargeValueBytes = 1024;

    // password is a key text (see isRawRecordKey()): a raw key is the page key
    // itself, a password runs the file's own derivation. Fails (nullptr) on a
    // wrong key, a missing, foreign or corrupt file. A cache kept from an
    // earlier opening is taken up either way; otherwise loading decides
    // whether the records are read now.
    static std::unique_ptr<RecordFile> open(const QString &diskName, const QString &password,
                                            RecordLoading loading = RecordLoading::AtOpen);
    // Fails if the file exists or cannot be written; never leaves a partial
    // file under diskName.
    static bool create(const QString &diskName, const QString &password, const QList<FieldSpec> &fields);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    const QString &diskName() const { return diskName_; }
    const QString &password() const { return password_; }
    const QList<FieldSpec> &fields() const { return fields_; }
    int column(const QString &name) const { return columnsByName_.value(name, -1); }

    int count();
    int position() const { return position_; }
    void setPosition(int position);
    bool onRecord() { return position_ >= 1 && position_ <= count(); }

    // Value of a column of the current record; the empty value of its type
    // when not on a record, invalid for a column out of range.
    QVariant value(int column);
    // Size in bytes of a byte-array column of the current record, without
    // fetching it; 0 when not on a record or not a byte-array column.
    qint64 byteSize(int column);
    // True when the current record's value of a column is a text or byte
    // array larger than kLargeValueBytes, read from the file at each value().
    bool isLargeValue(int column);
    QVariantList record();
    qint64 key();
    qint64 origin();

    // Appends records (values converted to the field types, missing ones
    // empty) in one transaction; the last one becomes current.
    bool append(const QList<QVariantList> &records, const QList<qint64> &origins);
    // Overwrites the first values.size() columns of the current record.
    bool modify(const QVariantList &values);
    bool setValue(int column, const QVariant &value);
    bool markDeleted();
    bool pack();
    bool removeAll();
    // Groups the following writes into one transaction until commitWrites();
    // closing the file before discards them.
    bool holdWrites();
    bool commitWrites();
    // Re-keys the file by writing a converted copy beside it and renaming it
    // over the original, so that a crash leaves the old or the new file.
    bool setPassword(const QString &newPassword);

    static QVariant emptyValue(FieldType type);
    static QVariant converted(const QVariant &value, FieldType type);

private:
    RecordFile(const QString &diskName, const QString &password);
    bool connect();
    bool wholeFilePresent();
    void disconnect();
    bool readFields();
    bool cacheIsCurrent() const;
    void ensureLoaded();
    void dropCache();
    bool load();
    bool readRows();
    void reserveRows();
    bool markWritten();
    bool writeApart(qint64 id, int column, const QVariant &typed, bool replacing);
    QVariant fetch(qint64 id, int column);
    bool execute(const char *sql);
    bool inTransaction(const std::function<bool()> &change);
    qint64 storedChanges();
    qint64 storedCount();
    void park();
    void adoptParked();
    bool writeRecord(const char *sql, const QVariantList &values, qint64 trailingKey, qint64 origin);

    QString diskName_;
    QString password_;
    sqlite3 *db_ = nullptr;
    QList<FieldSpec> fields_;
    QHash<QString, int> columnsByName_;
    int position_ = 1;

    QString canonicalName_;
    bool loaded_ = false;
    bool holding_ = false;  // inside holdWrites()
    RecordRows rows_;
    qint64 changesSeen_ = -1;  // the file's change count that rows_ reflects
    qint64 uncachedCount_ = -1;  // while writes are held without the cache: the record count, once counted

    std::shared_ptr<std::atomic<quint64>> generation_;  // shared by every RecordFile of this file
    quint64 loadedGeneration_ = 0;
};

}  // namespace qm
