/*
 * Keeps records in an SQLite (SQLCipher) database: the table qm_records holds one row per record,
 * with columns f1, f2 and so on for the fields, described in qm_fields; qm_meta counts committed
 * changes, and qm_large holds large texts apart from their records. Each RecordFile is one
 * connection plus an in-memory cache (rows_) that load() and readRows() fill with ids, deleted
 * flags, origins and a flat row-major array of cells. Byte arrays are cached by their size and
 * large texts not at all; fetch() reads them when asked. Every write goes through inTransaction(),
 * which also raises qm_meta.changes, and then markWritten(), which raises a per-disk-file
 * generation shared within the process, so the other RecordFiles on that file see their cache as
 * stale and reload. A closed file's cache is parked in a bounded process-wide lot and adopted on
 * reopening only when the file's DiskStamp is unchanged.
 */
#include "platform/record_file.h"

#include "platform/derived_key.h"
#include "platform/files/durable_file.h"
#include "platform/record_key.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <sqlcipher/sqlite3.h>

#include <sys/stat.h>

#include <algorithm>

namespace qm {
namespace {

// Prepared statement, finalized with the object.
class Statement {
public:
    Statement(sqlite3 *db, const QByteArray &sql)
    {
        // When preparation fails, the half-made statement is finalized and stmt_ left null, so
        // operator bool reports the failure.
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    // sqlite3_finalize() on a null statement does nothing, so a failed Statement is destroyed
    // without harm.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt *get() const { return stmt_; }
    int step() { return sqlite3_step(stmt_); }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

// These names are what qm_fields.type stores; typeFromName() maps them back.
const char *typeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return "text";
    case FieldType::Number: return "number";
    case FieldType::Integer: return "integer";
    case FieldType::Logical: return "logical";
    case FieldType::DateTime: return "datetime";
    case FieldType::Bytes: return "bytes";
    }
    return "";
}

bool typeFromName(const QByteArray &name, FieldType *type)
{
    for (FieldType candidate : {FieldType::Text, FieldType::Number, FieldType::Integer, FieldType::Logical,
                                FieldType::DateTime, FieldType::Bytes}) {
        if (name == typeName(candidate)) {
            *type = candidate;
            return true;
        }
    }
    return false;
}

// Declared column types: logical values and date-times are kept as integers (1/0 and
// milliseconds).
const char *columnType(FieldType type)
{
    switch (type) {
    case FieldType::Text: return "TEXT";
    case FieldType::Number: return "REAL";
    case FieldType::Integer:
    case FieldType::Logical:
    case FieldType::DateTime: return "INTEGER";
    case FieldType::Bytes: return "BLOB";
    }
    return "";
}

// Field columns count from 1: column 0 is "f1".
QByteArray columnName(int column) { return 'f' + QByteArray::number(column + 1); }

// Date-times are stored as their local wall-clock time, counted in
// milliseconds as if it were UTC, so a stored time reads back unchanged.
qint64 wallClockMsecs(const QDateTime &value)
{
    // A local time of 09:30 is stored as the milliseconds of 09:30 UTC on the same date, and
    // fromWallClockMsecs() rebuilds 09:30 local time from them, whatever the zone's offset.
    const QDateTime local = value.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromWallClockMsecs(qint64 msecs)
{
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

// Binds a value already converted to its field's type.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, FieldType type)
{
    switch (type) {
    case FieldType::Text: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because the QByteArray is gone when the
        // case ends.
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case FieldType::Number: sqlite3_bind_double(stmt, index, value.toDouble()); break;
    case FieldType::Integer: sqlite3_bind_int64(stmt, index, value.toLongLong()); break;
    case FieldType::Logical: sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0); break;
    case FieldType::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        // An invalid date-time is stored as NULL, which columnValue() reads back as an invalid
        // QDateTime.
        if (dateTime.isValid())
            sqlite3_bind_int64(stmt, index, wallClockMsecs(dateTime));
        else
            sqlite3_bind_null(stmt, index);
        break;
    }
    case FieldType::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // A null pointer would bind NULL, so an empty array is bound as a zero-length blob and
        // length() gives 0 for it.
        sqlite3_bind_blob(stmt, index, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

// Strictly greater than the limit; texts are measured in UTF-8 bytes.
bool isLarge(qint64 storedBytes) { return storedBytes > RecordFile::kLargeValueBytes; }

bool isLargeText(const QVariant &value, FieldType type)
{
    return type == FieldType::Text && isLarge(value.toString().toUtf8().size());
}

// The cache cell of a typed value: byte arrays are cached by their size
// (a qint64), large texts by nothing (an invalid cell), the others by value.
QVariant cacheCell(const QVariant &value, FieldType type)
{
    if (type == FieldType::Bytes)
        return qint64(value.toByteArray().size());
    return isLargeText(value, type) ? QVariant() : value;
}

// The table of the large texts, stored apart from their records; a file
// made before it existed gets it with its first write.
constexpr const char *kCreateLargeValues = "CREATE TABLE IF NOT EXISTS qm_large(record INTEGER NOT NULL, "
                                           "field INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY(record, field))";

// Binds a value of a record's own column: a large text is stored apart and
// leaves its column NULL.
void bindColumn(sqlite3_stmt *stmt, int index, const QVariant &value, FieldType type)
{
    // writeApart() stores the text in qm_large after the record is written.
    if (isLargeText(value, type))
        sqlite3_bind_null(stmt, index);
    else
        bindValue(stmt, index, value, type);
}

QVariant columnValue(sqlite3_stmt *stmt, int index, FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)),
                                 sqlite3_column_bytes(stmt, index));
    case FieldType::Number: return sqlite3_column_double(stmt, index);
    case FieldType::Integer: return qint64(sqlite3_column_int64(stmt, index));
    case FieldType::Logical: return sqlite3_column_int(stmt, index) != 0;
    case FieldType::DateTime:
        // NULL marks an invalid date-time, as bound by bindValue().
        if (sqlite3_column_type(stmt, index) == SQLITE_NULL)
            return QDateTime();
        return fromWallClockMsecs(sqlite3_column_int64(stmt, index));
    case FieldType::Bytes:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, index)),
                          sqlite3_column_bytes(stmt, index));
    }
    return {};
}

