// Speed of the grid with 10,000 contact rows: filling the data source by
// hand and from a record file, and painting one screen of it.
#include "platform/record_database.h"
#include "platform/widgets/grid.h"

#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;

// The row and column numbers after a fixed prefix, for example "…3-2" for row 3 and column 2, so
// every cell text is distinct.
QString cellText(int row, int column)
{
    return QStringLiteral("联系人%1-%2").arg(row).arg(column);
}

void fill(qm::GridDataSource &source)
{
    // Rows and columns are filled from 1 upward, 10,000 × 10 = 100,000 cells.
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column)
            source.setCellText(row, column, cellText(row, column));
    }
}

// A contact-shaped record file of kRows records in dir; returns its disk name.
QString contactFile(const QTemporaryDir &dir)
{
    using qm::FieldType;
    const QString path = dir.filePath(QStringLiteral("friend"));
    QList<qm::FieldSpec> fields;
    // Fourteen fields; the values given to addRecord below follow these types in the same order.
    const QList<FieldType> types = {FieldType::Text, FieldType::Text, FieldType::Logical, FieldType::Number,
                                    FieldType::Text, FieldType::Text, FieldType::Number, FieldType::Text,
                                    FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Bytes,
                                    FieldType::Text, FieldType::Text};
    for (int i = 0; i < types.size(); ++i)
        fields.append({QStringLiteral("字段%1").arg(i + 1), types[i]});
    qm::RecordDatabase database;
    qm::RecordDatabase::create(path, QString(), fields);
    database.open(path, QString());
    database.makeCurrent(path);
    for (int row = 1; row <= kRows; ++row) {
        // Only the first and seventh values change with the row; every other field is the same in
        // each record.
        database.addRecord({cellText(row, 1), QStringLiteral("网名"), row % 2 == 0, 100080.0, QStringLiteral("010-1234"),
                            QStringLiteral("工作单位"), double(row), QStringLiteral("1990年"), QStringLiteral("a@b.c"),
                            QStringLiteral("http://x"), QStringLiteral("备注"), QByteArray(), QStringLiteral("家庭地址"),
                            QStringLiteral("好友")});
    }
    // The caller needs the name as stored on disk, which has the .edb suffix that create and open
    // leave off.
    return path + QStringLiteral(".edb");
}

void BM_FillTenThousandRows(benchmark::State &state)
{
    for (auto _ : state) {
        qm::GridDataSource source;
        fill(source);
        benchmark::DoNotOptimize(source.rowCount());
    }
}
BENCHMARK(BM_FillTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_DatabaseProviderTenThousandRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString diskName = contactFile(dir);
    for (auto _ : state) {
        qm::GridDataSource source;
        source.useDatabaseProvider(diskName, QString());
        // The provider must report kRows + 1 = 10,001 rows for the 10,000 records.
        if (source.rowCount() != kRows + 1)
            state.SkipWithError("the provider did not show every record");
    }
}
BENCHMARK(BM_DatabaseProviderTenThousandRecords)->Unit(benchmark::kMillisecond);

// One full repaint of a 577 x 377 grid scrolled to the last rows.
void BM_PaintScreenAtEnd(benchmark::State &state)
{
    qm::GridDataSource source;
    fill(source);
    qm::Grid grid;
    // The size is fixed so that each scale paints the same area.
    grid.resize(577, 377);
    grid.setDataSource(&source);
    // The scale comes from the benchmark argument, 80 or 150.
    grid.setScale(int(state.range(0)));
    // Scrolling to the maximum makes the repaint draw the last rows.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.grab());
}
BENCHMARK(BM_PaintScreenAtEnd)->Arg(80)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
