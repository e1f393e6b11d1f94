// quillmere-key DATA-FOLDER
// quillmere-key --help
//
// Prints the raw key of the login-keyed record files of DATA-FOLDER, in the
// form x'<64 hex digits>' that a SQLCipher shell's PRAGMA key takes, so that
// the user can open the files outside the program. The login password is
// read as the first line of standard input, never from the command line.
// Exit status: 0 printed (or the usage asked for); 1 nothing printed (a
// folder keyed the old way or with plain files, a wrong password); 2 a
// wrong call, the usage printed on standard error.
#include "platform/console_password.h"
#include "platform/record_database.h"
#include "shell/login_key.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream errors(stderr);
    const QStringList arguments = app.arguments();
    const char *const usage = "用法：quillmere-key 数据文件夹\n"
                              "打印数据文件夹中用登录密码加密的文件的密钥，供 sqlcipher 的 PRAGMA key 使用。\n"
                              "登录密码从标准输入的第一行读入。\n";
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--help")) {
        QTextStream(stdout) << usage;
        return 0;
    }
    if (arguments.size() != 2 || arguments[1].startsWith(QLatin1Char('-'))) {
        errors << usage;
        return 2;
    }
    const QString dataFolder = arguments[1];
    if (!QFile::exists(QDir(dataFolder).filePath(qm::keyDerivationFileName()))) {
        errors << dataFolder << " 的数据文件没有派生的密钥：尚未用本版本登录过，或者没有设密码。\n";
        return 1;
    }
    const std::optional<QString> key = qm::loginKeyOf(dataFolder, qm::readPasswordLine());
    // The key is printed only when it opens the contact file.
    if (!key || key->isEmpty() || !qm::RecordDatabase().open(QDir(dataFolder).filePath(QStringLiteral("friend")), *key)) {
        errors << "密码不对，或 " << dataFolder << " 里没有联系人文件\n";
        return 1;
    }
    QTextStream(stdout) << *key << '\n';
    return 0;
}
