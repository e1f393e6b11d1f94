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
// True when the text of the cell (the top-left cell of a merge) shows whole
// where paintGridArea paints it: on one line within its width, or, where
// its style wraps, in lines that fit its height. A cell without text fits.
bool cellTextFits(const GridContent &content, int row, int column, const QFont &baseFont);

void paintGridArea(QPainter &painter, const GridContent &content, const QRectF &area, const QColor &lineColor,
                   const QFont &baseFont);

}  // namespace qm
