/*
 * Builds the journal tab of the shell: a month box and buttons that query the month's bookings
 * into the grid and its total labels or manage the carry-over, plus menu commands that open the
 * entry, correction and chart windows, preview the grid and export CSV. Each ledger action builds
 * a RecordLedgerFiles and a Ledger for that call alone, so no ledger state is kept between calls
 * and the page's state is its widgets. Windows that change the journal report back by signal, and
 * refreshFigures then queries the month again.
 */
#include "journal/journal_page.h"

#include "journal/booking_edit_window.h"
#include "journal/journal_chart_window.h"
#include "journal/journal_csv.h"
#include "journal/journal_entry_window.h"
#include "journal/ledger.h"
#include "journal/ledger_files.h"
#include "journal/month_view.h"
#include "platform/files/durable_file.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/grid.h"
#include "shell/app_context.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace qm {

namespace {

// The journal grid's colour setting, blue in the 0x00BBGGRR form.
constexpr quint32 journalGridColor = 0xFF0000;
// These group and item numbers are the keys bindMenuCommands registers with MenuDispatch, from
// EntryItem 0 to YearExportItem 5 in declaration order.
constexpr int journalMenuGroup = 5;
enum MenuItem { EntryItem, PrintItem, CorrectionItem, ChartItem, MonthExportItem, YearExportItem };

// label and button create a named widget at a fixed position with the page as its parent, which
// owns it.
QLabel *label(const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *created = new QLabel(text, parent);
    created->setObjectName(name);
    created->setGeometry(geometry);
    return created;
}

QPushButton *button(const QString &name, const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *created = new QPushButton(text, parent);
    created->setObjectName(name);
    created->setGeometry(geometry);
    return created;
}

}  // namespace

JournalPage::JournalPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      monthBox_(new QComboBox(this)),
      monthButton_(button(QStringLiteral("按钮5"), QStringLiteral("月收支查询"), {70, 2, 82, 23}, this)),
      cumulativeButton_(button(QStringLiteral("按钮4"), QStringLiteral("累计查询"), {156, 2, 70, 23}, this)),
      carryOverButton_(button(QStringLiteral("按钮2"), QStringLiteral("删除月记录"), {240, 2, 82, 23}, this)),
      clearButton_(button(QStringLiteral("按钮3"), QStringLiteral("清空累计"), {326, 2, 70, 23}, this)),
      scaleBox_(new QComboBox(this)),
      monthIncome_(nullptr),
      monthExpense_(nullptr),
      monthBalance_(nullptr),
      cumulativeBalance_(nullptr),
      source_(new GridDataSource(this)),
      grid_(new Grid(this))
{
    // buildLabels fills the four figure labels left null in the initialiser list, so nothing may
    // read them before it runs.
    buildControls();
    buildLabels();
}

void JournalPage::buildControls()
{
    monthBox_->setObjectName(QStringLiteral("组合框3"));
    monthBox_->setGeometry(2, 2, 64, 23);
    monthBox_->setEditable(true);
    monthBox_->setAccessibleName(QStringLiteral("月份"));
    monthBox_->addItems(monthNames());
    // Index -1 leaves the box empty, so a month has to be chosen or typed first; chosenMonth
    // handles that case for the menu commands.
    monthBox_->setCurrentIndex(-1);

    scaleBox_->setObjectName(QStringLiteral("收支组合框"));
    scaleBox_->setGeometry(514, 2, 62, 23);
    // The row has no room for a caption: an unseen one, its buddy, names the
    // box for screen readers, which read a drop-down list by its caption.
    auto *scaleCaption = new QLabel(QStringLiteral("显示比例"), this);
    scaleCaption->setBuddy(scaleBox_);
    scaleCaption->hide();
    scaleBox_->setToolTip(QStringLiteral("显示比例"));
    scaleBox_->addItems({QStringLiteral("150"), QStringLiteral("145"), QStringLiteral("140"), QStringLiteral("130"),
                         QStringLiteral("120"), QStringLiteral("110"), QStringLiteral("100"), QStringLiteral("95"),
                         QStringLiteral("85"), QStringLiteral("80")});
    // Setting the current text does not emit activated, which fires only when the user chooses an
    // item, so chooseScale does not run while the page is built.
    scaleBox_->setCurrentText(QStringLiteral("100"));

    connect(monthButton_, &QPushButton::clicked, this, &JournalPage::queryMonth);
    connect(cumulativeButton_, &QPushButton::clicked, this, &JournalPage::queryCumulative);
    connect(carryOverButton_, &QPushButton::clicked, this, &JournalPage::carryOver);
    connect(clearButton_, &QPushButton::clicked, this, &JournalPage::clearCarryOver);
    connect(scaleBox_, &QComboBox::activated, this, &JournalPage::chooseScale);

    source_->setObjectName(QStringLiteral("数据源3"));
    source_->useGenericProvider(journalProviderName());
    grid_->setObjectName(QStringLiteral("表格3"));
    grid_->setDataSource(source_);
    grid_->setGeometry(1, 50, 577, 356);
    grid_->setAccessibleName(QStringLiteral("收支表"));
}

