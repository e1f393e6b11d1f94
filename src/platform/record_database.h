#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace qm {

// Typed field of a record file. Values travel as QVariant holding
// QString, double, qint64, bool, QDateTime or QByteArray respectively.
enum class FieldType { Text, Number, Integer, Logical, DateTime, Bytes };

struct FieldSpec {
    QString name;
    FieldType type;
};

// When an opening reads a file's records: at once, so that a file damaged
// anywhere fails to open; or when first needed, for a writer that only
// appends (adding records and reading their record numbers never reads the
// others), so that its memory does not follow the file's size.
enum class RecordLoading { AtOpen, WhenNeeded };

class RecordFile;

// The record files of one program run: any number open, one of them current.
// A record file is named by its path without extension; on disk it is
// path + ".edb". Every record operation acts on the current file; with no
// current file, reads give empty values and writes do nothing. Every write
// is one durable transaction: a crash leaves the file as before or after it.
// Keys derived from a password are kept for the run, and the records of
// closed files within a bounded cache, so reopening a file is cheap after its
// first opening. Large texts and byte arrays are never kept: each read of
// one reads it from the file.
class RecordDatabase {
public:
    RecordDatabase();
    ~RecordDatabase();
    RecordDatabase(const RecordDatabase &) = delete;
    RecordDatabase &operator=(const RecordDatabase &) = delete;

    // Creates path + ".edb" with the given fields, keyed with password (an
    // empty password makes a plain file; a raw key x'<64 hex digits>' is
    // used as the page key as is, see isRawRecordKey()). Fails if the file
    // exists.
    static bool create(const QString &path, const QString &password, const QList<FieldSpec> &fields);

    // Opens path + ".edb" with password; the file is positioned at its first
    // record but is not made current. Reopening an open path reopens it.
    // Fails on a wrong password, a missing, foreign or corrupt file (with
    // RecordLoading::WhenNeeded, damage among the records is only met by
    // the first read or write that reaches it).
    bool open(const QString &path, const QString &password, RecordLoading loading = RecordLoading::AtOpen);
    void makeCurrent(const QString &path);
    void close(const QString &path);
    void closeCurrent();
    void closeAll();
    bool isOpen(const QString &path) const;
    QString currentPath() const;

    // Cursor over the current file. Record numbers are 1-based positions in
    // the order of adding; 0 stands before the first, count + 1 after the last.
    // Moves stop at those two places. An empty file stands at 1, which is
    // after its last record; it is also before its first.
    int recordCount() const;
    int recordNumber() const;
    void goFirst();
    void goLast();
    void goTo(int number);
    void skip(int delta);
    bool beforeFirst() const;
    bool afterLast() const;

    QList<FieldSpec> fields() const;
    // Value of a field of the current record. Past either end, in an empty
    // file, or for an unknown field: the empty value of the field's type
    // (an invalid QVariant for an unknown field).
    QVariant field(int position) const;
    QVariant field(const QString &name) const;
    // Size in bytes of a byte-array field of the current record, read
    // without fetching the bytes; 0 otherwise.
    qint64 byteSize(int position) const;
    // True when the field's value in the current record is a text or byte
    // array too large to be kept in memory: each field() reads it from the
    // file (see RecordFile::kLargeValueBytes).
    bool isLargeValue(int position) const;

    // Appends a record (values in field order, missing ones empty, each
    // converted to its field's type); the new record becomes current.
    bool addRecord(const QVariantList &values);
    // Overwrites the current record's fields in order; values beyond the
    // list keep their stored value.
    void modifyRecord(const QVariantList &values);
    // Overwrites one field of the current record (the record editor's edit).
    void setField(int position, const QVariant &value);
    void markDeleted();
    // Marked records stay in the file, counted, until pack() removes them;
    // the cursor then goes to the first record.
    void pack();
    void removeAll();
    // Holds the following writes to the current file in one transaction
    // until commitWrites() on it: a bulk writer pays one durable commit for
    // many records. Other connections see none of them before the commit;
    // closing the file first discards them. False when the file is busy
    // or the commit fails.
    bool holdWrites();
    bool commitWrites();

    // From the current record forward, makes each record current in turn and
    // stops on the first for which condition() is true. Not found leaves the
    // cursor after the last record.
    bool find(const std::function<bool()> &condition);
    // Appends every record of the current file (first to last, whatever the
    // position) for which condition() is true to the file at targetPath
    // (opened with the current file's password when not open), in one
    // transaction. The copies remember the record they came from (originKey).
    // The current file and its position stay as they were.
    void copyMatching(const QString &targetPath, const std::function<bool()> &condition);

    // Stable identity of the current record (0 when none), and for a record
    // made by copyMatching the identity of its source record (else 0).
    qint64 recordKey() const;
    qint64 originKey() const;

    // Re-keys the current file; an empty password makes it plain. The file
    // is rewritten beside itself and renamed into place, so a crash leaves
    // it keyed with the old or with the new password.
    void setPassword(const QString &newPassword);
    QString password() const;
    // Full disk name of the current file (path + ".edb").
    QString diskName() const;

private:
    RecordFile *current() const { return currentFile_; }
    void setCurrent(const QString &key);
    QHash<QString, std::shared_ptr<RecordFile>> files_;
    QString currentPath_;
    RecordFile *currentFile_ = nullptr;  // files_[currentPath_], or none
};

}  // namespace qm
