/*
 * Copies the built program folder into a temporary directory owned by each ScratchProgram. The
 * constructor calls useChineseDesktop before copying, and validity records whether both the
 * temporary directory and the whole copy succeeded.
 */
#include "support/scratch_program.h"

#include "platform/qt_services.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qm::test {

bool copyTree(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each target keeps the entry's path relative to the source root, so the tree's shape is
        // reproduced under `to`.
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!ok)
            return false;
    }
    return true;
}

ScratchProgram::ScratchProgram()
{
    useChineseDesktop();
    valid_ = dir_.isValid() && copyTree(QStringLiteral(QM_TEST_PROGRAM_DIR), dir_.path());
}

}  // namespace qm::test
