/*
 * Builds the printed contact list and the contact card. fillContactGrid loads the contact file
 * into a grid data source and drops the columns the list leaves out. previewContactGrid copies the
 * grid's cell texts into rows, and the preview callback paints them through paintContactList. That
 * painter uses layOutContactList to fit the columns to the page and size each row to its wrapped
 * text. printContactCard loads a card template into a second data source and writes the current
 * contact's fields into the cells cardFields names.
 */
#include "contacts/contact_printing.h"

#include "contacts/contact_record.h"
#include "platform/widgets/grid.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <numeric>

namespace qm {

namespace {

// Fields of the contact file that the list grid leaves out.
QStringList fieldsLeftOutOfGrid()
{
    return {contactField::postcode(), contactField::notes(), contactField::photo(), contactField::category()};
}

// Removes the column whose heading (row 1) is the field name, if any.
void removeFieldColumn(GridDataSource &source, const QString &fieldName)
{
    // Rows and columns count from 1. Only the first matching column is removed, and the loop stops
    // because removeColumn shifts the columns after it.
    for (int column = 1; column <= source.columnCount(); ++column) {
        if (source.cellText(1, column) == fieldName) {
            source.removeColumn(column);
            return;
        }
    }
}

constexpr int contactListFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

// The room between a cell's frame and its text.
qreal cellPadding(const QFontMetricsF &metrics)
{
    // Half an average character on each side of the text.
    return metrics.averageCharWidth() / 2;
}

QList<QStringList> gridRows(const GridDataSource &source)
{
    QList<QStringList> rows;
    for (int row = 1; row <= source.rowCount(); ++row) {
        QStringList texts;
        for (int column = 1; column <= source.columnCount(); ++column)
            texts.append(source.cellText(row, column));
        rows.append(texts);
    }
    return rows;
}

QString cardText(const RecordDatabase &database, const QString &fieldName)
{
    const QVariant value = database.field(fieldName);
    if (fieldName == contactField::sex())
        return value.toBool() ? QStringLiteral("男") : QStringLiteral("女");
    if (fieldName == contactField::qq())
        return qqText(value.toDouble());
    return value.toString();
}

}  // namespace

void fillContactGrid(AppContext &context, GridDataSource &source)
{
    RecordDatabase &database = context.database;
    const QString contacts = contactFilePath(context);
    if (database.open(contacts, context.loginKey))
        database.makeCurrent(contacts);
    database.goFirst();
    // Reset first so that no earlier columns remain; the provider then reads the contact file's
    // path with ".edb" added, under the login key.
    source.reset();
    source.useDatabaseProvider(contacts + QStringLiteral(".edb"), context.loginKey, contactPresentation());
    for (const QString &fieldName : fieldsLeftOutOfGrid())
        removeFieldColumn(source, fieldName);
}

void previewContactGrid(AppContext &context, Grid &grid)
{
    // The rows are captured by value, so the paint callback no longer depends on the grid.
    const QList<QStringList> rows = grid.dataSource() ? gridRows(*grid.dataSource()) : QList<QStringList>();
    context.services.preview->preview(&grid, QStringLiteral("全部好友"),
                                      [rows](QPrinter *printer) { paintContactList(printer, rows); });
}

QFont contactListFont()
{
    QFont font;
    font.setPointSize(9);
    return font;
}

ContactListLayout layOutContactList(const QList<QStringList> &rows, const QFontMetricsF &metrics, qreal pageWidth)
{
    ContactListLayout layout;
    const qreal padding = cellPadding(metrics);
    const qsizetype columns = rows.isEmpty() ? 0 : rows.first().size();
    // Every column starts at twice the padding, so a column of empty texts still gets that width.
    QList<qreal> natural(columns, 2 * padding);
    for (const QStringList &row : rows)
        for (qsizetype column = 0; column < columns; ++column)
            natural[column] = std::max(natural[column], metrics.horizontalAdvance(row.value(column)) + 2 * padding);

    layout.columnWidths = natural;
    // Example: page 300, natural widths 50, 100, 200 (sum 350). Sorted, the first share is 300/3 =
    // 100 and 50 is kept, leaving 250. The next share is 125 and 100 is kept, leaving 150. The
    // widest gets min(200, 150) = 150, for a total of exactly 300.
    if (std::accumulate(natural.begin(), natural.end(), 0.0) > pageWidth) {
        // From the narrowest up: a column narrower than an even share of what
        // is left keeps its width; the rest share the remainder evenly.
        QList<qsizetype> order(columns);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return natural[a] < natural[b]; });
        qreal left = pageWidth;
        for (qsizetype index = 0; index < columns; ++index) {
            const qreal share = left / qreal(columns - index);
            const qsizetype column = order[index];
            layout.columnWidths[column] = std::min(natural[column], share);
            left -= layout.columnWidths[column];
        }
    }

    for (const QStringList &row : rows) {
        qreal height = metrics.height();
        for (qsizetype column = 0; column < columns; ++column) {
            // A height of 1e6 leaves the wrap unbounded, so the full wrapped height is measured.
            // The width is at least 1 in case the padding exceeds the column width.
            const QRectF room(0, 0, std::max(1.0, layout.columnWidths[column] - 2 * padding), 1e6);
            height = std::max(height, metrics.boundingRect(room, contactListFlags, row.value(column)).height());
        }
        // The padding is added above and below the tallest cell.
        layout.rowHeights.append(height + 2 * padding);
    }
    return layout;
}

