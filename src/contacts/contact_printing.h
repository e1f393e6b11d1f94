#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QFontMetricsF;
class QPrinter;

namespace qm {

struct AppContext;
class Grid;
class GridDataSource;

// The contact list grid and the contact card.

// Fills the contact grid's data source from the contact file through the
// database provider: a heading row of field names, then one row per contact
// with the columns 姓名, 网名, 性别, 电话, 工作单位, 网络呼机, 出生年月, 电子邮件,
// 主页 and 家庭地址. Only the data source loses columns; the contact file
// keeps all its fields. Leaves the contact file current at its first record.
// A contact file that cannot be opened gives an empty grid, unreported.
void fillContactGrid(AppContext &context, GridDataSource &source);

// Opens the print preview of the contact grid (empty before a fill), laid
// out by paintContactList.
void previewContactGrid(AppContext &context, Grid &grid);

// The printed contact list: the font of its text (9 pt), the widths of its
// columns and the heights of its rows, in the units of the metrics given.
QFont contactListFont();
struct ContactListLayout {
    QList<qreal> columnWidths;
    QList<qreal> rowHeights;
};
// Each column is as wide as its widest text when all fit the page width;
// otherwise the columns narrower than an even share keep their width and
// the others share what is left, their texts wrapping. Each row is as high
// as its tallest cell. `rows` holds texts row by row, the heading first.
ContactListLayout layOutContactList(const QList<QStringList> &rows, const QFontMetricsF &metrics, qreal pageWidth);
// Prints the rows landscape in contactListFont(), the heading row in bold
// on every page, framed cells, rows never split across pages.
void paintContactList(QPrinter *printer, const QList<QStringList> &rows);

// The cell of the card template that holds a field's value: (row, column)
// of the card's data source, counted from 1.
struct CardCell {
    int row;
    int column;
};

// Cells of the card in the order they are written, by field name.
struct CardField {
    QString fieldName;
    CardCell cell;
};
const QList<CardField> &cardFields();

// Loads the shipped card template "data/jbqk1.grd" into the card's
// data source, writes into it the contact last shown (the current contact
// number of the current file, which becomes the current record) and opens
// the print preview of the card grid. A missing template is not reported:
// the values are written into the bare grid.
void printContactCard(AppContext &context, Grid &cardGrid, GridDataSource &cardSource);

}  // namespace qm