void JournalPage::buildLabels()
{
    label(QStringLiteral("标签12"), QStringLiteral("单位：元"), {440, 2, 70, 23}, this);
    label({}, QStringLiteral("月收入："), {2, 27, 50, 20}, this);
    monthIncome_ = label(QStringLiteral("标签25"), {}, {52, 27, 88, 20}, this);
    label({}, QStringLiteral("月支出："), {144, 27, 50, 20}, this);
    monthExpense_ = label(QStringLiteral("标签27"), {}, {194, 27, 88, 20}, this);
    label({}, QStringLiteral("本月余额："), {286, 27, 62, 20}, this);
    monthBalance_ = label(QStringLiteral("标签11"), {}, {348, 27, 84, 20}, this);
    label({}, QStringLiteral("累积余额："), {436, 27, 62, 20}, this);
    cumulativeBalance_ = label(QStringLiteral("标签9"), {}, {498, 27, 80, 20}, this);
}

void JournalPage::bindMenuCommands(MenuDispatch &commands)
{
    commands.bind(journalMenuGroup, EntryItem, [this] { openEntryWindow(); });
    commands.bind(journalMenuGroup, PrintItem, [this] { previewGrid(); });
    commands.bind(journalMenuGroup, CorrectionItem, [this] { openCorrectionWindow(); });
    commands.bind(journalMenuGroup, ChartItem, [this] { openChartWindow(); });
    commands.bind(journalMenuGroup, MonthExportItem, [this] { exportMonth(); });
    commands.bind(journalMenuGroup, YearExportItem, [this] { exportYear(); });
}

void JournalPage::queryMonth()
{
    context_.database.closeAll();
    RecordLedgerFiles files(context_);
    Ledger ledger(files);
    // showMonth fills the grid's data source with the month and returns its totals; the month is
    // read from the box's current text, whether typed or chosen.
    const MonthTotals totals = showMonth(*source_, ledger, monthFromName(monthBox_->currentText()));
    monthBalance_->setText(labelAmount(totals.balance()));
    monthIncome_->setText(labelAmount(totals.income));
    monthExpense_->setText(labelAmount(totals.expense));
}

void JournalPage::queryCumulative()
{
    cumulativeBalance_->clear();
    RecordLedgerFiles files(context_);
    cumulativeBalance_->setText(labelAmount(Ledger(files).cumulativeBalance()));
}

void JournalPage::chooseScale()
{
    // Each choice sets the provider again and loads the grid layout file before setting colour and
    // scale; the scale is the chosen item's text as an integer, from 80 to 150.
    source_->useGenericProvider(journalProviderName());
    source_->loadGridFile(journalGridLayoutPath(context_));
    grid_->setColorSetting(journalGridColor);
    grid_->setScale(textToInteger(scaleBox_->currentText()));
}

void JournalPage::carryOver()
{
    // Both carry-over actions go ahead only on Yes and leave the figure labels as they are, so the
    // change shows at the next query.
    if (!confirmed(QStringLiteral("你真的要删除十二个月的全部记录吗？余额会结转到累计中。")))
        return;
    RecordLedgerFiles files(context_);
    Ledger(files).carryOver();
}

void JournalPage::clearCarryOver()
{
    if (!confirmed(QStringLiteral("你真的要清空全部累计吗？")))
        return;
    RecordLedgerFiles files(context_);
    Ledger(files).clearCarryOver();
}

