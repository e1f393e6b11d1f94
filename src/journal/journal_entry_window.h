#pragma once

#include "platform/widgets/skinned_window.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

struct AppContext;
class GraphicButton;

// The entry window of the journal: one booking at a time (day, description,
// income, expense) into the month file of its day. An amount box whose text
// is no amount (amountOfText), or a booking with no amount in either box,
// is refused with an error and nothing is stored. The chosen day stays for
// the next booking until the window is closed. Modal; destroys itself when
// closed.
class JournalEntryWindow : public SkinnedWindow {
    Q_OBJECT
public:
    explicit JournalEntryWindow(AppContext &context, QWidget *parent = nullptr);

Q_SIGNALS:
    // A booking was stored in the file of month (1..12).
    void bookingStored(int month);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void takeDate();
    void storeBooking();
    void closeWindow();

    AppContext &context_;
    QDateEdit *dateBox_;
    QLineEdit *expenseEdit_;
    QLineEdit *incomeEdit_;
    QPlainTextEdit *descriptionEdit_;
    QPushButton *storeButton_;
    QPushButton *calculatorButton_;
    GraphicButton *closeButton_;
    QLineEdit *monthEdit_;  // month of the date taken, "1".."12"; empty until then
    QLineEdit *dayEdit_;    // day text of the date taken
};

}  // namespace qm
