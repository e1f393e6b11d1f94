/*
 * Shows a record file in a grid. loadRecordFileIntoGrid opens the database, appends one heading
 * row of field headings, and hands the open database to a RecordFileRows source, which content
 * asks for each record's cells. The styles and column widths are set last, once the heading row
 * and the row source are in place.
 */
#include "platform/widgets/grid_record_provider.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <memory>

namespace qm {

namespace {

const QString diskSuffix = QStringLiteral(".edb");
constexpr int measuredRows = 200;  // rows sampled to size the columns
constexpr int minColumnWidth = 56;
constexpr int maxColumnWidth = 320;

bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

void setRecordLayout(GridContent &content)
{
    // The heading rule makes its cells bold, centred and shaded. The second rule borders every
    // cell.
    GridStyleRule heading;
    heading.range = {1, 1, 1, 0};
    heading.bold = true;
    heading.alignment = Qt::AlignCenter;
    heading.background = QColor(0xea, 0xef, 0xf7);
    GridStyleRule everything;
    everything.borders = GridBorders::All;
    content.layout.styles = {heading, everything};
}

void sizeColumnsToTexts(GridContent &content)
{
    QFont font;
    // Converts the layout's point size to pixels at 96 dpi; for example, 9 pt gives 12 px. The
    // font is bold, so heading widths are not underestimated.
    font.setPixelSize(qRound(content.layout.fontSize * 96.0 / 72.0));
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The extra row is the heading, so at most rows 1 to 201 are measured.
    const int rows = std::min(content.rowCount(), measuredRows + 1);
    for (int column = 1; column <= content.columnCount(); ++column) {
        int widest = 0;
        for (int row = 1; row <= rows; ++row) {
            if (const GridCell *cell = content.cell(row, column))
                widest = std::max(widest, metrics.horizontalAdvance(cell->text));
        }
        // Adds 16 px of padding, then clamps. Text 20 px wide gives 36, which is raised to 56;
        // text 400 px wide gives 416, which is capped at 320.
        content.layout.columnWidths.insert(column, std::clamp(widest + 16, minColumnWidth, maxColumnWidth));
    }
}

// The records of an open file as grid rows, read when asked for: the file's
// own cache serves the small values and the file the large ones.
class RecordFileRows : public GridRowSource {
public:
    RecordFileRows(std::unique_ptr<RecordDatabase> database, const FieldPresentation &presentation)
        : database_(std::move(database)), fields_(database_->fields()), presentation_(presentation)
    {
        for (int position = 1; position <= fields_.size(); ++position)
            shownFields_.append(position);
    }
    int rowCount() override { return database_->recordCount(); }
    int columnCount() override { return int(shownFields_.size()); }
    GridCell cell(int row, int column) override
    {
        // byteSize() and field() read the current record, so the database is moved there first.
        database_->goTo(row);
        const int position = shownFields_[column - 1];
        const FieldSpec &field = fields_[position - 1];
        // An empty byte field gives an empty cell without reading its value.
        if (field.type == FieldType::Bytes && database_->byteSize(position) == 0)
            return {};
        const QVariant value = database_->field(position);
        // Picture bytes go in the cell's second member, leaving its text empty.
        if (field.type == FieldType::Bytes && isPicture(value.toByteArray()))
            return GridCell{{}, value.toByteArray()};
        return GridCell{presentation_.valueText(field, value), {}};
    }
    // Only shownFields_ shrinks, so later columns shift left while fields_ keeps every field.
    void removeColumn(int column) override { shownFields_.remove(column - 1); }

private:
    std::unique_ptr<RecordDatabase> database_;
    QList<FieldSpec> fields_;
    QList<int> shownFields_;  // field positions, in column order
    FieldPresentation presentation_;
};

}  // namespace

bool loadRecordFileIntoGrid(GridContent &content, const QString &diskName, const QString &password,
                            const FieldPresentation &presentation)
{
    // Clearing first leaves content empty when the open fails.
    content.clear();
    // For example, "data.EDB" becomes "data"; a name without the suffix is used as given.
    const QString path = diskName.endsWith(diskSuffix, Qt::CaseInsensitive) ? diskName.chopped(diskSuffix.size())
                                                                              : diskName;
    auto database = std::make_unique<RecordDatabase>();
    if (!database->open(path, password))
        return false;
    database->makeCurrent(path);
    QStringList headings;
    for (const FieldSpec &field : database->fields())
        headings << presentation.heading(field);
    content.appendRow(headings);
    content.serveRowsFrom(std::make_shared<RecordFileRows>(std::move(database), presentation));
    setRecordLayout(content);
    sizeColumnsToTexts(content);
    return true;
}

}  // namespace qm
