/*
 * Describes every record file that a user's data folder should hold, and creates the missing ones.
 * userFiles builds the list once; createMissingUserFiles walks it, skipping files already present,
 * and createUserFile builds each file under a scratch name before renaming it into place.
 * prepareUserFolders runs at start-up: it makes the user and scratch folders private and, for a
 * new user, builds a whole plain data folder aside and renames it in.
 */
#include "app/user_files.h"

#include "contacts/contact_record.h"
#include "mail/mail_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace qm {
namespace {

FieldSpec text(const char *name) { return {QString::fromUtf8(name), FieldType::Text}; }
FieldSpec number(const char *name) { return {QString::fromUtf8(name), FieldType::Number}; }
FieldSpec integer(const char *name) { return {QString::fromUtf8(name), FieldType::Integer}; }

QList<UserFile> makeUserFiles()
{
    const QList<FieldSpec> account = {text("用户名"), text("密码")};
    const QList<FieldSpec> booking = {text("日期"), text("摘要"), number("收入"), number("支出")};
    QList<UserFile> files = {
        {QStringLiteral("friend"), contactFields(), true, 0},
        {QStringLiteral("friend0"), contactFields(), true, 0},
        {QStringLiteral("riji"), {text("标题"), text("内容"), text("日期")}, true, 0},
    };
    // The loop gives yuan1 through yuan12 the same four-field booking layout.
    for (int month = 1; month <= 12; ++month)
        files.append({QStringLiteral("yuan%1").arg(month), booking, true, 0});
    files.append({QStringLiteral("yuan13"), {number("结转")}, true, 0});
    // The three account files start with one empty record each, so their fields can be read before
    // anything is saved.
    files.append({QStringLiteral("my"), account, true, 1});
    files.append({QStringLiteral("my1"), account, true, 1});
    files.append({QStringLiteral("my2"), mailSettingsFields(), true, 1});
    // The two mail store files are not keyed, so they are made plain whatever the login key is.
    files.append({QStringLiteral("邮件信息"),
                  {text("发件人"), text("主题"), {QStringLiteral("日期"), FieldType::DateTime}, text("发件人地址"),
                   text("回复地址"), integer("附件个数"), text("正文"), text("超文本"), text("附加信息"),
                   integer("邮件大小"), text("序号")},
                  false, 0});
    files.append({QStringLiteral("附件信息"),
                  {text("文件名"), text("类型"), integer("附件大小"), text("编码方式"),
                   {QStringLiteral("嵌入式"), FieldType::Logical}, {QStringLiteral("数据"), FieldType::Bytes},
                   text("邮件序号")},
                  false, 0});
    return files;
}

// Builds the file under a scratch name and moves it into place only when
// complete, so that an interrupted build never leaves a file half made.
bool createUserFile(const QString &path, const UserFile &file, const QString &password)
{
    const QString building = path + QStringLiteral("-new");
    // Clears a scratch file left by an earlier interrupted build, so create starts from nothing.
    QFile::remove(building + QStringLiteral(".edb"));
    if (!RecordDatabase::create(building, password, file.fields))
        return false;
    bool made = true;
    {
        RecordDatabase database;
        made = database.open(building, password);
        database.makeCurrent(building);
        // The loop stops at the first failed add; an emptyRecords of zero adds nothing.
        for (int record = 0; made && record < file.emptyRecords; ++record)
            made = database.addRecord({});
    }
    // The rename runs only when every earlier step worked; a failure at any step removes the
    // scratch file.
    made = made && QFile::rename(building + QStringLiteral(".edb"), path + QStringLiteral(".edb"));
    if (!made)
        QFile::remove(building + QStringLiteral(".edb"));
    return made;
}

}  // namespace

const QList<UserFile> &userFiles()
{
    // A function-local static, built on the first call and shared by every later one.
    static const QList<UserFile> files = makeUserFiles();
    return files;
}

bool createMissingUserFiles(const QString &dataFolder, const QString &loginKey, QStringList *created)
{
    if (!QDir().mkpath(dataFolder))
        return false;
    bool allMade = true;
    for (const UserFile &file : userFiles()) {
        const QString path = dataFolder + QLatin1Char('/') + file.name;
        // An existing file is kept even if its fields differ from the list here.
        if (QFile::exists(path + QStringLiteral(".edb")))
            continue;
        if (!createUserFile(path, file, file.keyed ? loginKey : QString()))
            allMade = false;
        else if (created)
            created->append(file.name);
    }
    return allMade;
}

QString prepareUserFolders(const ProgramFolders &folders)
{
    const auto cannotMake = [](const QString &folder) {
        return QStringLiteral("无法建立文件夹%1，程序不能启动。").arg(QDir::toNativeSeparators(folder));
    };
    if (folders.user.isEmpty())
        return QStringLiteral("找不到存放数据的文件夹：环境变量 HOME 和 XDG_DATA_HOME 都没有设置，程序不能启动。");
    for (const QString &folder : {folders.user, folders.scratch}) {
        if (!makePrivateFolder(folder))
            return cannotMake(folder);
    }
    const QString data = folders.user + QStringLiteral("/data");
    // An existing data folder is taken as it is; files missing inside it are not made here.
    if (QFileInfo(data).isDir())
        return {};
    // Made aside and renamed into place, so that a start cut short leaves
    // no half-made data folder.
    const QString building = data + QStringLiteral(".new");
    // Removes whatever a start that was cut short left behind, before building again.
    QDir(building).removeRecursively();
    // The empty login key makes the keyed files plain too; if either the build or the rename
    // fails, the half-made folder is removed and the data folder is named in the message.
    if (!createMissingUserFiles(building, QString(), nullptr) || !QDir().rename(building, data)) {
        QDir(building).removeRecursively();
        return cannotMake(data);
    }
    return {};
}

}  // namespace qm