void paintContactList(QPrinter *printer, const QList<QStringList> &rows)
{
    // Set before the painter opens the printer, so that the first page is already landscape.
    printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter(printer);
    if (!painter.isActive() || rows.isEmpty())
        return;
    // The font is made for the printer device, so its point size follows the printer's resolution.
    const QFont font(contactListFont(), printer);
    QFont heading = font;
    heading.setBold(true);
    const QFontMetricsF metrics(heading, printer);  // the bold heading is the widest
    // The paintable area in device pixels, with its origin at 0,0, in the same units as the
    // metrics.
    const QRectF page(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const ContactListLayout layout = layOutContactList(rows, metrics, page.width());
    const qreal padding = cellPadding(metrics);

    auto paintRow = [&](qsizetype row, qreal top) {
        painter.setFont(row == 0 ? heading : font);
        qreal left = 0;
        for (qsizetype column = 0; column < layout.columnWidths.size(); ++column) {
            const QRectF cell(left, top, layout.columnWidths[column], layout.rowHeights[row]);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padding, padding, -padding, -padding), contactListFlags,
                             rows[row].value(column));
            left += layout.columnWidths[column];
        }
        return top + layout.rowHeights[row];
    };
    qreal top = paintRow(0, 0);
    for (qsizetype row = 1; row < rows.size(); ++row) {
        // A new page starts only if the row overflows and the page already holds more than the
        // heading. A row taller than a page is therefore printed anyway, overrunning, rather than
        // looping forever.
        if (top + layout.rowHeights[row] > page.height() && top > layout.rowHeights[0]) {
            printer->newPage();
            top = paintRow(0, 0);
        }
        top = paintRow(row, top);
    }
}

const QList<CardField> &cardFields()
{
    // Fields are written in this list's order. The photo is the only entry set as a picture.
    static const QList<CardField> fields = {
        {contactField::name(), {2, 2}},        {contactField::sex(), {2, 4}},
        {contactField::qq(), {3, 4}},          {contactField::employer(), {5, 2}},
        {contactField::phone(), {4, 2}},       {contactField::email(), {7, 2}},
        {contactField::born(), {3, 2}},        {contactField::homepage(), {8, 2}},
        {contactField::homeAddress(), {6, 2}}, {contactField::notes(), {10, 1}},
        {contactField::photo(), {2, 6}},
    };
    return fields;
}

void printContactCard(AppContext &context, Grid &cardGrid, GridDataSource &cardSource)
{
    RecordDatabase &database = context.database;
    // Goes to the number last displayed, which becomes the current record even if another was
    // current.
    database.goTo(context.currentContactNumber);
    cardSource.useGenericProvider(QStringLiteral("通用提供者2"));
    cardSource.loadGridFile(context.shippedPath(QStringLiteral("data/jbqk1.grd")));
    cardGrid.setColorSetting(0xFF0000);  // blue borders, 0x00BBGGRR
    for (const CardField &field : cardFields()) {
        if (field.fieldName == contactField::photo())
            cardSource.setCellPicture(field.cell.row, field.cell.column, database.field(field.fieldName).toByteArray());
        else
            cardSource.setCellText(field.cell.row, field.cell.column, cardText(database, field.fieldName));
    }
    cardGrid.printPreview(*context.services.preview, QStringLiteral("好友资料卡"));
}

}  // namespace qm
