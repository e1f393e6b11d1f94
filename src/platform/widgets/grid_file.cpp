/*
 * Parses a JSON grid file into a GridContent: it checks the format tag and version, then reads the
 * layout (font, extents, default and per-index sizes, style rules and merges) and the fixed cells.
 * Each reader validates its own part and either falls back to a default or skips the entry when a
 * value is out of range, so a partly bad file still loads. Everything is parsed before content is
 * touched, so a rejected file leaves it as it was.
 */
#include "platform/widgets/grid_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {

namespace {

const QString formatTag = QStringLiteral("quillmere-grid");
// Versions from 1 up to this value are accepted.
constexpr int supportedVersion = 1;
constexpr int maxSize = 2000;  // largest column width or row height

// Reads a [row, column] pair; a missing or non-integer element reads as -1 and fails. 0 passes
// because range ends use it for the end of the grid; fixed cells at 0 are dropped later by
// cellForWrite.
bool cellAddress(const QJsonValue &value, int &row, int &column)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2)
        return false;
    row = pair.at(0).toInt(-1);
    column = pair.at(1).toInt(-1);
    return row >= 0 && column >= 0;
}

// "from" is a cell; "to" a cell whose 0 parts reach the end (default: from).
bool readRange(const QJsonObject &object, GridRange &range)
{
    // A range's first cell must be a real cell, row and column at least 1.
    if (!cellAddress(object.value(QStringLiteral("from")), range.firstRow, range.firstColumn)
        || range.firstRow < 1 || range.firstColumn < 1)
        return false;
    if (!object.contains(QStringLiteral("to"))) {
        range.lastRow = range.firstRow;
        range.lastColumn = range.firstColumn;
        return true;
    }
    if (!cellAddress(object.value(QStringLiteral("to")), range.lastRow, range.lastColumn))
        return false;
    // Ends may not lie before starts unless 0; e.g. from [2, 3] to [0, 5] covers rows 2 to the end
    // and columns 3 to 5.
    return (range.lastRow == 0 || range.lastRow >= range.firstRow)
        && (range.lastColumn == 0 || range.lastColumn >= range.firstColumn);
}

// Keys are indices written as strings, e.g. {"3": 120} sets index 3 to 120; non-numeric keys,
// indices below 1 and sizes outside 0..maxSize are skipped.
QMap<int, int> readSizes(const QJsonObject &object)
{
    QMap<int, int> sizes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool numbered = false;
        const int index = it.key().toInt(&numbered);
        const int size = it.value().toInt(-1);
        if (numbered && index >= 1 && size >= 0 && size <= maxSize)
            sizes.insert(index, size);
    }
    return sizes;
}

std::optional<QColor> readColor(const QJsonValue &value)
{
    // A missing or unparsable colour gives nullopt, leaving the rule's colour unset.
    const QColor color = QColor::fromString(value.toString());
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

Qt::Alignment readAlignment(const QJsonObject &object)
{
    static const QMap<QString, Qt::Alignment> horizontal = {
        {QStringLiteral("left"), Qt::AlignLeft},
        {QStringLiteral("center"), Qt::AlignHCenter},
        {QStringLiteral("right"), Qt::AlignRight}};
    static const QMap<QString, Qt::Alignment> vertical = {
        {QStringLiteral("top"), Qt::AlignTop},
        {QStringLiteral("center"), Qt::AlignVCenter},
        {QStringLiteral("bottom"), Qt::AlignBottom}};
    // Unknown or missing values fall back to left and vertical centre, matching GridCellStyle's
    // default.
    return horizontal.value(object.value(QStringLiteral("align")).toString(), Qt::AlignLeft)
        | vertical.value(object.value(QStringLiteral("valign")).toString(), Qt::AlignVCenter);
}

std::optional<GridStyleRule> readStyle(const QJsonObject &object)
{
    GridStyleRule rule;
    if (!readRange(object, rule.range))
        return std::nullopt;
    // Members are set only when their key is present, so a rule giving just a range changes
    // nothing of the look.
    if (object.contains(QStringLiteral("bold")))
        rule.bold = object.value(QStringLiteral("bold")).toBool();
    // A missing size reads as 0, fails the 4..72 range and leaves fontSize unset.
    if (const double size = object.value(QStringLiteral("size")).toDouble(); size >= 4 && size <= 72)
        rule.fontSize = size;
    if (object.contains(QStringLiteral("align")) || object.contains(QStringLiteral("valign")))
        rule.alignment = readAlignment(object);
    if (object.contains(QStringLiteral("wrap")))
        rule.wrap = object.value(QStringLiteral("wrap")).toBool();
    rule.textColor = readColor(object.value(QStringLiteral("color")));
    rule.background = readColor(object.value(QStringLiteral("background")));
    const QString borders = object.value(QStringLiteral("borders")).toString();
    rule.borders = borders == QLatin1String("all")       ? GridBorders::All
                 : borders == QLatin1String("outline") ? GridBorders::Outline
                                                       : GridBorders::None;
    // Missing width reads as 1; any value is clamped to 0.5..4.
    rule.borderWidth = std::clamp(object.value(QStringLiteral("borderWidth")).toDouble(1), 0.5, 4.0);
    return rule;
}

struct FixedCell {
    int row = 0;
    int column = 0;
    GridCell cell;
};

QList<FixedCell> readFixedCells(const QJsonArray &array)
{
    QList<FixedCell> cells;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        FixedCell fixed;
        // Entries without a valid address are skipped; missing text or picture reads as empty.
        if (!cellAddress(object.value(QStringLiteral("at")), fixed.row, fixed.column))
            continue;
        fixed.cell.text = object.value(QStringLiteral("text")).toString();
        fixed.cell.picture = QByteArray::fromBase64(object.value(QStringLiteral("picture")).toString().toLatin1());
        cells.append(fixed);
    }
    return cells;
}

