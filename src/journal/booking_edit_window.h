#pragma once

#include "platform/widgets/skinned_window.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

struct AppContext;
class GraphicButton;
class ReportList;

// The correction window of the journal: the bookings of one month in a
// list; the booking chosen there can be changed (day, amounts, description)
// or deleted after a question (是/否, default 否). A changed day of another
// month moves the booking to that month's file. After each change the
// window lists the month afresh and emits journalChanged(). Amounts are
// read as in the entry window and refused the same way. Modal; closes with
// its close button or Escape and destroys itself when closed.
class BookingEditWindow : public SkinnedWindow {
    Q_OBJECT
public:
    BookingEditWindow(AppContext &context, int month, QWidget *parent = nullptr);

Q_SIGNALS:
    void journalChanged();

private:
    void buildControls();
    void listMonth();
    void showChosen(int row);
    void changeChosen();
    void deleteChosen();
    // The record number of the chosen booking; 0, after asking to choose
    // one, when none is chosen.
    int chosenNumber();
    void notify(const QString &text);

    AppContext &context_;
    const int month_;
    ReportList *bookingList_;
    QDateEdit *dateBox_;
    QLineEdit *incomeEdit_;
    QLineEdit *expenseEdit_;
    QPlainTextEdit *descriptionEdit_;
    QPushButton *changeButton_;
    QPushButton *deleteButton_;
    GraphicButton *closeButton_;
};

}  // namespace qm