bool executeOn(sqlite3 *db, const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool syncFolderOf(const QString &diskName) { return syncFolder(QFileInfo(diskName).absolutePath()); }

void removeWithJournal(const QString &diskName)
{
    // The "-journal" file is SQLite's rollback journal and would otherwise be met by a later file
    // of the same name.
    QFile::remove(diskName);
    QFile::remove(diskName + QStringLiteral("-journal"));
}

// The converted copy a re-key writes beside the file before renaming it over.
QString rekeyCopyOf(const QString &diskName) { return diskName + QStringLiteral(".rekey"); }

// One counter per file on disk, shared by all its open RecordFiles in this
// process and raised by every write, so that the others know to reload.
std::shared_ptr<std::atomic<quint64>> generationOf(const QString &canonicalName)
{
    // Static, so every RecordFile in the process shares one map; the mutex guards it against
    // several threads.
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<std::atomic<quint64>>> generations;
    QMutexLocker lock(&mutex);
    // The map holds weak pointers, so a counter lives only while some RecordFile on that file
    // holds it; an expired or absent entry gets a new counter starting at 0.
    std::shared_ptr<std::atomic<quint64>> generation = generations.value(canonicalName).lock();
    if (!generation) {
        generation = std::make_shared<std::atomic<quint64>>(0);
        generations.insert(canonicalName, generation);
    }
    return generation;
}

// Disk identity of a file: a replaced or restored file differs here even
// when its change count happens to match. Every committed transaction also
// rewrites the file's first page (its change counter, or in a keyed file the
// page's fresh random IV), so that page tells writes apart that fall into
// one tick of the file clock.
struct DiskStamp {
    qint64 changes = -1;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    // First kFirstPageBytes of the file, compared byte for byte.
    QByteArray firstPage;
    bool operator==(const DiskStamp &) const = default;
};

constexpr qint64 kFirstPageBytes = 1024;

// On failure the default stamp is returned.
DiskStamp diskStamp(const QString &diskName, qint64 changes)
{
    QFile file(diskName);
    struct stat info;
    // fstat() on the opened handle takes device, inode, size and time from the very file whose
    // first page is read.
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &info) != 0)
        return {};
    return {changes, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, file.read(kFirstPageBytes)};
}

struct ParkedRows {
    DiskStamp stamp;
    RecordRows rows;
    qint64 bytes = 0;
    quint64 parkedAs = 0;  // order of parking, the oldest goes first
};

// The caches of closed files, at most kParkedBytes together.
struct Parking {
    QMutex mutex;
    QHash<QString, ParkedRows> files;
    qint64 bytes = 0;
    quint64 parked = 0;

    // Keeps the running total in step with the entries.
    void remove(QHash<QString, ParkedRows>::iterator it)
    {
        bytes -= it->bytes;
        files.erase(it);
    }
    // Takes the oldest caches out until the rest fit within limit.
    std::vector<RecordRows> takeOldestBeyond(qint64 limit)
    {
        // Stops when the rest fit within limit or the lot is empty; each pass scans every entry
        // for the lowest parkedAs.
        std::vector<RecordRows> taken;
        while (bytes > limit && !files.isEmpty()) {
            auto oldest = std::min_element(files.begin(), files.end(), [](const ParkedRows &a, const ParkedRows &b) {
                return a.parkedAs < b.parkedAs;
            });
            taken.push_back(std::move(oldest->rows));
            remove(oldest);
        }
        return taken;
    }
};

// Freeing a cache of 10,000 records costs about as much as loading one, so
// evicted caches are freed on a pool thread rather than by the closing one.
void freeAside(std::vector<RecordRows> evicted)
{
    if (evicted.empty())
        return;
    // The shared pointer keeps the vector alive until the pool task clears it.
    auto held = std::make_shared<std::vector<RecordRows>>(std::move(evicted));
    QThreadPool::globalInstance()->start([held] { held->clear(); });
}

// 32 << 20 bytes is 32 MiB for all parked caches together.
constexpr qint64 kParkedBytes = qint64(32) << 20;

// The memory a cache takes, near enough to bound the parked ones: its
// cells, with room for a string in each, and the texts read when loading.
qint64 heldBytes(const RecordRows &rows)
{
    // Each record's id and origin (two qint64) and its deleted flag (one byte), each cell with 32
    // bytes of room, and twice the UTF-8 bytes of the texts read.
    return qint64(rows.ids.size() * (2 * sizeof(qint64) + 1) + rows.cells.size() * (sizeof(QVariant) + 32))
        + 2 * rows.loadedTextBytes;
}

Parking &parking()
{
    static Parking instance;
    return instance;
}

}  // namespace

void RecordRows::clear()
{
    ids.clear();
    origins.clear();
    deleted.clear();
    cells.clear();
    loadedTextBytes = 0;
}

