// Lays out the user record files of a data folder: every missing file is
// made empty (the account files with their one record), keyed with the empty
// login password. Files that exist are never touched.
#include "app/user_files.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_user_files DATA_FOLDER\n");
        return 2;
    }
    QStringList created;
    const bool complete = qm::createMissingUserFiles(QString::fromLocal8Bit(argv[1]), QString(), &created);
    for (const QString &name : created)
        std::printf("made %s.edb\n", name.toLocal8Bit().constData());
    if (!complete) {
        std::fprintf(stderr, "make_user_files: could not make every user file in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
