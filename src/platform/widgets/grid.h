#pragma once

#include "platform/field_presentation.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QAbstractScrollArea>
#include <QPair>
#include <QPointer>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

namespace qm {

class PrintPreviewService;

// The cells behind a grid. With the generic provider it holds texts and
// pictures written by the program, laid out by a grid file; with a database
// provider it shows the records of a record file, one row each, under a
// heading row of field names. Rows and columns count from 1; row 1 and
// column 1 are ordinary cells.
class GridDataSource : public QObject {
    Q_OBJECT
public:
    explicit GridDataSource(QObject *parent = nullptr);

    // Empties cells and layout and returns to a generic provider.
    void reset();
    // Uses the in-memory provider named providerName (a design name such as
    // "通用提供者3"); cells are kept.
    void useGenericProvider(const QString &providerName);
    // The generic provider's name, or the disk name while a database
    // provider serves the cells.
    QString providerName() const;
    // Shows the records of the record file diskName (full name with ".edb")
    // opened with password: row 1 holds the fields' headings (their names
    // unless the presentation gives others), row r + 1 record r. Numbers
    // show in plain decimal, logicals as the presentation's texts ("真" or
    // "假" unless it gives others), date-times in local time as the program
    // shows them (chineseDateTimeText()), byte arrays as a picture cell when they hold a
    // picture, else as their size ("2048 字节"). The records are read from
    // the file, which stays open, as their cells are shown or read, so a
    // change made through another handle in this run shows at the next
    // read; writing any cell first copies every record in and closes the
    // file. False, with the cells emptied, when the file cannot be opened.
    bool useDatabaseProvider(const QString &diskName, const QString &password,
                             const FieldPresentation &presentation = {});

    // Loads a grid file (layout, fixed texts, column widths, borders; the
    // format is in docs/grid-files.md) replacing the cells. False, with the
    // cells unchanged, when the file is missing or not a grid file.
    bool loadGridFile(const QString &path);

    // Up to the last row (column) holding anything, and at least as many as
    // the grid file lays out.
    int rowCount() const;
    int columnCount() const;
    QString cellText(int row, int column) const;
    // Writing past the current size grows the grid; rows or columns below 1
    // are ignored.
    void setCellText(int row, int column, const QString &text);
    QByteArray cellPicture(int row, int column) const;
    void setCellPicture(int row, int column, const QByteArray &imageBytes);
    // Clears texts and pictures of the block between the two corners
    // (inclusive). Emptied rows at the end no longer count, down to the rows
    // the grid file lays out.
    void clearBlock(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Removes a column: the columns right of it move one to the left, with
    // their widths. Nothing else of the layout moves.
    void removeColumn(int column);

    // Layout read from a grid file (or defaults).
    int columnWidth(int column) const;
    int rowHeight(int row) const;

Q_SIGNALS:
    void changed();

private:
    friend class Grid;
    struct Impl;
    std::shared_ptr<Impl> d;
};

// A grid control: draws its data source at a display scale, scrolls it, and
// previews or prints it. Only the cells in view are painted.
class Grid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    void setDataSource(GridDataSource *source);
    GridDataSource *dataSource() const;
    // Colour setting in 0x00BBGGRR form: the colour of the borders the grid
    // file (or the database provider) draws around cells.
    void setColorSetting(quint32 bgr);
    quint32 colorSetting() const;
    // Display scale in percent (100 = natural size), kept within 10..400.
    void setScale(int percent);
    int scale() const;
    // Opens the print preview of the whole grid through the preview service.
    void printPreview(PrintPreviewService &preview, const QString &title);
    // Paints every page of the grid onto printer (used by the preview): at
    // natural size, shrunk to the page width when wider, rows never split.
    void paintPages(QPrinter *printer) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void contentChanged();
    void updateScrollBars();
    QColor lineColor() const;

    QPointer<GridDataSource> source_;
    QMetaObject::Connection sourceConnection_;
    quint32 color_ = 0;
    int scale_ = 100;
};

}  // namespace qm