// No connection yet; open() connects and reads the fields.
RecordFile::RecordFile(const QString &diskName, const QString &password)
    : diskName_(diskName), password_(password)
{
}

RecordFile::~RecordFile()
{
    // park() needs the connection to read the stored change count, so it runs first.
    park();
    disconnect();
}

void RecordFile::park()
{
    // Only a cache known to match the file is parked: loaded, no held writes, no write by another
    // RecordFile in this process, and no change by another process since it was read.
    if (!db_ || !loaded_ || holding_ || loadedGeneration_ != generation_->load(std::memory_order_acquire)
        || changesSeen_ != storedChanges())
        return;
    const qint64 bytes = heldBytes(rows_);
    // A cache larger than the whole lot is not parked at all.
    if (bytes > kParkedBytes)
        return;
    const DiskStamp stamp = diskStamp(diskName_, changesSeen_);
    Parking &lot = parking();
    QMutexLocker lock(&lot.mutex);
    if (auto it = lot.files.find(canonicalName_); it != lot.files.end())
        lot.remove(it);
    // Room for the new cache: with 30 MiB parked and a cache of 5 MiB, the oldest go until at most
    // 27 MiB remain.
    std::vector<RecordRows> evicted = lot.takeOldestBeyond(kParkedBytes - bytes);
    // An entry for the same file was removed above, so each file has at most one parked cache.
    lot.files[canonicalName_] = ParkedRows{stamp, std::move(rows_), bytes, ++lot.parked};
    lot.bytes += bytes;
    // The moved-from rows are cleared so the object holds nothing of them.
    rows_.clear();
    lock.unlock();
    // Evicted caches are freed after the lock is released.
    freeAside(std::move(evicted));
}

void RecordFile::adoptParked()
{
    const qint64 changes = storedChanges();
    Parking &lot = parking();
    QMutexLocker lock(&lot.mutex);
    auto it = lot.files.find(canonicalName_);
    if (it == lot.files.end())
        return;
    // A replaced, restored or changed file differs in its stamp, and its parked rows are not used.
    if (it->stamp == diskStamp(diskName_, changes)) {
        rows_ = std::move(it->rows);
        changesSeen_ = changes;
        loaded_ = true;
        loadedGeneration_ = generation_->load(std::memory_order_acquire);
    }
    // The entry goes whether adopted or stale.
    lot.remove(it);
}

qint64 RecordFile::storedCount()
{
    // -1 when qm_records cannot be counted.
    Statement query(db_, "SELECT count(*) FROM qm_records");
    return query && query.step() == SQLITE_ROW ? sqlite3_column_int64(query.get(), 0) : -1;
}

qint64 RecordFile::storedChanges()
{
    // -1 when qm_meta cannot be read; readFields() and load() treat that as a foreign or damaged
    // file.
    Statement query(db_, "SELECT changes FROM qm_meta");
    return query && query.step() == SQLITE_ROW ? sqlite3_column_int64(query.get(), 0) : -1;
}

std::unique_ptr<RecordFile> RecordFile::open(const QString &diskName, const QString &password, RecordLoading loading)
{
    // The connection and the field list must both succeed; a failed open leaves nothing behind.
    std::unique_ptr<RecordFile> file(new RecordFile(diskName, password));
    if (!file->connect() || !file->readFields())
        return nullptr;
    // A re-key killed half-way leaves its copy, which holds the whole data
    // set, beside the file; the file itself is whole, so the copy goes.
    removeWithJournal(rekeyCopyOf(diskName));
    // The canonical path resolves links and relative spellings, so every name of one disk file
    // shares one generation and one parked cache.
    file->canonicalName_ = QFileInfo(diskName).canonicalFilePath();
    file->generation_ = generationOf(file->canonicalName_);
    // Adopting a parked cache sets loaded_, so the loading below is skipped.
    file->adoptParked();
    // Without a kept cache the records are read now, so that a file damaged
    // anywhere in its records fails to open rather than looking empty.
    if (!file->loaded_ && loading == RecordLoading::AtOpen) {
        if (!file->load())
            return nullptr;
        file->loaded_ = true;
    }
    return file;
}

