#include "platform/widgets/grid_record_provider.h"


#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>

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
    font.setPixelSize(qRound(content.layout.fontSize * 96.0 / 72.0));
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int rows = std::min(content.rowCount(), measuredRows + 1);
    for (int column = 1; column <= content.columnCount(); ++column) {
        int widest = 0;
        for (int row = 1; row <= rows; ++row) {
            if (const GridCell *cell = content.cell(row, column))
                widest = std::max(widest, metrics.horizontalAdvance(cell->text));
        }
        content.layout.columnWidths.insert(column, std::clamp(widest + 16, minColumnWidth, maxColumnWidth));
    }
}

void appendRecord(GridContent &content, const RecordDatabase &database, const QList<FieldSpec> &fields,
                  const FieldPresentation &presentation)
{
    const int row = content.rowCount() + 1;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant value = database.field(i + 1);
        GridCell *cell = content.cellForWrite(row, i + 1);
        if (!cell)
            return;
        if (fields[i].type == FieldType::Bytes && isPicture(value.toByteArray()))
            cell->picture = value.toByteArray();
        else
            cell->text = presentation.valueText(fields[i], value);
    }
}

}  // namespace

bool loadRecordFileIntoGrid(GridContent &content, const QString &diskName, const QString &password,
                            const FieldPresentation &presentation)
{
    content.clear();
    const QString path = diskName.endsWith(diskSuffix, Qt::CaseInsensitive) ? diskName.chopped(diskSuffix.size())
                                                                              : diskName;
    RecordDatabase database;
    if (!database.open(path, password))
        return false;
    database.makeCurrent(path);
    const QList<FieldSpec> fields = database.fields();
    QStringList headings;
    for (const FieldSpec &field : fields)
        headings << presentation.heading(field);
    content.appendRow(headings);
    for (database.goFirst(); !database.afterLast() && database.recordCount() > 0; database.skip(1))
        appendRecord(content, database, fields, presentation);
    setRecordLayout(content);
    sizeColumnsToTexts(content);
    return true;
}

}  // namespace qm
