#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qm {

struct AppContext;

// The note viewer "备注查看": goes to the record numbered as the contact
// last shown (the current contact number) in the current record file and
// shows the 备注 of the contact last shown, also when another category has
// been chosen since. The notes are read only here: they are changed through
// 修改.
class NoteViewer : public QDialog {
    Q_OBJECT
public:
    NoteViewer(AppContext &context, const QString &shownNotes, QWidget *parent = nullptr);

private:
    QPlainTextEdit *notes_;
};

}  // namespace qm
