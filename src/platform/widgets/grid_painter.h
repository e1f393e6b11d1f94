#pragma once

#include "platform/widgets/grid_content.h"

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;

namespace qm {

// Paints the cells of content that meet area (layout units) with painter,
// whose transform maps layout units to the device. Borders are drawn in
// lineColor; cells of a layout without a font family use baseFont's.
void paintGridArea(QPainter &painter, const GridContent &content, const QRectF &area, const QColor &lineColor,
                   const QFont &baseFont);

}  // namespace qm