bool RecordFile::connect()
{
    // A missing path or a directory is refused before SQLite is asked.
    if (!QFileInfo(diskName_).isFile())
        return false;
    if (sqlite3_open_v2(QFile::encodeName(diskName_).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        disconnect();
        return false;
    }
    // A plain file gets no key; a keyed one gets the password as given in raw-key form, or a key
    // derived from the password and the salt read from the file. An empty salt leaves the key
    // empty, and the open fails.
    if (!password_.isEmpty()) {
        const QByteArray salt = readRecordSalt(diskName_);
        QByteArray key;
        if (isRawRecordKey(password_))
            key = password_.toLatin1();
        else if (!salt.isEmpty())
            key = rawRecordKey(password_, salt);
        if (key.isEmpty() || sqlite3_key(db_, key.constData(), int(key.size())) != SQLITE_OK) {
            disconnect();
            return false;
        }
    }
    // A wrong key is only noticed at the first read.
    Statement probe(db_, "SELECT count(*) FROM sqlite_master");
    if (!probe || probe.step() != SQLITE_ROW || !wholeFilePresent()) {
        disconnect();
        return false;
    }
    // Waits up to 5000 ms for locks held by other connections before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // synchronous = FULL makes each commit durable on disk before it returns.
    if (!execute("PRAGMA synchronous = FULL")) {
        disconnect();
        return false;
    }
    return true;
}

// A file cut short (a partial copy) is refused at once rather than failing
// at its first read of a missing page.
bool RecordFile::wholeFilePresent()
{
    Statement pages(db_, "PRAGMA page_count");
    Statement pageSize(db_, "PRAGMA page_size");
    if (!pages || !pageSize || pages.step() != SQLITE_ROW || pageSize.step() != SQLITE_ROW)
        return false;
    // Example: 10 pages of 4096 bytes need a file of at least 40960 bytes.
    const qint64 expected = sqlite3_column_int64(pages.get(), 0) * sqlite3_column_int64(pageSize.get(), 0);
    return QFileInfo(diskName_).size() >= expected;
}

void RecordFile::disconnect()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool RecordFile::readFields()
{
    // Fields are read in their stored 1-based position order, so index i in fields_ is column f(i
    // + 1).
    Statement query(db_, "SELECT name, type FROM qm_fields ORDER BY position");
    if (!query)
        return false;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        FieldType type;
        // An unknown type name marks a foreign file and fails the open.
        const QByteArray typeText(reinterpret_cast<const char *>(sqlite3_column_text(query.get(), 1)));
        if (!typeFromName(typeText, &type))
            return false;
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query.get(), 0)));
        // Maps each name to its 0-based column; with a duplicate name the later column wins the
        // lookup.
        columnsByName_.insert(name, int(fields_.size()));
        fields_.append({name, type});
    }
    // A file without fields is refused like a damaged one.
    if (rc != SQLITE_DONE || fields_.isEmpty())
        return false;
    QByteArray sql = "SELECT id, deleted, origin";
    for (int column = 0; column < fields_.size(); ++column)
        sql += ", " + columnName(column);
    // LIMIT 0 only prepares the query, which fails if id, deleted, origin or any field column is
    // missing.
    Statement records(db_, sql + " FROM qm_records LIMIT 0");
    return records && storedChanges() >= 0;
}

