/*
 * Paints a block of a grid's content onto a QPainter in layout units and tests whether a cell's
 * text fits its cell. paintGridArea turns the area into a span of rows and columns, then
 * AreaPainter draws three passes: fills, pictures and texts; the light grid lines; then the style
 * rules' borders in the caller's colour, so borders lie over lines and lines over cells. Merged
 * cells are drawn once, from their anchor, over the merge's whole rectangle. cellTextFits uses the
 * same font, padding and wrapping as painting.
 */
#include "platform/widgets/grid_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace qm {

namespace {

constexpr qreal padding = 3;
const QColor gridLineColor(0xd4, 0xd8, 0xde);

QFont cellFont(QFont font, const GridCellStyle &style)
{
    // Pixel sizes keep text in layout units whatever the device's resolution.
    font.setPixelSize(std::max(1, qRound(style.fontSize * 96.0 / 72.0)));
    font.setBold(style.bold);
    return font;
}

QRectF textRoom(const QRectF &cell)
{
    // An 80 by 24 cell leaves 74 by 22 for text.
    return cell.adjusted(padding, 1, -padding, -1);
}

QFont layoutBaseFont(const GridContent &content, QFont baseFont)
{
    if (!content.layout.fontFamily.isEmpty())
        baseFont.setFamily(content.layout.fontFamily);
    return baseFont;
}

// A cell's text broken into lines of the room's width, between words where
// it can and anywhere within a word longer than a line.
class WrappedText {
public:
    WrappedText(const QString &text, const QFont &font, Qt::Alignment alignment, qreal width)
        : layout_(text, font)
    {
        // Only horizontal alignment goes to the layout; paintText places the block vertically.
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.beginLayout();
        // Each line takes the full width and sits below the previous one, so height_ ends as the
        // block's total height.
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_.endLayout();
    }

    qreal height() const { return height_; }
    void draw(QPainter &painter, const QPointF &at) const { layout_.draw(&painter, at); }

private:
    QTextLayout layout_;
    qreal height_ = 0;
};

struct CellSpan {
    int firstRow, firstColumn, lastRow, lastColumn;
};

class AreaPainter {
public:
    AreaPainter(QPainter &painter, const GridContent &content, const QFont &baseFont)
        : painter_(painter), content_(content), baseFont_(layoutBaseFont(content, baseFont))
    {
    }

    QRectF spanRect(int firstRow, int firstColumn, int lastRow, int lastColumn) const
    {
        const qreal left = content_.columnLeft(firstColumn);
        const qreal top = content_.rowTop(firstRow);
        // Measured from the first slot's edge to the edge of the slot after the last, so per-index
        // sizes in between count.
        return QRectF(left, top, content_.columnLeft(lastColumn + 1) - left, content_.rowTop(lastRow + 1) - top);
    }

    // The cell's own rectangle, or its merge's when it anchors one; null
    // when a merge covers it from another cell.
    QRectF cellRect(int row, int column) const
    {
        if (const GridMerge *merge = content_.mergeAt(row, column)) {
            // Covered cells other than the anchor get a null rect, which forEachCell skips.
            if (merge->row != row || merge->column != column)
                return {};
            return spanRect(row, column, merge->lastRow(), merge->lastColumn());
        }
        return spanRect(row, column, row, column);
    }

    void paintCells(const CellSpan &span)
    {
        // Merges overlapping the span are painted from their anchor even when the anchor lies
        // outside the span, so a merge partly in view still shows its content.
        for (const GridMerge &merge : content_.layout.merges) {
            if (merge.row <= span.lastRow && merge.lastRow() >= span.firstRow && merge.column <= span.lastColumn
                && merge.lastColumn() >= span.firstColumn)
                paintCell(merge.row, merge.column, cellRect(merge.row, merge.column));
        }
        forEachCell(span, [this](int row, int column, const QRectF &rect) {
            // Cells inside a merge were drawn by the loop above.
            if (!content_.mergeAt(row, column))
                paintCell(row, column, rect);
        });
    }

    void paintGridLines(const CellSpan &span)
    {
        if (!content_.layout.gridLines)
            return;
        painter_.setPen(QPen(gridLineColor, 0.8));
        painter_.setBrush(Qt::NoBrush);
        // Covered cells give null rects, so a merge whose anchor is in the span gets one outline
        // instead of inner lines.
        forEachCell(span, [this](int, int, const QRectF &rect) { painter_.drawRect(rect); });
    }

    void paintBorders(const CellSpan &span, const QColor &lineColor)
    {
        painter_.setBrush(Qt::NoBrush);
        for (const GridStyleRule &rule : content_.layout.styles) {
            if (rule.borders == GridBorders::None)
                continue;
            painter_.setPen(QPen(lineColor, rule.borderWidth));
            const CellSpan ruleSpan = clampToGrid(rule.range);
            // An outline is drawn around the whole rule, whatever part of it the span shows.
            if (rule.borders == GridBorders::Outline) {
                painter_.drawRect(spanRect(ruleSpan.firstRow, ruleSpan.firstColumn, ruleSpan.lastRow, ruleSpan.lastColumn));
                continue;
            }
            // All-borders rules draw only cells inside both span and rule, e.g. span rows 10..30
            // and rule rows 1..20 draw rows 10..20.
            const CellSpan shown{std::max(span.firstRow, ruleSpan.firstRow), std::max(span.firstColumn, ruleSpan.firstColumn),
                                 std::min(span.lastRow, ruleSpan.lastRow), std::min(span.lastColumn, ruleSpan.lastColumn)};
            forEachCell(shown, [this](int, int, const QRectF &rect) { painter_.drawRect(rect); });
        }
    }

private:
    template <typename Visit>
    void forEachCell(const CellSpan &span, Visit visit) const
    {
        for (int row = span.firstRow; row <= span.lastRow; ++row) {
            for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
                const QRectF rect = cellRect(row, column);
                if (!rect.isNull())
                    visit(row, column, rect);
            }
        }
    }

