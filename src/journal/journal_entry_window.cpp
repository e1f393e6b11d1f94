/*
 * Collects one booking at a time and appends it through Ledger to the month file of the date
 * taken. The date box never supplies the booking's day directly: takeDate copies its date into two
 * hidden edits, the month number and the day text, and storeBooking reads the day only from those.
 * takeDate runs when the controls are built, whenever the date changes, and on every mouse move
 * over the box or its child widgets, which eventFilter catches. After a successful store the page
 * learns the month through bookingStored.
 */
#include "journal/journal_entry_window.h"

#include "journal/amount_text.h"
#include "journal/ledger.h"
#include "journal/ledger_files.h"
#include "platform/text/date_format.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/transparent_label.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"
#include "shell/calculator.h"
#include "shell/day_text.h"

#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm {

namespace {

// The month whose decimal text ("1" .. "12") equals text, else 0.
int monthOfText(const QString &text)
{
    // Only the plain numbers 1 to 12 match, so text such as 01, or an empty month edit, gives 0.
    for (int month = 1; month <= 12; ++month) {
        if (text == QString::number(month))
            return month;
    }
    return 0;
}

}  // namespace

JournalEntryWindow::JournalEntryWindow(AppContext &context, QWidget *parent)
    : SkinnedWindow(parent),
      context_(context),
      dateBox_(new QDateEdit(this)),
      expenseEdit_(new QLineEdit(this)),
      incomeEdit_(new QLineEdit(this)),
      descriptionEdit_(new QPlainTextEdit(this)),
      storeButton_(new QPushButton(QStringLiteral("确定"), this)),
      calculatorButton_(new QPushButton(QStringLiteral("计算器"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this)),
      monthEdit_(new QLineEdit(this)),
      dayEdit_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("记帐窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(288, 197);
    centreOver(this, parent);
    // Escape goes through closeWindow just like the close button, so the database handles are
    // closed whichever way the window is left.
    closeOnEscape(this, [this] { closeWindow(); });
    applySkin(context.folders.shipped, QStringLiteral("journal_entry"), true);
    buildControls();
    makeKeyboardAccessible(this);
}

void JournalEntryWindow::buildControls()
{
    placeCaption(QStringLiteral("必须点击或选择时间"), {14, 26, 118, 22}, this);
    dateBox_->setObjectName(QStringLiteral("收支日期框"));
    dateBox_->setGeometry(134, 26, 136, 22);
    dateBox_->setCalendarPopup(true);
    dateBox_->setDisplayFormat(chineseDateFormat());
    // The box opens on today's date from the clock service, not the system clock directly.
    dateBox_->setDate(context_.services.clock->now().date());
    connect(dateBox_, &QDateEdit::dateChanged, this, &JournalEntryWindow::takeDate);
    // The day the box opens on is taken at once: a booking stored without
    // touching the box goes to the day it shows instead of being dropped.
    // Moving the mouse over the box takes its date too, so that the date it
    // opens with can be taken without changing it.
    dateBox_->setMouseTracking(true);
    dateBox_->installEventFilter(this);
    // Mouse moves over a child widget go to that child, not to the box, so each child gets the
    // same tracking and filter.
    for (QWidget *part : dateBox_->findChildren<QWidget *>()) {
        part->setMouseTracking(true);
        part->installEventFilter(this);
    }

    placeCaption(QStringLiteral("本日收入"), {14, 54, 54, 22}, this);
    incomeEdit_->setObjectName(QStringLiteral("收入编辑框"));
    incomeEdit_->setGeometry(68, 54, 66, 22);
    placeCaption(QStringLiteral("本日支出"), {146, 54, 54, 22}, this);
    expenseEdit_->setObjectName(QStringLiteral("支出编辑框"));
    expenseEdit_->setGeometry(200, 54, 70, 22);

    placeCaption(QStringLiteral("摘　要："), {14, 80, 48, 22}, this);
    descriptionEdit_->setObjectName(QStringLiteral("摘要编辑框"));
    descriptionEdit_->setGeometry(62, 80, 213, 95);

    storeButton_->setObjectName(QStringLiteral("按钮1"));
    storeButton_->setGeometry(62, 176, 64, 19);
    connect(storeButton_, &QPushButton::clicked, this, &JournalEntryWindow::storeBooking);
    calculatorButton_->setObjectName(QStringLiteral("按钮2"));
    calculatorButton_->setGeometry(136, 176, 64, 19);
    connect(calculatorButton_, &QPushButton::clicked, this, [this] { startCalculator(context_, this); });

    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(262, 5, 18, 18);
    connect(closeButton_, &GraphicButton::clicked, this, &JournalEntryWindow::closeWindow);

    monthEdit_->setObjectName(QStringLiteral("编辑框4"));
    // The two hidden edits carry the taken date from takeDate to storeBooking and are never shown.
    monthEdit_->hide();
    dayEdit_->setObjectName(QStringLiteral("编辑框1"));
    dayEdit_->hide();
    // Called last, once both hidden edits exist, so they hold the opening date from the start.
    takeDate();
}

bool JournalEntryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        takeDate();
    // Mouse moves are only watched, never consumed; the base filter still decides what happens to
    // every event.
    return SkinnedWindow::eventFilter(watched, event);
}

void JournalEntryWindow::takeDate()
{
    const QDate date = dateBox_->date();
    monthEdit_->setText(QString::number(date.month()));
    // The month is written as its number without a leading zero, which is the form monthOfText
    // accepts.
    dayEdit_->setText(dayText(date));
}

void JournalEntryWindow::storeBooking()
{
    const QString description = descriptionEdit_->toPlainText();
    // An empty description stops the booking before the amounts are read, and nothing is cleared,
    // so the typed amounts remain.
    if (description.isEmpty()) {
        context_.services.messages->show(this, MessageRequest::notice(QStringLiteral("请输入数据")));
        return;
    }
    const BookingAmounts amounts = bookingAmounts(incomeEdit_->text(), expenseEdit_->text());
    if (!amounts.refusal.isEmpty()) {
        // The boxes keep what was typed, so that it can be corrected.
        context_.services.messages->show(this, MessageRequest::error(amounts.refusal));
        return;
    }
    // Only a month of 1..12 leads to a store; for 0 nothing is stored and no message is shown, and
    // the boxes below are cleared as usual.
    if (const int month = monthOfText(monthEdit_->text()); month != 0) {
        const Booking booking{dayEdit_->text(), description, amounts.income, amounts.expense};
        RecordLedgerFiles files(context_);
        // A Ledger over fresh file access is made for this one booking; when addBooking fails,
        // stored is false and no signal goes out.
        const bool stored = Ledger(files).addBooking(month, booking);
        if (stored)
            Q_EMIT bookingStored(month);
        context_.services.messages->show(this, MessageRequest::notice(stored ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！")));
    }
    // The three boxes are cleared after each attempt, whether the store succeeded or failed, while
    // the date box and the hidden edits keep the day for the next booking.
    descriptionEdit_->clear();
    incomeEdit_->clear();
    expenseEdit_->clear();
}

void JournalEntryWindow::closeWindow()
{
    context_.database.closeAll();
    close();
}

}  // namespace qm