bool RecordFile::create(const QString &diskName, const QString &password, const QList<FieldSpec> &fields)
{
    // Fails on an empty field list or an existing file of that name.
    if (fields.isEmpty() || QFileInfo::exists(diskName))
        return false;
    // Built under a side name; any leftover of an earlier failed attempt is removed first.
    const QString building = diskName + QStringLiteral(".new");
    removeWithJournal(building);
    sqlite3 *db = nullptr;
    bool made = sqlite3_open_v2(QFile::encodeName(building).constData(), &db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (made && !password.isEmpty()) {
        const QByteArray passphrase = password.toUtf8();
        made = sqlite3_key(db, passphrase.constData(), int(passphrase.size())) == SQLITE_OK;
    }
    // AUTOINCREMENT keeps SQLite from reusing the id of a removed record, so ids stay unique in
    // the file.
    QByteArray table = "CREATE TABLE qm_records(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "deleted INTEGER NOT NULL DEFAULT 0, origin INTEGER NOT NULL DEFAULT 0";
    for (int column = 0; column < fields.size(); ++column)
        table += ", " + columnName(column) + ' ' + columnType(fields[column].type);
    table += ')';
    // All tables and the change counter, starting at 0, are made in one transaction.
    made = made && executeOn(db, "PRAGMA synchronous = FULL") && executeOn(db, "BEGIN")
        && executeOn(db, "CREATE TABLE qm_fields(position INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL)")
        && executeOn(db, "CREATE TABLE qm_meta(changes INTEGER NOT NULL)")
        && executeOn(db, "INSERT INTO qm_meta(changes) VALUES(0)") && executeOn(db, table.constData());
    if (made) {
        Statement insert(db, "INSERT INTO qm_fields(position, name, type) VALUES(?1, ?2, ?3)");
        for (int column = 0; made && column < fields.size(); ++column) {
            const QByteArray name = fields[column].name.toUtf8();
            // The statement is reset and bound again for each field, at positions 1, 2 and so on.
            sqlite3_reset(insert.get());
            sqlite3_bind_int(insert.get(), 1, column + 1);
            sqlite3_bind_text(insert.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            // SQLITE_STATIC is enough because typeName() returns string literals.
            sqlite3_bind_text(insert.get(), 3, typeName(fields[column].type), -1, SQLITE_STATIC);
            made = insert && insert.step() == SQLITE_DONE;
        }
    }
    made = made && executeOn(db, "COMMIT");
    // Closed before the file is synced and renamed.
    sqlite3_close_v2(db);
    // Only a complete file appears under its name (the rename never replaces).
    made = made && syncFile(building) && QFile::rename(building, diskName) && syncFolderOf(diskName);
    // Any failure removes the partial side file.
    if (!made)
        removeWithJournal(building);
    return made;
}

bool RecordFile::execute(const char *sql) { return executeOn(db_, sql); }

bool RecordFile::holdWrites()
{
    if (holding_)
        return true;
    // BEGIN IMMEDIATE takes the write lock at once, so no other connection writes until
    // commitWrites().
    holding_ = execute("BEGIN IMMEDIATE");
    // Another process may have written since the cache was loaded.
    if (holding_ && loaded_ && storedChanges() != changesSeen_)
        dropCache();
    return holding_;
}

bool RecordFile::commitWrites()
{
    if (!holding_)
        return true;
    // Cleared first so markWritten() below announces the commit.
    holding_ = false;
    // The count kept across the held appends is read again after them.
    uncachedCount_ = -1;
    if (!execute("COMMIT")) {
        execute("ROLLBACK");
        // The cache may hold rows that were rolled back, so the next use loads it again.
        loaded_ = false;
        return false;
    }
    return markWritten();
}

bool RecordFile::inTransaction(const std::function<bool()> &change)
{
    // Held writes nest each write in a savepoint, so a failed write undoes only itself.
    if (holding_) {
        // One write inside the held transaction, undone alone on failure.
        if (!execute("SAVEPOINT one_write"))
            return false;
        // qm_large is created in the same transaction, and the change counter is raised with every
        // write.
        if (execute(kCreateLargeValues) && change() && execute("UPDATE qm_meta SET changes = changes + 1")
            && execute("RELEASE one_write")) {
            // The counter was raised by this connection in its own transaction, so the cache stays
            // in step.
            ++changesSeen_;
            return true;
        }
        execute("ROLLBACK TO one_write");
        execute("RELEASE one_write");
        return false;
    }
    // Taking the write lock first makes the counter read and the write one consistent step; the
    // busy timeout bounds the wait.
    if (!execute("BEGIN IMMEDIATE"))
        return false;
    // A change made meanwhile by another connection leaves the cache behind.
    const bool cacheCurrent = storedChanges() == changesSeen_;
    if (execute(kCreateLargeValues) && change() && execute("UPDATE qm_meta SET changes = changes + 1")
        && execute("COMMIT")) {
        // Example: with 7 seen and 7 stored, the write leaves 8 and the cache stays; with 9
        // stored, changesSeen_ becomes -1.
        changesSeen_ = cacheCurrent ? changesSeen_ + 1 : -1;
        // A cache that missed another connection's change stops counting as loaded, so
        // ensureLoaded() reloads it.
        loaded_ = loaded_ && cacheCurrent;
        return true;
    }
    execute("ROLLBACK");
    return false;
}

bool RecordFile::cacheIsCurrent() const
{
    // A write by another RecordFile on the same disk file raises the shared generation above
    // loadedGeneration_.
    return loaded_ && loadedGeneration_ == generation_->load(std::memory_order_acquire);
}

void RecordFile::ensureLoaded()
{
    if (cacheIsCurrent())
        return;
    // A failed load leaves an empty cache that still counts as loaded, so reads see no records
    // instead of retrying on every call.
    if (!load()) {
        rows_.clear();
        changesSeen_ = -1;
    }
    loaded_ = true;
    // Keeps the cursor within the loaded records: position 12 over 10 records becomes 11, after
    // the last.
    position_ = std::clamp(position_, 0, int(rows_.ids.size()) + 1);
}

// Frees the cache (on a pool thread) until the next use loads it again.
void RecordFile::dropCache()
{
    loaded_ = false;
    changesSeen_ = -1;
    std::vector<RecordRows> dropped;
    // The old rows go to a pool thread to be freed; rows_ starts empty.
    dropped.push_back(std::move(rows_));
    rows_ = RecordRows();
    freeAside(std::move(dropped));
}

bool RecordFile::load()
{
    // Taken before reading, so a write raising the generation during the read makes this cache
    // stale.
    loadedGeneration_ = generation_->load(std::memory_order_acquire);
    rows_.clear();
    uncachedCount_ = -1;
    // Inside held writes the records are read as this connection wrote them.
    const bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
    if (ownTransaction && !execute("BEGIN"))
        return false;
    // Counter and records are read in one transaction, so they belong together.
    changesSeen_ = storedChanges();
    const bool read = readRows();
    if (ownTransaction)
        execute("COMMIT");
    // An unreadable counter fails the load even when the records were read.
    return read && changesSeen_ >= 0;
}

bool RecordFile::readRows()
{
    QByteArray sql = "SELECT id, deleted, origin";
    for (int column = 0; column < fields_.size(); ++column) {
        const QByteArray name = columnName(column);
        // Byte arrays are selected as length(), so their bytes are never loaded; the cell holds
        // the size.
        sql += fields_[column].type == FieldType::Bytes ? ", length(" + name + ')' : ", " + name;
    }
    Statement query(db_, sql + " FROM qm_records ORDER BY id");
    if (!query)
        return false;
    reserveRows();
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        sqlite3_stmt *row = query.get();
        // Result columns 0 to 2 are id, deleted and origin; field columns start at index 3.
        rows_.ids.push_back(sqlite3_column_int64(row, 0));
        rows_.deleted.push_back(sqlite3_column_int(row, 1) != 0);
        rows_.origins.push_back(sqlite3_column_int64(row, 2));
        for (int column = 0; column < fields_.size(); ++column) {
            const FieldType type = fields_[column].type;
            if (type == FieldType::Bytes) {
                rows_.cells.push_back(qint64(sqlite3_column_int64(row, column + 3)));
                continue;
            }
            // The NULL of a text stored apart, and a large text written into
            // its record by a file made before texts were stored apart, are
            // both read from the file when asked for.
            const bool large = type == FieldType::Text
                && (sqlite3_column_type(row, column + 3) == SQLITE_NULL
                    || isLarge(sqlite3_column_bytes(row, column + 3)));
            // An invalid cell marks a large text, which value() then fetches.
            rows_.cells.push_back(large ? QVariant() : columnValue(row, column + 3, type));
            // Only texts held in the cache count toward heldBytes().
            if (!large && type == FieldType::Text)
                rows_.loadedTextBytes += sqlite3_column_bytes(row, column + 3);
        }
    }
    // Records removed in the middle leave the reserve too large.
    if (rows_.ids.capacity() > 2 * rows_.ids.size()) {
        // Capacity above twice the records, e.g. a reserve of 1000 for 300 records, is given back.
        rows_.ids.shrink_to_fit();
        rows_.origins.shrink_to_fit();
        rows_.deleted.shrink_to_fit();
        rows_.cells.shrink_to_fit();
    }
    return rc == SQLITE_DONE;
}

// Sizes the cache for the records at once: growing it record by record
// moves every cell again at each doubling.
void RecordFile::reserveRows()
{
    // The id span is at least the record count; removed records make it larger.
    Statement span(db_, "SELECT max(id) - min(id) + 1 FROM qm_records");
    if (!span || span.step() != SQLITE_ROW)
        return;
    // An empty table gives NULL, read as 0, and nothing is reserved.
    const size_t records = size_t(std::max<qint64>(sqlite3_column_int64(span.get(), 0), 0));
    rows_.ids.reserve(records);
    rows_.origins.reserve(records);
    rows_.deleted.reserve(records);
    rows_.cells.reserve(records * size_t(fields_.size()));
}

// Stores a large text apart from its record, and removes a text stored
// apart before when replacing it with a value that is not large.
bool RecordFile::writeApart(qint64 id, int column, const QVariant &typed, bool replacing)
{
    const FieldType type = fields_[column].type;
    if (!isLargeText(typed, type)) {
        // A new record has nothing in qm_large, so a value that is not large needs nothing more.
        if (!replacing)
            return true;
        Statement remove(db_, "DELETE FROM qm_large WHERE record = ?1 AND field = ?2");
        if (!remove)
            return false;
        sqlite3_bind_int64(remove.get(), 1, id);
        sqlite3_bind_int(remove.get(), 2, column + 1);
        return remove.step() == SQLITE_DONE;
    }
    // OR REPLACE overwrites an earlier large text of the same record and field.
    Statement insert(db_, "INSERT OR REPLACE INTO qm_large(record, field, value) VALUES(?1, ?2, ?3)");
    if (!insert)
        return false;
    const QByteArray bytes = typed.toString().toUtf8();
    sqlite3_bind_int64(insert.get(), 1, id);
    sqlite3_bind_int(insert.get(), 2, column + 1);
    sqlite3_bind_blob(insert.get(), 3, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    return insert.step() == SQLITE_DONE;
}

bool RecordFile::markWritten()
{
    // Held writes are announced to the other connections when committed.
    if (holding_)
        return true;
    // fetch_add returns the old value, so +1 is the new one; this cache takes it and stays current
    // while every other RecordFile on the file sees a mismatch.
    loadedGeneration_ = generation_->fetch_add(1, std::memory_order_acq_rel) + 1;
    return true;
}

int RecordFile::count()
{
    ensureLoaded();
    return int(rows_.ids.size());
}

// Clamped to 0..count + 1; count() loads the cache first.
void RecordFile::setPosition(int position) { position_ = std::clamp(position, 0, count() + 1); }

QVariant RecordFile::emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QString();
    case FieldType::Number: return 0.0;
    case FieldType::Integer: return qint64(0);
    case FieldType::Logical: return false;
    case FieldType::DateTime: return QDateTime();
    case FieldType::Bytes: return QByteArray();
    }
    return {};
}

