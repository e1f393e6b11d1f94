#pragma once

#include <QString>

namespace qm {

// "Quillmere ( 3 / 25 )__查找好友": the title line of the main window.
QString titleText(int recordNumber, int contactCount, const QString &tabCaption);

}  // namespace qm
