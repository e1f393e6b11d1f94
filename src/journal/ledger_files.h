#pragma once

#include "platform/record_database.h"

#include <QList>
#include <QVariantList>

namespace qm {

struct AppContext;

// The journal keeps one record file per calendar month, numbered 1 to 12
// ("yuan1" .. "yuan12"), of bookings (日期, 摘要, 收入, 支出), and the
// carry-over file, number 13 ("yuan13"), of carried net balances (结转).
constexpr int carryOverFile = 13;

// Path (without extension) of journal file 1..13 in the data folder.
QString journalFilePath(const AppContext &context, int file);

// The journal's record files as the ledger uses them, one whole file per
// call. Each write either happens completely or leaves the file as it was.
class LedgerFiles {
public:
    virtual ~LedgerFiles() = default;
    // Fills records with the file's records in stored order, each value as
    // stored. False, with records empty, when the file cannot be opened.
    virtual bool read(int file, QList<QVariantList> &records) = 0;
    // Appends records in order; false when the file cannot be opened or a
    // record could not be added.
    virtual bool append(int file, const QList<QVariantList> &records) = 0;
    // Removes every record; false when the file cannot be opened or written.
    virtual bool removeAll(int file) = 0;
    // Removes the last record; false when there is none or it stays.
    virtual bool removeLast(int file) = 0;
    // Overwrites record `number` (1-based) with values; false when there is
    // no such record or the file cannot be opened or written.
    virtual bool replace(int file, int number, const QVariantList &values) = 0;
    // Removes record `number` (1-based), the later ones moving up by one;
    // false when there is no such record or it stays.
    virtual bool remove(int file, int number) = 0;
};

// The journal files in the program's data folder, opened with the login
// password through the run's record database. Each call opens its file,
// makes it current and closes it again, so no journal file stays open.
class RecordLedgerFiles : public LedgerFiles {
public:
    explicit RecordLedgerFiles(AppContext &context) : context_(context) {}

    bool read(int file, QList<QVariantList> &records) override;
    bool append(int file, const QList<QVariantList> &records) override;
    bool removeAll(int file) override;
    bool removeLast(int file) override;
    bool replace(int file, int number, const QVariantList &values) override;
    bool remove(int file, int number) override;

private:
    // Opens the file and makes it current; false when it cannot be opened.
    bool openCurrent(int file);
    void closeFile(int file);
    AppContext &context_;
};

}  // namespace qm