QVariant RecordFile::converted(const QVariant &value, FieldType type)
{
    // An invalid or null value gives the field's empty value, e.g. 0.0 for a number.
    if (!value.isValid() || value.isNull())
        return emptyValue(type);
    switch (type) {
    case FieldType::Text: return value.toString();
    case FieldType::Number: return value.toDouble();
    case FieldType::Integer: return value.toLongLong();
    case FieldType::Logical: return value.toBool();
    case FieldType::DateTime: return value.toDateTime();
    case FieldType::Bytes: return value.toByteArray();
    }
    return {};
}

QVariant RecordFile::value(int column)
{
    // An unknown column gives an invalid QVariant.
    if (column < 0 || column >= fields_.size())
        return {};
    const FieldType type = fields_[column].type;
    if (!onRecord())
        return emptyValue(type);
    const size_t row = size_t(position_ - 1);
    // Cells are row-major: with 3 fields, record 2 field 1 is cell 1 * 3 + 1 = 4.
    const QVariant &cell = rows_.cells[row * size_t(fields_.size()) + size_t(column)];
    // A size of 0 gives an empty array without reading the file.
    if (type == FieldType::Bytes)
        return cell.toLongLong() == 0 ? QByteArray() : fetch(rows_.ids[row], column);
    return type == FieldType::Text && !cell.isValid() ? fetch(rows_.ids[row], column) : cell;
}

bool RecordFile::isLargeValue(int column)
{
    if (column < 0 || column >= fields_.size() || !onRecord())
        return false;
    const FieldType type = fields_[column].type;
    const QVariant &cell = rows_.cells[size_t(position_ - 1) * size_t(fields_.size()) + size_t(column)];
    // A text is large when the cache holds none of it, a byte array when its size passes the
    // limit.
    return (type == FieldType::Text && !cell.isValid()) || (type == FieldType::Bytes && isLarge(cell.toLongLong()));
}

qint64 RecordFile::byteSize(int column)
{
    if (column < 0 || column >= fields_.size() || fields_[column].type != FieldType::Bytes || !onRecord())
        return 0;
    return rows_.cells[size_t(position_ - 1) * size_t(fields_.size()) + size_t(column)].toLongLong();
}