bool JournalPage::confirmed(const QString &question)
{
    // Any answer other than Yes, including one that just dismisses the question, counts as no.
    return context_.services.messages->show(frame_.frameWindow(), MessageRequest::question(question))
        == MessageAnswer::Yes;
}

void JournalPage::openEntryWindow()
{
    auto *window = new JournalEntryWindow(context_, frame_.frameWindow());
    // The entry window deletes itself when closed; until then each stored booking points the month
    // box at its month and refreshes the figures.
    connect(window, &JournalEntryWindow::bookingStored, this, &JournalPage::showStoredMonth);
    window->show();
}

void JournalPage::showStoredMonth(int month)
{
    // Month 1..12 maps to index 0..11 of monthNames, so queryMonth in refreshFigures reads that
    // month's name back from the box.
    monthBox_->setCurrentIndex(month - 1);
    refreshFigures();
}

void JournalPage::previewGrid()
{
    grid_->printPreview(*context_.services.preview, QStringLiteral("我的收支流水帐"));
}

int JournalPage::chosenMonth()
{
    const int month = monthFromName(monthBox_->currentText());
    // 0 means no month; the notice is shown here so that callers only need to return.
    if (month == 0) {
        context_.services.messages->show(frame_.frameWindow(),
                                         MessageRequest::notice(QStringLiteral("请先选择月份")));
    }
    return month;
}

void JournalPage::openCorrectionWindow()
{
    const int month = chosenMonth();
    if (month == 0)
        return;
    auto *window = new BookingEditWindow(context_, month, frame_.frameWindow());
    // Each change in the correction window refreshes the month figures, and the cumulative balance
    // too once it has been shown.
    connect(window, &BookingEditWindow::journalChanged, this, &JournalPage::refreshFigures);
    window->show();
}

void JournalPage::refreshFigures()
{
    queryMonth();
    // The cumulative balance follows only once it was asked for.
    if (!cumulativeBalance_->text().isEmpty())
        queryCumulative();
}

void JournalPage::openChartWindow()
{
    // The chart window reads the journal once when it opens and is not connected to later changes.
    auto *window = new JournalChartWindow(context_, frame_.frameWindow());
    window->show();
}

void JournalPage::exportMonth()
{
    const int month = chosenMonth();
    if (month == 0)
        return;
    // Open database handles are closed before the month file is read, as in queryMonth.
    context_.database.closeAll();
    RecordLedgerFiles files(context_);
    saveCsv(QStringLiteral("导出本月"), QStringLiteral("收支%1.csv").arg(monthName(month)),
            monthCsv(Ledger(files).bookingsOf(month)));
}

void JournalPage::exportYear()
{
    context_.database.closeAll();
    RecordLedgerFiles files(context_);
    Ledger ledger(files);
    // Both tables come from one read: the bookings, and the summary built from them with the
    // carried balances.
    const std::array<QList<Booking>, monthsInYear> bookings = ledger.bookingsOfYear();
    saveCsv(QStringLiteral("导出全年"), QStringLiteral("收支全年.csv"), yearBookingsCsv(bookings),
            yearTotalsCsv(summarizeYear(bookings, ledger.carriedBalances())));
}

void JournalPage::saveCsv(const QString &caption, const QString &presetName, const QByteArray &csv,
                          const QByteArray &totalsCsv)
{
    QWidget *parent = frame_.frameWindow();
    QString path = context_.services.files->saveFile(parent, caption, presetName, QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // .csv is added only when the chosen name has no suffix; a name with another suffix is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    bool saved = writeWholeFile(path, csv);
    QString done = QStringLiteral("导出成功！");
    // The totals file is written only when totals are given and the bookings file was written; if
    // the totals file then fails, 导出失败！ is shown although the bookings file is already on disk.
    if (saved && !totalsCsv.isEmpty()) {
        const QString totalsPath = totalsFileName(path);
        saved = writeWholeFile(totalsPath, totalsCsv);
        // The message names the totals file by its file name alone, for example 收支全年-合计.csv.
        done += QStringLiteral("\n每月合计在另一个文件“%1”中。").arg(QFileInfo(totalsPath).fileName());
    }
    context_.services.messages->show(parent, saved ? MessageRequest::notice(done)
                                                   : MessageRequest::error(QStringLiteral("导出失败！")));
}

}  // namespace qm
