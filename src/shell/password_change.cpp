#include "shell/password_change.h"

#include "platform/files/staged_replacement.h"
#include "platform/record_database.h"

#include <QFile>

namespace qm {
namespace {

const QString kContactFile = QStringLiteral("friend");
const QString kCategoryView = QStringLiteral("friend0");
// Made on first use: a data folder from before it existed has none.
const QString kMailSettings = QStringLiteral("my2");

QString diskName(const QString &path) { return path + QStringLiteral(".edb"); }

}  // namespace

bool rekeyRecordFile(const QString &path, const QString &oldPassword, const QString &newPassword)
{
    {
        RecordDatabase file;
        if (!file.open(path, oldPassword))
            return false;
        file.makeCurrent(path);
        file.setPassword(newPassword);
    }
    return RecordDatabase().open(path, newPassword);
}

const QStringList &loginKeyedFiles()
{
    static const QStringList files = [] {
        QStringList names = {kContactFile};
        for (int month = 1; month <= 13; ++month)
            names.append(QStringLiteral("yuan%1").arg(month));
        names << QStringLiteral("riji") << QStringLiteral("my") << QStringLiteral("my1") << kMailSettings << kCategoryView;
        return names;
    }();
    return files;
}

PasswordChangeResult changeDataPassword(RecordDatabase &database, const QString &dataFolder,
                                        const QString &oldPassword, const QString &newPassword)
{
    database.closeAll();
    StagedReplacement stage(dataFolder);
    if (!stage.begin())
        return {PasswordChangeResult::NotWritten, {}};
    QList<FieldSpec> contactFields;
    QStringList staged;
    for (const QString &name : loginKeyedFiles()) {
        const QString path = dataFolder + QLatin1Char('/') + name;
        const QString copy = stage.stagedPath(name);
        if (name == kMailSettings && !QFile::exists(diskName(path)))
            continue;
        bool opened = false;
        {
            // Opening also settles a write that a crash left unfinished
            // before the file is copied.
            RecordDatabase original;
            opened = original.open(path, oldPassword);
            original.makeCurrent(path);
            if (name == kContactFile)
                contactFields = original.fields();
        }
        bool written;
        if (opened)
            written = QFile::copy(diskName(path), diskName(copy)) && rekeyRecordFile(copy, oldPassword, newPassword);
        else if (name == kCategoryView)
            written = RecordDatabase::create(copy, newPassword, contactFields);
        else {
            stage.discard();
            return {PasswordChangeResult::FileNotOpened, name};
        }
        if (!written) {
            stage.discard();
            return {PasswordChangeResult::NotWritten, name};
        }
        staged.append(diskName(name));
    }
    if (!stage.commit(staged))
        return {PasswordChangeResult::NotWritten, {}};
    return {};
}

bool finishInterruptedPasswordChange(const QString &dataFolder) { return StagedReplacement::recover(dataFolder); }

}  // namespace qm
