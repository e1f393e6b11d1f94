#pragma once

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// The inside of a grid data source: cells, layout and geometry, shared by the
// data source, the grid widget and the grid file reader. Rows and columns
// count from 1. Geometry is in layout units: pixels at 100 % on a 96 dpi
// screen.

struct GridCell {
    QString text;
    QByteArray picture;
    bool isEmpty() const { return text.isEmpty() && picture.isEmpty(); }
};

// A block of cells; a last row or column of 0 reaches to the end of the grid.
struct GridRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 0;
    int lastColumn = 0;
    bool contains(int row, int column) const
    {
        return row >= firstRow && column >= firstColumn && (lastRow == 0 || row <= lastRow)
            && (lastColumn == 0 || column <= lastColumn);
    }
};

enum class GridBorders { None, All, Outline };

// Look of a block of cells; unset members leave what earlier rules gave.
struct GridStyleRule {
    GridRange range;
    std::optional<bool> bold;
    std::optional<qreal> fontSize;  // points
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> wrap;
    std::optional<QColor> textColor;
    std::optional<QColor> background;
    GridBorders borders = GridBorders::None;
    qreal borderWidth = 1;
};

// The look of one cell after every rule that covers it.
struct GridCellStyle {
    bool bold = false;
    qreal fontSize = 10;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QColor textColor = Qt::black;
    QColor background;  // invalid: none
};

// Cells shown as one, anchored at (row, column).
struct GridMerge {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;
    int lastRow() const { return row + rows - 1; }
    int lastColumn() const { return column + columns - 1; }
};

struct GridLayout {
    QString fontFamily;  // empty: the program's font
    qreal fontSize = 10;
    int rows = 0;  // extent the layout lays out even when empty
    int columns = 0;
    int defaultColumnWidth = 80;
    int defaultRowHeight = 24;
    QMap<int, int> columnWidths;
    QMap<int, int> rowHeights;
    bool gridLines = true;  // thin light lines around every cell
    QList<GridStyleRule> styles;
    QList<GridMerge> merges;
};

// Rows a grid shows without holding them: each cell is asked for when it
// is drawn or read, so a change of what lies behind shows at the next ask.
// Rows and columns count from 1 among the served rows.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() = 0;
    virtual int columnCount() = 0;
    virtual GridCell cell(int row, int column) = 0;
    // The columns right of it move one to the left.
    virtual void removeColumn(int column) = 0;
};

class GridContent {
public:
    // Writes beyond these limits are ignored.
    static constexpr int maxRows = 1 << 20;
    static constexpr int maxColumns = 1 << 14;

    GridLayout layout;

    void clear();
    int rowCount() const;
    int columnCount() const;
    const GridCell *cell(int row, int column) const;
    // Null when the cell lies beyond the limits.
    GridCell *cellForWrite(int row, int column);
    void clearBlock(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void removeColumn(int column);
    // Appends a row of texts below the last row.
    void appendRow(const QStringList &texts);
    // Serves the rows below the present ones from source, cell by cell. The
    // first write of any cell copies every served row in and drops source;
    // removing a column keeps it.
    void serveRowsFrom(std::shared_ptr<GridRowSource> source);

    int columnWidth(int column) const;
    int rowHeight(int row) const;
    int columnLeft(int column) const;
    int rowTop(int row) const;
    int totalWidth() const { return columnLeft(columnCount() + 1); }
    int totalHeight() const { return rowTop(rowCount() + 1); }
    // The row or column at a layout position, clamped to 1..count + 1.
    int rowAt(qreal y) const;
    int columnAt(qreal x) const;

    GridCellStyle styleAt(int row, int column) const;
    // The merge that covers the cell, or null.
    const GridMerge *mergeAt(int row, int column) const;
    // The decoded picture of a cell (null when it holds none or bad bytes).
    QImage picture(int row, int column) const;

private:
    void dropTrailingEmptyRows();
    void recountColumns();
    void copyServedRows();

    std::vector<QList<GridCell>> rows_;
    std::shared_ptr<GridRowSource> served_;
    // Served cells handed out by cell(), each valid for the next
    // kServedSlots asks.
    static constexpr int kServedSlots = 64;
    mutable std::vector<GridCell> servedSlots_ = std::vector<GridCell>(kServedSlots);
    mutable int nextSlot_ = 0;
    int widestRow_ = 0;
    // Decoded pictures by cell; emptied whenever cells change.
    mutable QCache<quint64, QImage> pictures_{64 * 1024 * 1024};
};

}  // namespace qm
