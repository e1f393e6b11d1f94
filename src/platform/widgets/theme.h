#pragma once

#include <QColor>
#include <QString>

namespace qm::theme {

// The colours of the program's look, shared by the windows and the artwork
// generator: warm paper, slate ink and a quiet teal accent.
inline QColor paper() { return QColor(0xF4, 0xEF, 0xE3); }
inline QColor paperShade() { return QColor(0xE7, 0xDF, 0xCC); }
inline QColor paperEdge() { return QColor(0xC9, 0xBD, 0xA3); }
inline QColor ink() { return QColor(0x2E, 0x3A, 0x46); }
inline QColor inkSoft() { return QColor(0x5D, 0x6B, 0x77); }
inline QColor accent() { return QColor(0x3F, 0x6E, 0x73); }
inline QColor accentSoft() { return QColor(0xA9, 0xC4, 0xC0); }
inline QColor seal() { return QColor(0xB0, 0x55, 0x40); }

// Folder of the artwork inside the program folder, and the file names of a
// window's background picture and its outline mask.
inline QString picturesFolder(const QString &programDir) { return programDir + QStringLiteral("/pictures"); }
inline QString backgroundPath(const QString &programDir, const QString &name)
{
    return picturesFolder(programDir) + QLatin1Char('/') + name + QStringLiteral(".jpg");
}
inline QString outlinePath(const QString &programDir, const QString &name)
{
    return picturesFolder(programDir) + QLatin1Char('/') + name + QStringLiteral("_outline.png");
}

}  // namespace qm::theme
