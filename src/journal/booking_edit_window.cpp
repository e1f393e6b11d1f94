/*
 * Edits the bookings of one month in a modal window that deletes itself when closed. listMonth
 * reads the month through Ledger over RecordLedgerFiles and fills the list, and choosing a row
 * copies its cells into the edit boxes. changeChosen and deleteChosen take the selected row's 序号
 * and hand it with month_ to Ledger. They then relist the month and emit journalChanged only when
 * Ledger reports success.
 */
#include "journal/booking_edit_window.h"

#include "journal/amount_text.h"
#include "journal/ledger.h"
#include "journal/ledger_files.h"
#include "platform/text/date_format.h"
#include "platform/text/number_text.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/report_list.h"
#include "platform/widgets/transparent_label.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"
#include "shell/day_text.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm {

namespace {

// These are column indices in the order passed to setColumns; every cellText call depends on this
// order.
enum Column { DayColumn, IncomeColumn, ExpenseColumn, DescriptionColumn, NumberColumn };

}  // namespace

BookingEditWindow::BookingEditWindow(AppContext &context, int month, QWidget *parent)
    : SkinnedWindow(parent),
      context_(context),
      month_(month),
      bookingList_(new ReportList(this)),
      dateBox_(new QDateEdit(this)),
      incomeEdit_(new QLineEdit(this)),
      expenseEdit_(new QLineEdit(this)),
      descriptionEdit_(new QPlainTextEdit(this)),
      changeButton_(new QPushButton(QStringLiteral("修改"), this)),
      deleteButton_(new QPushButton(QStringLiteral("删除"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this))
{
    setObjectName(QStringLiteral("改帐窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(520, 380);
    centreOver(this, parent);
    buildControls();
    listMonth();
    makeKeyboardAccessible(this);
}

void BookingEditWindow::buildControls()
{
    placeCaption(QStringLiteral("修改或删除%1月的帐目：先在列表中选择一笔").arg(month_), {14, 6, 400, 20}, this);
    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(494, 6, 18, 18);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);
    closeOnEscape(this);

    bookingList_->setObjectName(QStringLiteral("帐目列表"));
    bookingList_->setColumns({{QStringLiteral("日期"), 110}, {QStringLiteral("收入"), 80}, {QStringLiteral("支出"), 80},
                              {QStringLiteral("摘要"), 170}, {QStringLiteral("序号"), 40}});
    bookingList_->setGeometry(14, 30, 492, 200);
    bookingList_->setAccessibleName(QStringLiteral("帐目列表"));
    connect(bookingList_, &ReportList::rowChosen, this, &BookingEditWindow::showChosen);

    placeCaption(QStringLiteral("日期"), {14, 240, 40, 22}, this);
    dateBox_->setObjectName(QStringLiteral("改帐日期框"));
    dateBox_->setGeometry(54, 240, 136, 22);
    dateBox_->setCalendarPopup(true);
    dateBox_->setDisplayFormat(chineseDateFormat());
    // The date box shows today's date by the app clock until a row is chosen.
    dateBox_->setDate(context_.services.clock->now().date());
    placeCaption(QStringLiteral("本日收入"), {200, 240, 54, 22}, this);
    incomeEdit_->setObjectName(QStringLiteral("收入编辑框"));
    incomeEdit_->setGeometry(254, 240, 90, 22);
    placeCaption(QStringLiteral("本日支出"), {356, 240, 54, 22}, this);
    expenseEdit_->setObjectName(QStringLiteral("支出编辑框"));
    expenseEdit_->setGeometry(410, 240, 96, 22);
    placeCaption(QStringLiteral("摘　要："), {14, 270, 48, 22}, this);
    descriptionEdit_->setObjectName(QStringLiteral("摘要编辑框"));
    descriptionEdit_->setGeometry(62, 270, 444, 70);

    changeButton_->setObjectName(QStringLiteral("改帐修改按钮"));
    changeButton_->setGeometry(330, 348, 80, 24);
    connect(changeButton_, &QPushButton::clicked, this, &BookingEditWindow::changeChosen);
    deleteButton_->setObjectName(QStringLiteral("改帐删除按钮"));
    deleteButton_->setGeometry(426, 348, 80, 24);
    connect(deleteButton_, &QPushButton::clicked, this, &BookingEditWindow::deleteChosen);
}

void BookingEditWindow::listMonth()
{
    context_.database.closeAll();
    RecordLedgerFiles files(context_);
    const QList<Booking> bookings = Ledger(files).bookingsOf(month_);
    bookingList_->removeAllRows();
    // 序号 is the position in the list from bookingsOf plus one, not a record number. Example: the
    // third booking listed gets 3, and that 3 is what changeBooking and removeBooking receive.
    for (qsizetype index = 0; index < bookings.size(); ++index) {
        const Booking &booking = bookings.at(index);
        bookingList_->addRow({booking.day, plainDecimal(booking.income), plainDecimal(booking.expense),
                              booking.description, QString::number(index + 1)});
    }
    // Each relist, including the one after a change or delete, empties these boxes; the date box
    // keeps its value.
    incomeEdit_->clear();
    expenseEdit_->clear();
    descriptionEdit_->clear();
}

void BookingEditWindow::showChosen(int row)
{
    if (row < 0 || row >= bookingList_->rowCount())
        return;
    // A day text that names no date leaves the date box as it was.
    const QDate date = dateOfDay(bookingList_->cellText(row, DayColumn));
    if (date.isValid())
        dateBox_->setDate(date);
    // The amounts go back in as plainDecimal text, which bookingAmounts reads again on 修改.
    incomeEdit_->setText(bookingList_->cellText(row, IncomeColumn));
    expenseEdit_->setText(bookingList_->cellText(row, ExpenseColumn));
    descriptionEdit_->setPlainText(bookingList_->cellText(row, DescriptionColumn));
}

int BookingEditWindow::chosenNumber()
{
    const int row = bookingList_->selectedRow();
    // With no selection the user gets a notice and 0 is returned; listed numbers start at 1, so 0
    // always means nothing was chosen.
    if (row < 0) {
        notify(QStringLiteral("请先在列表中选择一笔帐目"));
        return 0;
    }
    return bookingList_->cellText(row, NumberColumn).toInt();
}

void BookingEditWindow::changeChosen()
{
    const int number = chosenNumber();
    if (number == 0)
        return;
    const QString description = descriptionEdit_->toPlainText();
    // An empty description is refused before the amounts are read.
    if (description.isEmpty()) {
        notify(QStringLiteral("请输入数据"));
        return;
    }
    // Example: income "12a" with expense "5" gives a refusal naming 本日收入, and two empty boxes give
    // the no-amount refusal; either way nothing is changed.
    const BookingAmounts amounts = bookingAmounts(incomeEdit_->text(), expenseEdit_->text());
    if (!amounts.refusal.isEmpty()) {
        context_.services.messages->show(this, MessageRequest::error(amounts.refusal));
        return;
    }
    const QDate date = dateBox_->date();
    RecordLedgerFiles files(context_);
    const Booking booking{dayText(date), description, amounts.income, amounts.expense};
    // The listed month and the month of the new date are passed separately, since the chosen date
    // may lie in another month.
    const bool changed = Ledger(files).changeBooking(month_, number, date.month(), booking);
    notify(changed ? QStringLiteral("修改成功！") : QStringLiteral("修改失败！"));
    // The month is relisted whether or not the change took, which also empties the boxes.
    listMonth();
    if (changed)
        Q_EMIT journalChanged();
}

void BookingEditWindow::deleteChosen()
{
    const int number = chosenNumber();
    if (number == 0)
        return;
    // The selection still holds the row that chosenNumber read, so the day and description come
    // from the same booking.
    const QString question = QStringLiteral("你真的要删除%1“%2”这笔帐吗？")
                                 .arg(bookingList_->cellText(bookingList_->selectedRow(), DayColumn),
                                      bookingList_->cellText(bookingList_->selectedRow(), DescriptionColumn));
    // Any answer but Yes leaves the booking in place.
    if (context_.services.messages->show(this, MessageRequest::question(question)) != MessageAnswer::Yes)
        return;
    RecordLedgerFiles files(context_);
    const bool removed = Ledger(files).removeBooking(month_, number);
    // Only a failure is reported; a successful deletion shows up in the relisted month.
    if (!removed)
        notify(QStringLiteral("删除失败！"));
    listMonth();
    if (removed)
        Q_EMIT journalChanged();
}

void BookingEditWindow::notify(const QString &text)
{
    context_.services.messages->show(this, MessageRequest::notice(text));
}

}  // namespace qm
