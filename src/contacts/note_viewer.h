#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace qm {

struct AppContext;

// The note viewer "备注查看": goes to the contact last shown (the current
// contact number in the current record file) and shows its 备注. The text
// may be edited but is never written back.
class NoteViewer : public QDialog {
    Q_OBJECT
public:
    NoteViewer(AppContext &context, QWidget *parent = nullptr);

private:
    QPlainTextEdit *notes_;
};

}  // namespace qm
