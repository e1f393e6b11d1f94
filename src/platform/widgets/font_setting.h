#pragma once

#include <QString>

namespace qm {

// A character format of the rich edit box: font name, size in points,
// vertical offset above (positive) or below the base line in points, a spare
// integer, and the text colour as 0x00BBGGRR (red is 255). A colour with any
// of the top eight bits set stands for the box's own text colour.
struct FontSetting {
    QString name = QStringLiteral("宋体");
    int size = 9;
    int offset = 0;
    int spare = 0;
    quint32 color = 0xFF000000;
};

}  // namespace qm
