/*
 * GridDataSource wraps one shared GridContent plus a provider name and emits changed after each
 * edit. Grid is a scroll area that draws that content through paintGridArea, both on screen at its
 * scale and onto printer pages. Grid reads the content through the source's d directly, so drawing
 * uses the same row and width queries as the source. A changed signal, a new scale or a resize
 * recomputes the scroll ranges and repaints.
 */
#include "platform/widgets/grid.h"

#include "platform/services.h"
#include "platform/widgets/grid_content.h"
#include "platform/widgets/grid_file.h"
#include "platform/widgets/grid_painter.h"
#include "platform/widgets/grid_record_provider.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <cmath>

namespace qm {

// providerName sits beside the cells, and reset() empties both.
struct GridDataSource::Impl : GridContent {
    QString providerName;
};

GridDataSource::GridDataSource(QObject *parent) : QObject(parent), d(std::make_shared<Impl>()) {}

void GridDataSource::reset()
{
    d->clear();
    d->providerName.clear();
    Q_EMIT changed();
}

void GridDataSource::useGenericProvider(const QString &providerName)
{
    // Only the name changes, so no changed signal is sent.
    d->providerName = providerName;
}

QString GridDataSource::providerName() const
{
    return d->providerName;
}

bool GridDataSource::useDatabaseProvider(const QString &diskName, const QString &password,
                                         const FieldPresentation &presentation)
{
    const bool opened = loadRecordFileIntoGrid(*d, diskName, password, presentation);
    // The name is set and changed is emitted even when opening fails, so the grid shows whatever
    // the loader left in the content.
    d->providerName = diskName;
    Q_EMIT changed();
    return opened;
}

bool GridDataSource::loadGridFile(const QString &path)
{
    // On failure no signal is sent.
    if (!readGridFile(path, *d))
        return false;
    Q_EMIT changed();
    return true;
}

int GridDataSource::rowCount() const
{
    return d->rowCount();
}

int GridDataSource::columnCount() const
{
    return d->columnCount();
}

QString GridDataSource::cellText(int row, int column) const
{
    const GridCell *cell = d->cell(row, column);
    return cell ? cell->text : QString();
}

void GridDataSource::setCellText(int row, int column, const QString &text)
{
    // cellForWrite gives null for a cell it will not write, and then nothing changes and no signal
    // is sent.
    if (GridCell *cell = d->cellForWrite(row, column)) {
        cell->text = text;
        Q_EMIT changed();
    }
}

QByteArray GridDataSource::cellPicture(int row, int column) const
{
    const GridCell *cell = d->cell(row, column);
    return cell ? cell->picture : QByteArray();
}

void GridDataSource::setCellPicture(int row, int column, const QByteArray &imageBytes)
{
    if (GridCell *cell = d->cellForWrite(row, column)) {
        cell->picture = imageBytes;
        Q_EMIT changed();
    }
}

void GridDataSource::clearBlock(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    d->clearBlock(firstRow, firstColumn, lastRow, lastColumn);
    Q_EMIT changed();
}

void GridDataSource::removeColumn(int column)
{
    d->removeColumn(column);
    Q_EMIT changed();
}

int GridDataSource::columnWidth(int column) const
{
    return d->columnWidth(column);
}

int GridDataSource::rowHeight(int row) const
{
    return d->rowHeight(row);
}

Grid::Grid(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void Grid::setDataSource(GridDataSource *source)
{
    // The old source's connection goes first, so its later signals no longer repaint this grid.
    disconnect(sourceConnection_);
    source_ = source;
    if (source)
        sourceConnection_ = connect(source, &GridDataSource::changed, this, &Grid::contentChanged);
    contentChanged();
}

GridDataSource *Grid::dataSource() const
{
    return source_;
}

void Grid::setColorSetting(quint32 bgr)
{
    // The top byte is dropped, so the setting is kept as 0x00BBGGRR.
    color_ = bgr & 0xFFFFFF;
    viewport()->update();
}

quint32 Grid::colorSetting() const
{
    return color_;
}

void Grid::setScale(int percent)
{
    // Out-of-range values are clamped, so 500 becomes 400 and 5 becomes 10.
    scale_ = std::clamp(percent, 10, 400);
    contentChanged();
}

int Grid::scale() const
{
    return scale_;
}

void Grid::printPreview(PrintPreviewService &preview, const QString &title)
{
    preview.preview(this, title, [this](QPrinter *printer) { paintPages(printer); });
}

void Grid::paintPages(QPrinter *printer) const
{
    QPainter painter(printer);
    if (!painter.isActive() || !source_)
        return;
    const GridContent &content = *source_->d;
    if (content.totalWidth() <= 0 || content.totalHeight() <= 0)
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Layout units are 1/96 inch, so at 600 dpi one unit is 6.25 device pixels.
    const qreal unit = printer->resolution() / 96.0;  // device pixels per layout unit
    // Wide content is shrunk to the page width, but the scale never goes above one unit. With 1000
    // units of content on a 4800-pixel page at 600 dpi, the page holds 768 units, so the scale is
    // 6.25 × 0.768 = 4.8.
    const qreal scale = unit * std::min(1.0, page.width() / unit / content.totalWidth());
    // The page height is expressed in layout units so it can be compared with rowTop values.
    const qreal pageHeight = page.height() / scale;

    // Rows are numbered from 1 here.
    for (int first = 1; first <= content.rowCount();) {
        const int top = content.rowTop(first);
        int last = first;
        // Taking rowTop(n + 1) as the bottom of row n, the next row is added while its bottom
        // stays within the page. A first row taller than the page is still printed alone on its
        // page.
        while (last < content.rowCount() && content.rowTop(last + 2) - top <= pageHeight)
            ++last;
        if (first > 1)
            printer->newPage();
        const QRectF area(0, top, content.totalWidth(), content.rowTop(last + 1) - top);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -top);
        // The clip reaches 2 units beyond the left, right and bottom edges so that lines on those
        // edges are not cut.
        painter.setClipRect(area.adjusted(-2, 0, 2, 2));
        paintGridArea(painter, content, area, lineColor(), font());
        painter.restore();
        first = last + 1;
    }
}

void Grid::paintEvent(QPaintEvent *event)
{
    if (!source_)
        return;
    QPainter painter(viewport());
    // Scroll offsets are device pixels, so they are applied before scaling, and the content is
    // then drawn in unscaled layout units.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.scale(scale_ / 100.0, scale_ / 100.0);
    // The inverse transform maps the dirty rectangle into content coordinates, so only the cells
    // in view are painted.
    const QRectF area = painter.transform().inverted().mapRect(QRectF(event->rect()));
    paintGridArea(painter, *source_->d, area, lineColor(), font());
}

void Grid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Grid::contentChanged()
{
    updateScrollBars();
    viewport()->update();
}

void Grid::updateScrollBars()
{
    const qreal scale = scale_ / 100.0;
    // Scaled content size plus two pixels of margin; with no source the ranges collapse to zero.
    const int width = source_ ? int(std::ceil(source_->d->totalWidth() * scale)) + 2 : 0;
    const int height = source_ ? int(std::ceil(source_->d->totalHeight() * scale)) + 2 : 0;
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    // One vertical step scrolls one scaled default row and at least one pixel; with no source the
    // step is 20.
    verticalScrollBar()->setSingleStep(std::max(1, int(source_ ? source_->d->layout.defaultRowHeight * scale : 20)));
}

QColor Grid::lineColor() const
{
    // The low byte is red, the next green and the third blue.
    return QColor(int(color_ & 0xFF), int((color_ >> 8) & 0xFF), int((color_ >> 16) & 0xFF));
}

}  // namespace qm