QVariant RecordFile::fetch(qint64 id, int column)
{
    const FieldType type = fields_[column].type;
    Statement query(db_, "SELECT " + columnName(column) + " FROM qm_records WHERE id = ?1");
    if (!query)
        return emptyValue(type);
    sqlite3_bind_int64(query.get(), 1, id);
    if (query.step() != SQLITE_ROW)
        return emptyValue(type);
    // A value in the record's own column: a small text, a large text written into the record, or a
    // byte array.
    if (sqlite3_column_type(query.get(), 0) != SQLITE_NULL)
        return columnValue(query.get(), 0, type);
    // NULL in a text column means the value is stored apart in qm_large; no row there gives the
    // empty value.
    Statement apart(db_, "SELECT value FROM qm_large WHERE record = ?1 AND field = ?2");
    if (!apart)
        return emptyValue(type);
    sqlite3_bind_int64(apart.get(), 1, id);
    sqlite3_bind_int(apart.get(), 2, column + 1);
    return apart.step() == SQLITE_ROW ? columnValue(apart.get(), 0, type) : emptyValue(type);
}

QVariantList RecordFile::record()
{
    QVariantList values;
    for (int column = 0; column < fields_.size(); ++column)
        values.append(value(column));
    return values;
}

// 0 before the first or after the last record.
qint64 RecordFile::key() { return onRecord() ? rows_.ids[size_t(position_ - 1)] : 0; }

qint64 RecordFile::origin() { return onRecord() ? rows_.origins[size_t(position_ - 1)] : 0; }

bool RecordFile::append(const QList<QVariantList> &records, const QList<qint64> &origins)
{
    // Nothing to write, and the cursor does not move.
    if (records.isEmpty())
        return true;
    // Without a current cache the records go to the file only, and the new
    // position comes from the file's count.
    const bool cached = cacheIsCurrent();
    // deleted is 0 and origin is ?1, so field values bind from ?2.
    QByteArray sql = "INSERT INTO qm_records(deleted, origin";
    QByteArray parameters = "0, ?1";
    for (int column = 0; column < fields_.size(); ++column) {
        sql += ", " + columnName(column);
        parameters += ", ?" + QByteArray::number(column + 2);
    }
    Statement insert(db_, sql + ") VALUES(" + parameters + ')');
    if (!insert)
        return false;
    std::vector<qint64> newIds;
    std::vector<QVariant> newCells;
    const bool written = inTransaction([&] {
        // Without a cache the stored count is read once inside the write lock and kept across held
        // appends.
        if (!cached && uncachedCount_ < 0 && (uncachedCount_ = storedCount()) < 0)
            return false;
        for (int index = 0; index < records.size(); ++index) {
            sqlite3_reset(insert.get());
            // A record without an origin gets 0.
            sqlite3_bind_int64(insert.get(), 1, origins.value(index, 0));
            QVariantList typed;
            for (int column = 0; column < fields_.size(); ++column) {
                const FieldType type = fields_[column].type;
                typed.append(converted(records[index].value(column), type));
                bindColumn(insert.get(), column + 2, typed.last(), type);
                // Cells are collected only for a current cache, and joined to it after the write
                // succeeds.
                if (cached)
                    newCells.push_back(cacheCell(typed.last(), type));
            }
            if (insert.step() != SQLITE_DONE)
                return false;
            // The new id is needed to store its large texts apart.
            newIds.push_back(sqlite3_last_insert_rowid(db_));
            for (int column = 0; column < fields_.size(); ++column) {
                if (!writeApart(newIds.back(), column, typed[column], false))
                    return false;
            }
        }
        return true;
    });
    if (!written) {
        // Outside held writes the count is forgotten; inside them the savepoint undid only this
        // write, so the count read before it still holds.
        if (!holding_)
            uncachedCount_ = -1;
        return false;
    }
    if (cached) {
        for (size_t index = 0; index < newIds.size(); ++index) {
            rows_.ids.push_back(newIds[index]);
            rows_.origins.push_back(origins.value(int(index), 0));
            rows_.deleted.push_back(false);
        }
        rows_.cells.insert(rows_.cells.end(), newCells.begin(), newCells.end());
        // The last new record becomes current: its number equals the record count.
        position_ = int(rows_.ids.size());
    } else {
        uncachedCount_ += qint64(newIds.size());
        // Example: 10 stored and 2 appended gives 12, the last new record.
        position_ = int(uncachedCount_);
        // Outside held writes other connections may add records, so the next append counts again.
        if (!holding_)
            uncachedCount_ = -1;
        // A stale cache that was loaded is dropped, since it lacks the new records.
        if (loaded_)
            dropCache();
    }
    return markWritten();
}

bool RecordFile::modify(const QVariantList &values)
{
    ensureLoaded();
    // Only the first values count: 2 values over 4 fields give "UPDATE qm_records SET f1 = ?1, f2
    // = ?2 WHERE id = ?3".
    const int columns = std::min(int(values.size()), int(fields_.size()));
    if (!onRecord() || columns == 0)
        return false;
    QByteArray sql = "UPDATE qm_records SET ";
    for (int column = 0; column < columns; ++column)
        sql += (column ? ", " : "") + columnName(column) + " = ?" + QByteArray::number(column + 1);
    Statement update(db_, sql + " WHERE id = ?" + QByteArray::number(columns + 1));
    if (!update)
        return false;
    QVariantList typed;
    for (int column = 0; column < columns; ++column) {
        typed.append(converted(values[column], fields_[column].type));
        bindColumn(update.get(), column + 1, typed.last(), fields_[column].type);
    }
    const size_t row = size_t(position_ - 1);
    const qint64 id = rows_.ids[row];
    sqlite3_bind_int64(update.get(), columns + 1, id);
    const bool written = inTransaction([&] {
        if (update.step() != SQLITE_DONE)
            return false;
        for (int column = 0; column < columns; ++column) {
            if (!writeApart(id, column, typed[column], true))
                return false;
        }
        return true;
    });
    if (!written)
        return false;
    // The cache changes only after the write succeeded.
    for (int column = 0; column < columns; ++column)
        rows_.cells[row * size_t(fields_.size()) + size_t(column)] = cacheCell(typed[column], fields_[column].type);
    return markWritten();
}

