/*
 * Shows the journal as a chart in a modal window. The constructor reads the year's bookings and
 * carried balances once into bookings_ and year_. Each choice in the range box rebuilds the chart
 * from those copies through yearColumns or monthColumns and chartOf. chartOf puts two bar sets and
 * a balance line on one category axis and one amount axis, and categoryAxis thins the labels when
 * there are many categories. Printing renders the current view through the preview service, and
 * saving grabs it as a PNG before writing the file.
 */
#include "journal/journal_chart_window.h"

#include "journal/chart_columns.h"
#include "journal/ledger_files.h"
#include "journal/month_view.h"
#include "platform/files/durable_file.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <algorithm>

namespace qm {

namespace {

// Three colours told apart also in print: income teal, expense brick red,
// the balance line amber.
const QColor incomeColor = theme::accent();
const QColor expenseColor = theme::seal();
const QColor balanceColor(0xC8, 0x8A, 0x12);

// The window's width leaves each of 31 days a column too narrow for its
// number: with more categories than the twelve months, only the first, every
// fifth and the last are labelled, each whole under its bar.
constexpr int labelsAcross = 12;
constexpr int labelStep = 5;

// Up to labelsAcross names, each bar gets its own label on a bar category axis; beyond that,
// labels go only at chosen positions. For 31 days (last index 30) the labelled indexes are 0, 4,
// 9, 14, 19, 24 and 30, that is days 1, 5, 10, 15, 20, 25 and 31. Day 30 is left out because it
// lies within labelStep / 2 (2) of the last.
QAbstractAxis *categoryAxis(const QStringList &names)
{
    if (names.size() <= labelsAcross) {
        auto *axis = new QBarCategoryAxis;
        axis->append(names);
        return axis;
    }
    // Bars stand at 0, 1, ...; a label goes on the value of its bar.
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars stand on whole numbers, so starting and ranging half a category beyond the first and
    // last index keeps the outer bars whole.
    axis->setStartValue(-0.5);
    const int last = int(names.size()) - 1;
    for (int index = 0; index <= last; ++index) {
        const bool labelled = index == 0 || index == last || ((index + 1) % labelStep == 0 && last - index >= labelStep / 2);
        if (labelled)
            axis->append(names.at(index), index);
    }
    axis->setRange(-0.5, last + 0.5);
    return axis;
}

// The bar sets, series and axes are created without parents and handed to the chart, and the
// returned chart goes to whatever view it is set on.
QChart *chartOf(const ChartColumns &columns)
{
    auto *chart = new QChart;
    chart->setTitle(columns.title);
    auto *income = new QBarSet(QStringLiteral("收入"));
    income->append(columns.income);
    income->setColor(incomeColor);
    income->setBorderColor(incomeColor);
    auto *expense = new QBarSet(QStringLiteral("支出"));
    expense->append(columns.expense);
    expense->setColor(expenseColor);
    expense->setBorderColor(expenseColor);
    auto *bars = new QBarSeries;
    bars->append(income);
    bars->append(expense);
    auto *line = new QLineSeries;
    line->setName(QStringLiteral("余额"));
    // The line's x values are the category indexes, so each balance point sits over its own pair
    // of bars on the shared category axis.
    for (qsizetype index = 0; index < columns.balance.size(); ++index)
        line->append(double(index), columns.balance.at(index));
    line->setPen(QPen(balanceColor, 2.5));
    line->setPointsVisible(true);
    chart->addSeries(bars);
    chart->addSeries(line);

    QAbstractAxis *categories = categoryAxis(columns.categories);
    chart->addAxis(categories, Qt::AlignBottom);
    // low and high start at 0, so the amount axis always includes zero, even when every value is
    // positive or every value is negative.
    double low = 0;
    double high = 0;
    for (const QList<double> *values : {&columns.income, &columns.expense, &columns.balance}) {
        for (const double value : *values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    auto *amounts = new QValueAxis;
    // When every value is 0, low equals high and the range 0..1 is used so the axis is never
    // empty; applyNiceNumbers then adjusts the ends to round values.
    amounts->setRange(low, high > low ? high : low + 1);
    // %.15g shows amounts without a fixed number of decimals.
    amounts->setLabelFormat(QStringLiteral("%.15g"));
    amounts->applyNiceNumbers();
    chart->addAxis(amounts, Qt::AlignLeft);
    // Both series attach to both axes, so the bars and the line share one scale.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(categories);
        series->attachAxis(amounts);
    }
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

}  // namespace

JournalChartWindow::JournalChartWindow(AppContext &context, QWidget *parent)
    : SkinnedWindow(parent),
      context_(context),
      rangeBox_(new QComboBox(this)),
      chartView_(new QChartView(this)),
      printButton_(new QPushButton(QStringLiteral("打印"), this)),
      saveButton_(new QPushButton(QStringLiteral("保存图片"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this))
{
    setObjectName(QStringLiteral("收支图表窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(660, 470);
    centreOver(this, parent);
    context_.database.closeAll();
    RecordLedgerFiles files(context_);
    Ledger ledger(files);
    bookings_ = ledger.bookingsOfYear();
    year_ = summarizeYear(bookings_, ledger.carriedBalances());
    buildControls();
    // showChosen runs here for the box's initial index 0, so the window opens on the year chart;
    // later changes reach it through the signal connected in buildControls.
    showChosen();
    makeKeyboardAccessible(this);
}

void JournalChartWindow::buildControls()
{
    rangeBox_->setObjectName(QStringLiteral("图表范围框"));
    rangeBox_->setGeometry(14, 8, 90, 24);
    rangeBox_->setAccessibleName(QStringLiteral("图表范围"));
    rangeBox_->addItem(QStringLiteral("全年"));
    rangeBox_->addItems(monthNames());
    connect(rangeBox_, &QComboBox::currentIndexChanged, this, &JournalChartWindow::showChosen);
    printButton_->setObjectName(QStringLiteral("图表打印按钮"));
    printButton_->setGeometry(420, 8, 80, 24);
    connect(printButton_, &QPushButton::clicked, this, &JournalChartWindow::printChart);
    saveButton_->setObjectName(QStringLiteral("图表保存按钮"));
    saveButton_->setGeometry(510, 8, 90, 24);
    connect(saveButton_, &QPushButton::clicked, this, &JournalChartWindow::saveChart);
    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(632, 10, 18, 18);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);
    closeOnEscape(this);

    chartView_->setObjectName(QStringLiteral("收支图表"));
    chartView_->setGeometry(8, 40, 644, 422);
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setAccessibleName(QStringLiteral("收支图表"));
}

void JournalChartWindow::showChosen()
{
    // Index 0 is 全年 and indexes 1..12 are the months, so a month's bookings sit at bookings_[month
    // - 1].
    const int month = rangeBox_->currentIndex();
    const ChartColumns columns = month == 0 ? yearColumns(year_) : monthColumns(month, bookings_[month - 1]);
    // Setting a new chart makes the view give up the old one without deleting it, so it is deleted
    // here; on the first call this is the chart the view started with.
    QChart *previous = chartView_->chart();
    chartView_->setChart(chartOf(columns));
    delete previous;
}

void JournalChartWindow::printChart()
{
    context_.services.preview->preview(this, QStringLiteral("收支图表"), [this](QPrinter *printer) {
        QPainter painter(printer);
        // The view is drawn into the printer's viewport, so it is scaled to the page rather than
        // printed at screen size.
        chartView_->render(&painter, painter.viewport());
    });
}

void JournalChartWindow::saveChart()
{
    QString path = context_.services.files->saveFile(this, QStringLiteral("保存图片"), QStringLiteral("收支图表.png"),
                                                     QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets .png; a name with any other suffix is kept as it is and
    // is still written as PNG data.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory first and then written with writeWholeFile; if encoding
    // fails nothing is written, and either failure shows 保存失败！.
    const bool saved = chartView_->grab().save(&buffer, "PNG") && writeWholeFile(path, bytes);
    context_.services.messages->show(
        this, saved ? MessageRequest::notice(QStringLiteral("保存成功！")) : MessageRequest::error(QStringLiteral("保存失败！")));
}

}  // namespace qm
