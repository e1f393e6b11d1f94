#pragma once

#include <QList>
#include <QWidget>

namespace qm {

struct AppContext;
class ReportList;

// "附件信息": the attachments and embedded parts stored for one message,
// and saving one of them to a file the user picks. Not modal; deletes
// itself on close.
class AttachmentWindow : public QWidget {
    Q_OBJECT
public:
    // Lists the attachment records of the message of record `record`.
    AttachmentWindow(AppContext &context, int record, QWidget *parent = nullptr);

    // "保存附件": writes the chosen row's data, unchanged, to the file the
    // save dialog returns; the dialog offers the name made safe. An
    // attachment whose message was deleted since the window opened is
    // refused.
    void saveChosen();

private:
    // Makes the attachment of a row current; false when it is gone.
    bool goToAttachment(int row);

    AppContext &context_;
    ReportList *list_;
    QList<qint64> keys_;  // the attachment record of each row, by its key: deletions renumber records
};

}  // namespace qm
