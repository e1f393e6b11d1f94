/*
 * Holds a grid's cells as a vector of rows, each a list of cells that may be shorter than the
 * grid, optionally followed by rows served cell by cell from a GridRowSource. Reads go through
 * cell(), which copies each served cell into a ring of slots and hands out a pointer into it. Any
 * write, block clear or appended row first pulls every served row into the vector and drops the
 * source. Geometry is the layout's default size plus per-index overrides, and decoded pictures are
 * cached by cell and bytes.
 */
#include "platform/widgets/grid_content.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace qm {

namespace {

// Row goes in the high 32 bits and column in the low 32, so distinct non-negative pairs give
// distinct keys; e.g. (2, 3) gives 0x0000000200000003.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Position of index `index` along an axis of default-sized slots with some
// sized differently: the sum of the sizes before it.
int offsetOf(int index, int defaultSize, const QMap<int, int> &sizes)
{
    // Starts as if every earlier slot had the default size, then adds each override's difference;
    // the map is ordered, so the loop stops at the first key at or past index. E.g. default 80,
    // column 2 at 120, index 4: 3 * 80 + 40 = 280.
    qint64 offset = qint64(index - 1) * defaultSize;
    for (auto it = sizes.cbegin(); it != sizes.cend() && it.key() < index; ++it)
        offset += it.value() - defaultSize;
    // Summed in 64 bits so large counts cannot wrap; an index of 0 or below gives a negative sum,
    // clamped to 0.
    return int(std::clamp<qint64>(offset, 0, INT_MAX));
}

// The index whose slot holds position `pos` (1 when before the first).
int indexAt(qreal pos, int count, int defaultSize, const QMap<int, int> &sizes)
{
    if (pos <= 0)
        return 1;
    qreal start = 0;
    int index = 1;
    // Each pass steps start over the default slots before an override, then over the override
    // itself; index stays the first slot after the last override passed.
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const qreal defaultSpan = qreal(it.key() - index) * defaultSize;
        // pos lies among the default slots before this override, which the division below
        // resolves.
        if (pos < start + defaultSpan)
            break;
        start += defaultSpan;
        if (pos < start + it.value())
            return std::min(it.key(), count + 1);
        start += it.value();
        index = it.key() + 1;
    }
    // The distance past start, divided by the default size and truncated, counts the default slots
    // to skip; e.g. no overrides, default 24, pos 50: 1 + 2.08 gives row 3.
    return int(std::min<qreal>(index + (pos - start) / defaultSize, count + 1));
}

}  // namespace

void GridContent::clear()
{
    layout = GridLayout();
    rows_.clear();
    served_.reset();
    widestRow_ = 0;
    pictures_.clear();
}

int GridContent::rowCount() const
{
    // Held rows come first and served rows stack below them; the layout's row count is only a
    // floor, so a grid file can lay out empty rows.
    return std::max(layout.rows, int(rows_.size()) + (served_ ? served_->rowCount() : 0));
}

int GridContent::columnCount() const
{
    return std::max({layout.columns, widestRow_, served_ ? served_->columnCount() : 0});
}

const GridCell *GridContent::cell(int row, int column) const
{
    if (row < 1 || column < 1)
        return nullptr;
    // A held row shorter than column has no cell there, so null rather than an empty cell.
    if (row <= int(rows_.size())) {
        const QList<GridCell> &cells = rows_[row - 1];
        return column <= cells.size() ? &cells[column - 1] : nullptr;
    }
    const int servedRow = row - int(rows_.size());
    if (!served_ || servedRow > served_->rowCount() || column > served_->columnCount())
        return nullptr;
    // Served cells come by value, so each is copied into the next of kServedSlots rotating slots;
    // the returned pointer shows another cell once kServedSlots further served asks have reused
    // its slot.
    GridCell &slot = servedSlots_[size_t(nextSlot_)];
    nextSlot_ = (nextSlot_ + 1) % kServedSlots;
    slot = served_->cell(servedRow, column);
    return &slot;
}

void GridContent::serveRowsFrom(std::shared_ptr<GridRowSource> source)
{
    served_ = std::move(source);
    pictures_.clear();
}

void GridContent::copyServedRows()
{
    if (!served_)
        return;
    // Moving served_ out first means that, once the copy ends, the rows exist only as held rows;
    // the local keeps the source alive while copying.
    const std::shared_ptr<GridRowSource> source = std::move(served_);
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    rows_.reserve(rows_.size() + size_t(rows));
    for (int row = 1; row <= rows; ++row) {
        QList<GridCell> cells;
        cells.reserve(columns);
        for (int column = 1; column <= columns; ++column)
            cells.append(source->cell(row, column));
        rows_.push_back(std::move(cells));
    }
    widestRow_ = std::max(widestRow_, columns);
}

GridCell *GridContent::cellForWrite(int row, int column)
{
    if (row < 1 || column < 1 || row > maxRows || column > maxColumns)
        return nullptr;
    // Writes land in rows_, so served rows must be held first or they would stay hidden behind
    // fresh served reads.
    copyServedRows();
    if (row > int(rows_.size()))
        rows_.resize(row);
    QList<GridCell> &cells = rows_[row - 1];
    if (column > cells.size())
        cells.resize(column);
    widestRow_ = std::max(widestRow_, column);
    return &cells[column - 1];
}

