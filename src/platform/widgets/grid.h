#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QWidget>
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
    QString providerName() const;
    // Shows the records of the record file diskName (full name with ".edb")
    // opened with password. False when it cannot be opened.
    bool useDatabaseProvider(const QString &diskName, const QString &password);

    // Loads a grid file (layout, fixed texts, column widths, borders)
    // replacing the cells. False when the file is missing or not a grid file.
    bool loadGridFile(const QString &path);

    int rowCount() const;
    int columnCount() const;
    QString cellText(int row, int column) const;
    // Writing past the current size grows the grid.
    void setCellText(int row, int column, const QString &text);
    QByteArray cellPicture(int row, int column) const;
    void setCellPicture(int row, int column, const QByteArray &imageBytes);
    // Clears texts and pictures of the block between the two corners (inclusive).
    void clearBlock(int firstRow, int firstColumn, int lastRow, int lastColumn);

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

// A grid control: draws its data source at a display scale, and previews or
// prints it.
class Grid : public QWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    void setDataSource(GridDataSource *source);
    GridDataSource *dataSource() const;
    // Colour setting in 0x00BBGGRR form (grid lines and headings).
    void setColorSetting(quint32 bgr);
    quint32 colorSetting() const;
    // Display scale in percent (100 = natural size).
    void setScale(int percent);
    int scale() const;
    // Opens the print preview of the whole grid through the preview service.
    void printPreview(PrintPreviewService &preview, const QString &title);
    // Paints every page of the grid onto printer (used by the preview).
    void paintPages(QPrinter *printer) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GridDataSource *source_ = nullptr;
    quint32 color_ = 0;
    int scale_ = 100;
};

}  // namespace qm
