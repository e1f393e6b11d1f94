#pragma once

#include "platform/field_presentation.h"
#include "platform/services.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace qm {

// The record editor: a modal dialog over the current record file of a
// RecordDatabase, one table row per record and one column per field, headed
// by the fields' headings. Every edit is written to its record at once,
// converted to the field's type (text that is no number gives 0). Logical
// fields are check boxes, or, where the presentation gives them texts, show
// and take those texts (any other text is refused); date-times edit in a
// date-time box, byte-array fields show their size and are loaded from or
// saved to a file through the file dialogs (not offered without them).
// A large text (RecordDatabase::isLargeValue) is read from the file each
// time its cell is shown or edited, so the table never holds a whole
// mailbox of bodies.
// Commands move to the first, previous, next and last record, add an empty
// record and delete the current one after asking through the message
// service (Yes/No, No the default). The file's cursor follows the table's
// current row, so it is on the record last shown when the dialog closes.
class RecordEditor : public QDialog {
    Q_OBJECT

public:
    RecordEditor(RecordDatabase &database, const QString &title, const Services &services,
                 const FieldPresentation &presentation = {}, QWidget *parent = nullptr);

private:
    QPushButton *addButton(const QString &caption);
    void fillTable();
    void showCell(int row, int column);
    void goToRecord(int number);
    void rowChosen(int row);
    void cellEdited(QTableWidgetItem *item);
    void addEmptyRecord();
    void deleteRecord();
    int bytesColumn() const;
    void loadBytes();
    void saveBytes();
    void updatePosition();

    RecordDatabase &database_;
    Services services_;
    FieldPresentation presentation_;
    QTableWidget *table_;
    QLabel *position_;
    QPushButton *loadBytes_;
    QPushButton *saveBytes_;
};

// Runs the record editor modally; returns when the user closes it.
void runRecordEditor(RecordDatabase &database, const QString &title, QWidget *parent, const Services &services,
                     const FieldPresentation &presentation = {});

}  // namespace qm