void GridContent::clearBlock(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    copyServedRows();
    firstRow = std::max(firstRow, 1);
    firstColumn = std::max(firstColumn, 1);
    // Only held rows can hold anything; a lastRow below firstRow leaves the loop empty.
    lastRow = std::min(lastRow, int(rows_.size()));
    for (int row = firstRow; row <= lastRow; ++row) {
        QList<GridCell> &cells = rows_[row - 1];
        const int last = std::min(lastColumn, int(cells.size()));
        for (int column = firstColumn; column <= last; ++column)
            cells[column - 1] = GridCell();
    }
    pictures_.clear();
    // Trailing empty rows and row-end empty cells are trimmed so both counts can shrink back, down
    // to the layout's floor.
    dropTrailingEmptyRows();
    recountColumns();
}

void GridContent::removeColumn(int column)
{
    if (column < 1)
        return;
    // Served rows stay served: the source removes the column itself instead of being copied in.
    if (served_ && column <= served_->columnCount())
        served_->removeColumn(column);
    for (QList<GridCell> &cells : rows_) {
        if (column <= cells.size())
            cells.remove(column - 1);
    }
    // The removed column's width is dropped and later ones renumbered, e.g. {2: 100, 5: 60}
    // without column 3 becomes {2: 100, 4: 60}.
    QMap<int, int> widths;
    for (auto it = layout.columnWidths.cbegin(); it != layout.columnWidths.cend(); ++it) {
        if (it.key() != column)
            widths.insert(it.key() > column ? it.key() - 1 : it.key(), it.value());
    }
    layout.columnWidths = widths;
    if (layout.columns >= column)
        --layout.columns;
    pictures_.clear();
    recountColumns();
}

void GridContent::appendRow(const QStringList &texts)
{
    copyServedRows();
    // At the row limit the row is dropped without notice.
    if (int(rows_.size()) >= maxRows)
        return;
    QList<GridCell> cells;
    cells.reserve(texts.size());
    for (const QString &text : texts)
        cells.append(GridCell{text, {}});
    rows_.push_back(std::move(cells));
    widestRow_ = std::max(widestRow_, int(texts.size()));
}

void GridContent::dropTrailingEmptyRows()
{
    auto rowIsEmpty = [](const QList<GridCell> &cells) {
        return std::all_of(cells.cbegin(), cells.cend(), [](const GridCell &c) { return c.isEmpty(); });
    };
    while (!rows_.empty() && rowIsEmpty(rows_.back()))
        rows_.pop_back();
}

void GridContent::recountColumns()
{
    widestRow_ = 0;
    for (QList<GridCell> &cells : rows_) {
        // Trimming empty cells at the row end keeps widestRow_ at the last non-empty cell of any
        // row.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        widestRow_ = std::max(widestRow_, int(cells.size()));
    }
}

int GridContent::columnWidth(int column) const
{
    return layout.columnWidths.value(column, layout.defaultColumnWidth);
}

int GridContent::rowHeight(int row) const
{
    return layout.rowHeights.value(row, layout.defaultRowHeight);
}

int GridContent::columnLeft(int column) const
{
    return offsetOf(column, layout.defaultColumnWidth, layout.columnWidths);
}

int GridContent::rowTop(int row) const
{
    return offsetOf(row, layout.defaultRowHeight, layout.rowHeights);
}

int GridContent::rowAt(qreal y) const
{
    return indexAt(y, rowCount(), layout.defaultRowHeight, layout.rowHeights);
}

int GridContent::columnAt(qreal x) const
{
    return indexAt(x, columnCount(), layout.defaultColumnWidth, layout.columnWidths);
}

GridCellStyle GridContent::styleAt(int row, int column) const
{
    GridCellStyle style;
    // Starts from the layout's font size, then applies rules in file order, each set member
    // overriding what earlier rules gave.
    style.fontSize = layout.fontSize;
    for (const GridStyleRule &rule : layout.styles) {
        if (!rule.range.contains(row, column))
            continue;
        style.bold = rule.bold.value_or(style.bold);
        style.fontSize = rule.fontSize.value_or(style.fontSize);
        style.alignment = rule.alignment.value_or(style.alignment);
        style.wrap = rule.wrap.value_or(style.wrap);
        style.textColor = rule.textColor.value_or(style.textColor);
        style.background = rule.background.value_or(style.background);
    }
    return style;
}

const GridMerge *GridContent::mergeAt(int row, int column) const
{
    // The first merge in list order that covers the cell wins.
    for (const GridMerge &merge : layout.merges) {
        if (row >= merge.row && row <= merge.lastRow() && column >= merge.column && column <= merge.lastColumn())
            return &merge;
    }
    return nullptr;
}

QImage GridContent::picture(int row, int column) const
{
    const GridCell *c = cell(row, column);
    if (!c || c->picture.isEmpty())
        return {};
    // Served cells may change between asks: the key holds the bytes' hash.
    const quint64 key = cellKey(row, column) ^ (quint64(qHash(c->picture)) * 0x9E3779B97F4A7C15ULL);
    if (const QImage *cached = pictures_.object(key))
        return *cached;
    // Decodes from an in-memory buffer over the cell's bytes; bad bytes read as a null image.
    QBuffer buffer;
    buffer.setData(c->picture);
    buffer.open(QIODevice::ReadOnly);
    auto *image = new QImage(QImageReader(&buffer).read());
    const QImage result = *image;
    // Cost is the decoded size, at least 1, against the cache's byte budget; the cache owns image
    // and may drop it at once, so result is copied before inserting.
    pictures_.insert(key, image, std::max<qsizetype>(1, image->sizeInBytes()));
    return result;
}

}  // namespace qm