int readCount(const QJsonObject &root, const char *key, int fallback, int low, int high)
{
    const int value = root.value(QLatin1String(key)).toInt(fallback);
    // Out-of-range values fall back rather than clamp; e.g. a defaultRowHeight of 5000 stays 24.
    return value >= low && value <= high ? value : fallback;
}

GridLayout readLayout(const QJsonObject &root)
{
    GridLayout layout;
    const QJsonObject font = root.value(QStringLiteral("font")).toObject();
    layout.fontFamily = font.value(QStringLiteral("family")).toString();
    if (const double size = font.value(QStringLiteral("size")).toDouble(); size >= 4 && size <= 72)
        layout.fontSize = size;
    layout.rows = readCount(root, "rows", 0, 0, GridContent::maxRows);
    layout.columns = readCount(root, "columns", 0, 0, GridContent::maxColumns);
    layout.defaultColumnWidth = readCount(root, "defaultColumnWidth", layout.defaultColumnWidth, 1, maxSize);
    layout.defaultRowHeight = readCount(root, "defaultRowHeight", layout.defaultRowHeight, 1, maxSize);
    layout.columnWidths = readSizes(root.value(QStringLiteral("columnWidths")).toObject());
    layout.rowHeights = readSizes(root.value(QStringLiteral("rowHeights")).toObject());
    // Grid lines stay on unless the file sets false.
    layout.gridLines = root.value(QStringLiteral("gridLines")).toBool(true);
    for (const QJsonValue &value : root.value(QStringLiteral("styles")).toArray()) {
        if (const auto rule = readStyle(value.toObject()))
            layout.styles.append(*rule);
    }
    for (const QJsonValue &value : root.value(QStringLiteral("merges")).toArray()) {
        GridRange range;
        // A merge needs a fixed size, so ends of 0 are rejected; from [1, 1] to [2, 3] becomes a
        // merge of 2 rows and 3 columns.
        if (readRange(value.toObject(), range) && range.lastRow > 0 && range.lastColumn > 0)
            layout.merges.append({range.firstRow, range.firstColumn, range.lastRow - range.firstRow + 1,
                                  range.lastColumn - range.firstColumn + 1});
    }
    return layout;
}

}  // namespace

bool readGridFile(const QString &path, GridContent &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Invalid JSON gives an empty object, which fails the format check.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != formatTag
        || root.value(QStringLiteral("version")).toInt() < 1
        || root.value(QStringLiteral("version")).toInt() > supportedVersion)
        return false;

    const GridLayout layout = readLayout(root);
    const QList<FixedCell> cells = readFixedCells(root.value(QStringLiteral("cells")).toArray());
    // Clearing only now, after every check passed, keeps a rejected file from emptying content;
    // served rows and cached pictures go too.
    content.clear();
    content.layout = layout;
    for (const FixedCell &fixed : cells) {
        // cellForWrite gives null for cells below 1 or past the limits, so those are dropped.
        if (GridCell *cell = content.cellForWrite(fixed.row, fixed.column))
            *cell = fixed.cell;
    }
    return true;
}

}  // namespace qm