    CellSpan clampToGrid(const GridRange &range) const
    {
        const int rows = content_.rowCount();
        const int columns = content_.columnCount();
        // Ends of 0 reach the current counts and larger ends are cut to them, so borders stop at
        // the content's extent.
        return {range.firstRow, range.firstColumn, range.lastRow == 0 ? rows : std::min(range.lastRow, rows),
                range.lastColumn == 0 ? columns : std::min(range.lastColumn, columns)};
    }

    void paintCell(int row, int column, const QRectF &rect)
    {
        const GridCellStyle style = content_.styleAt(row, column);
        if (style.background.isValid())
            painter_.fillRect(rect, style.background);
        // Null for cells no row holds; the background is drawn anyway.
        const GridCell *cell = content_.cell(row, column);
        if (!cell)
            return;
        if (!cell->picture.isEmpty())
            paintPicture(content_.picture(row, column), rect);
        if (!cell->text.isEmpty())
            paintText(cell->text, style, rect);
    }

    void paintPicture(const QImage &image, const QRectF &rect)
    {
        if (image.isNull())
            return;
        // Inset by 2 and scaled keeping its shape, centred: a 200 by 100 image in an 80 by 24 cell
        // becomes 40 by 20.
        const QRectF room = rect.adjusted(2, 2, -2, -2);
        QSizeF size = image.size();
        size.scale(room.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(room.center());
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(target, image);
    }

    void paintText(const QString &text, const GridCellStyle &style, const QRectF &rect)
    {
        const QFont font = cellFont(baseFont_, style);
        painter_.setFont(font);
        painter_.setPen(style.textColor);
        const QRectF room = textRoom(rect);
        // The clip is the cell rect, not the room, and save/restore keeps it from reaching later
        // cells.
        painter_.save();
        painter_.setClipRect(rect, Qt::IntersectClip);
        if (style.wrap) {
            WrappedText wrapped(text, font, style.alignment, room.width());
            qreal top = room.top();
            // A block taller than the room gets a negative offset when centred and is cut at both
            // cell edges.
            if (style.alignment & Qt::AlignVCenter)
                top += (room.height() - wrapped.height()) / 2;
            else if (style.alignment & Qt::AlignBottom)
                top += room.height() - wrapped.height();
            wrapped.draw(painter_, QPointF(room.left(), top));
        } else {
            // Unwrapped text is cut with an ellipsis at the room's width.
            const QString line = QFontMetricsF(font).elidedText(text, Qt::ElideRight, room.width());
            painter_.drawText(room, int(style.alignment), line);
        }
        painter_.restore();
    }

    QPainter &painter_;
    const GridContent &content_;
    QFont baseFont_;
};

}  // namespace

bool cellTextFits(const GridContent &content, int row, int column, const QFont &baseFont)
{
    const GridCell *cell = content.cell(row, column);
    // A missing or empty cell always fits.
    if (!cell || cell->text.isEmpty())
        return true;
    QRectF rect(content.columnLeft(column), content.rowTop(row), content.columnWidth(column), content.rowHeight(row));
    // The rect runs from this cell to the merge's far corner, which for the anchor is the merged
    // rectangle painted.
    if (const GridMerge *merge = content.mergeAt(row, column)) {
        const qreal right = content.columnLeft(merge->lastColumn() + 1);
        const qreal bottom = content.rowTop(merge->lastRow() + 1);
        rect.setBottomRight(QPointF(right, bottom));
    }
    const GridCellStyle style = content.styleAt(row, column);
    const QFont font = cellFont(layoutBaseFont(content, baseFont), style);
    const QRectF room = textRoom(rect);
    // Wrapped text fits when its block height does; unwrapped text only checks its width.
    if (style.wrap)
        return WrappedText(cell->text, font, style.alignment, room.width()).height() <= room.height();
    return QFontMetricsF(font).horizontalAdvance(cell->text) <= room.width();
}

void paintGridArea(QPainter &painter, const GridContent &content, const QRectF &area, const QColor &lineColor,
                   const QFont &baseFont)
{
    // rowAt and columnAt can give count + 1 past the content, so last ends are cut to the counts;
    // an area wholly past the content leaves first above last and nothing is drawn.
    const CellSpan span{content.rowAt(area.top()), content.columnAt(area.left()),
                        std::min(content.rowAt(area.bottom()), content.rowCount()),
                        std::min(content.columnAt(area.right()), content.columnCount())};
    if (span.firstRow > span.lastRow || span.firstColumn > span.lastColumn)
        return;
    // Pass order sets stacking: cells, then grid lines, then borders.
    AreaPainter cells(painter, content, baseFont);
    cells.paintCells(span);
    cells.paintGridLines(span);
    cells.paintBorders(span, lineColor);
}

}  // namespace qm