bool RecordFile::setValue(int column, const QVariant &value)
{
    ensureLoaded();
    if (!onRecord() || column < 0 || column >= fields_.size())
        return false;
    const FieldType type = fields_[column].type;
    const QVariant typed = converted(value, type);
    Statement update(db_, "UPDATE qm_records SET " + columnName(column) + " = ?1 WHERE id = ?2");
    if (!update)
        return false;
    bindColumn(update.get(), 1, typed, type);
    const size_t row = size_t(position_ - 1);
    const qint64 id = rows_.ids[row];
    sqlite3_bind_int64(update.get(), 2, id);
    if (!inTransaction([&] { return update.step() == SQLITE_DONE && writeApart(id, column, typed, true); }))
        return false;
    rows_.cells[row * size_t(fields_.size()) + size_t(column)] = cacheCell(typed, type);
    return markWritten();
}

bool RecordFile::markDeleted()
{
    ensureLoaded();
    if (!onRecord())
        return false;
    const size_t row = size_t(position_ - 1);
    Statement update(db_, "UPDATE qm_records SET deleted = 1 WHERE id = ?1");
    if (!update)
        return false;
    sqlite3_bind_int64(update.get(), 1, rows_.ids[row]);
    if (!inTransaction([&update] { return update.step() == SQLITE_DONE; }))
        return false;
    // The record stays in the file and in the cache, counted, until pack().
    rows_.deleted[row] = true;
    return markWritten();
}

bool RecordFile::pack()
{
    ensureLoaded();
    // The large texts go first, while the subquery can still find the marked records.
    if (!inTransaction([this] {
            return execute("DELETE FROM qm_large WHERE record IN (SELECT id FROM qm_records WHERE deleted <> 0)")
                && execute("DELETE FROM qm_records WHERE deleted <> 0");
        }))
        return false;
    const size_t width = size_t(fields_.size());
    size_t kept = 0;
    for (size_t row = 0; row < rows_.ids.size(); ++row) {
        if (rows_.deleted[row])
            continue;
        // Compacts in place: with records a, b (marked) and c, c's id and its cells move from row
        // 2 to row 1.
        rows_.ids[kept] = rows_.ids[row];
        rows_.origins[kept] = rows_.origins[row];
        rows_.deleted[kept] = false;
        std::move(rows_.cells.begin() + long(row * width), rows_.cells.begin() + long((row + 1) * width),
                  rows_.cells.begin() + long(kept * width));
        ++kept;
    }
    rows_.ids.resize(kept);
    rows_.origins.resize(kept);
    rows_.deleted.resize(kept);
    rows_.cells.resize(kept * width);
    // Position 1 is the first record, or after the last when none remain.
    position_ = 1;
    return markWritten();
}

bool RecordFile::removeAll()
{
    ensureLoaded();
    // qm_large goes with the records, so no large text outlives them.
    if (!inTransaction([this] { return execute("DELETE FROM qm_large") && execute("DELETE FROM qm_records"); }))
        return false;
    rows_.clear();
    // Position 1 in an empty file stands after its last record.
    position_ = 1;
    return markWritten();
}

bool RecordFile::setPassword(const QString &newPassword)
{
    // The same password needs no rewrite.
    if (newPassword == password_)
        return true;
    const QString converting = rekeyCopyOf(diskName_);
    // Leftovers of an earlier re-key are removed before the copy is made.
    removeWithJournal(converting);
    Statement attach(db_, "ATTACH DATABASE ?1 AS rekeyed KEY ?2");
    // The connection may not create files: attach an empty one made here.
    if (!attach || !QFile(converting).open(QIODevice::WriteOnly))
        return false;
    const QByteArray target = QFile::encodeName(converting);
    const QByteArray passphrase = newPassword.toUtf8();
    sqlite3_bind_text(attach.get(), 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    // An empty key text makes the copy plain.
    sqlite3_bind_text(attach.get(), 2, passphrase.isEmpty() ? "" : passphrase.constData(), int(passphrase.size()),
                      SQLITE_TRANSIENT);
    if (attach.step() != SQLITE_DONE) {
        removeWithJournal(converting);
        return false;
    }
    // sqlcipher_export copies the schema and every row into the attached copy under its key.
    const bool exported = execute("PRAGMA rekeyed.synchronous = FULL") && execute("SELECT sqlcipher_export('rekeyed')");
    // Detached whether or not the export succeeded.
    execute("DETACH DATABASE rekeyed");
    if (!exported || !syncFile(converting)) {
        removeWithJournal(converting);
        return false;
    }
    // The connection is closed before the file is replaced under it.
    disconnect();
    // The new password is taken only when the copy replaced the file; otherwise the copy goes and
    // the old key still opens the file.
    const bool replaced = renameOver(converting, diskName_) && syncFolderOf(diskName_);
    if (replaced)
        password_ = newPassword;
    else
        removeWithJournal(converting);
    // Reconnects with whichever password now keys the file; failing that, the file stays without a
    // connection.
    if (!connect())
        return false;
    // markWritten() raises the generation, so other RecordFiles on the file reload.
    return replaced && markWritten();
}

}  // namespace qm
