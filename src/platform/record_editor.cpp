/*
 * Shows the current file of a RecordDatabase as a table in which row r stands for record number r
 * + 1 and column c for field position c + 1. fillTable() walks the database cursor over every
 * record and showCell() turns each stored value into a cell. The table's itemChanged signal leads
 * to cellEdited(), which writes the value through setField() and then shows what was stored. Every
 * change of the current row moves the database cursor through rowChosen(), so the commands always
 * act on the chosen record. Code that fills cells blocks the table's signals, so that its own
 * setItem() calls are not taken for user edits.
 */
#include "platform/record_editor.h"

#include "platform/files/durable_file.h"
#include "platform/record_database.h"
#include "platform/text/date_format.h"
#include "platform/widgets/keyboard_access.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm {
namespace {

// The cell of a large text: the text is read from the file whenever the
// table shows or edits it, so the table holds none of it; an edit the user
// made is held until it is written.
class LargeTextItem : public QTableWidgetItem {
public:
    // record and position are the 1-based record number and field position used by RecordDatabase,
    // not the table's 0-based row and column.
    LargeTextItem(RecordDatabase &database, int record, int position)
        : database_(database), record_(record), position_(position)
    {
    }

    QVariant data(int role) const override
    {
        // While the user edits, the table stores the typed text in the base item, and it is shown
        // until cellEdited() replaces this item; other roles, such as flags or alignment, also
        // come from the base item.
        const QVariant edited = QTableWidgetItem::data(role);
        if (edited.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return edited;
        // The table calls data() whenever it paints, whatever its current row is, so the cursor is
        // put back on the shown record; the commands rely on the cursor following the current row.
        const int shown = database_.recordNumber();
        database_.goTo(record_);
        const QVariant value = database_.field(position_);
        database_.goTo(shown);
        return value;
    }

private:
    RecordDatabase &database_;
    int record_;
    int position_;
};

}  // namespace

namespace {

// Date-time cells in the program's form and in local time, also while
// being edited.
class DateTimeCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDateTime)
            return chineseDateTimeText(value.toDateTime());
        return QStyledItemDelegate::displayText(value, locale);
    }

    // The default delegate makes a QDateTimeEdit for cells that hold a QDateTime (showCell()
    // stores date-times that way), and that box is given the program's format.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *box = qobject_cast<QDateTimeEdit *>(editor))
            box->setDisplayFormat(chineseDateTimeFormat());
        return editor;
    }
};

}  // namespace

RecordEditor::RecordEditor(RecordDatabase &database, const QString &title, const Services &services,
                           const FieldPresentation &presentation, QWidget *parent)
    : QDialog(parent),
      database_(database),
      services_(services),
      presentation_(presentation),
      table_(new QTableWidget(this)),
      position_(new QLabel(this))
{
    setObjectName(QStringLiteral("记录编辑器"));
    setWindowTitle(title);
    resize(720, 440);
    table_->setObjectName(QStringLiteral("记录表"));
    table_->setItemDelegate(new DateTimeCells(table_));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAccessibleName(QStringLiteral("记录表"));
    position_->setObjectName(QStringLiteral("记录位置"));

    auto *commands = new QHBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(commands);
    // Entries with a null action are the four moves, whose lambdas need the table's current row
    // and are connected after the loop.
    const struct {
        const char *caption;
        void (RecordEditor::*action)();
    } buttons[] = {
        {"首记录", nullptr}, {"上一记录", nullptr}, {"下一记录", nullptr}, {"尾记录", nullptr},
        {"增加空记录", &RecordEditor::addEmptyRecord}, {"删除记录", &RecordEditor::deleteRecord},
        {"读入字节集", &RecordEditor::loadBytes}, {"存入文件", &RecordEditor::saveBytes},
    };
    QList<QPushButton *> made;
    for (const auto &button : buttons) {
        made.append(addButton(QString::fromUtf8(button.caption)));
        commands->addWidget(made.last());
        if (button.action)
            connect(made.last(), &QPushButton::clicked, this, button.action);
    }
    // Row index is number - 1, so currentRow() is the previous record's number and currentRow() +
    // 2 is the next one's. goToRecord() clamps them: "previous" on the first row asks for 0 and
    // stays at 1.
    connect(made[0], &QPushButton::clicked, this, [this] { goToRecord(1); });
    connect(made[1], &QPushButton::clicked, this, [this] { goToRecord(table_->currentRow()); });
    connect(made[2], &QPushButton::clicked, this, [this] { goToRecord(table_->currentRow() + 2); });
    connect(made[3], &QPushButton::clicked, this, [this] { goToRecord(table_->rowCount()); });
    loadBytes_ = made[6];
    saveBytes_ = made[7];
    // Checked once: bytesColumn() falls back to the file's first byte-array field, so any such
    // field makes both commands usable whatever column is current later.
    const bool bytesOffered = services_.files && bytesColumn() >= 0;
    loadBytes_->setEnabled(bytesOffered);
    saveBytes_->setEnabled(bytesOffered);
    commands->addStretch();
    commands->addWidget(position_);
    QPushButton *closeButton = addButton(QStringLiteral("关闭"));
    commands->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Read before fillTable(), which leaves the cursor on the last record.
    const int shown = database_.recordNumber();
    fillTable();
    connect(table_, &QTableWidget::itemChanged, this, &RecordEditor::cellEdited);
    // Only the new row, the first argument, matters here; -1 means no current cell.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
    goToRecord(shown);
    makeKeyboardAccessible(this);
}

QPushButton *RecordEditor::addButton(const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(caption);
    button->setAutoDefault(false);
    return button;
}

void RecordEditor::fillTable()
{
    const QSignalBlocker blocker(table_);
    const QList<FieldSpec> fields = database_.fields();
    const int count = database_.recordCount();
    // clear() also drops the header labels, which are set again below.
    table_->clear();
    table_->setColumnCount(int(fields.size()));
    table_->setRowCount(count);
    QStringList headings;
    for (const FieldSpec &field : fields)
        headings << presentation_.heading(field);
    table_->setHorizontalHeaderLabels(headings);
    for (int row = 0; row < count; ++row) {
        // showCell() reads the record under the cursor, so the cursor is moved to each row's
        // record first.
        database_.goTo(row + 1);
        for (int column = 0; column < fields.size(); ++column)
            showCell(row, column);
    }
}

// Shows the stored value of the record at row in its cell; the cursor must
// be on that record.
void RecordEditor::showCell(int row, int column)
{
    const QSignalBlocker blocker(table_);
    const FieldSpec field = database_.fields()[column];
    // Such a cell reads its text on demand, so the table holds no copy of it.
    if (field.type == FieldType::Text && database_.isLargeValue(column + 1)) {
        table_->setItem(row, column, new LargeTextItem(database_, row + 1, column + 1));
        return;
    }
    const QVariant value = database_.field(column + 1);
    auto *item = new QTableWidgetItem;
    switch (field.type) {
    case FieldType::Text: item->setText(value.toString()); break;
    case FieldType::Number: item->setText(presentation_.numberText(field, value.toDouble())); break;
    case FieldType::Integer: item->setText(QString::number(value.toLongLong())); break;
    case FieldType::Logical:
        if (presentation_.hasLogicalTexts(field)) {
            item->setText(presentation_.logicalText(field, value.toBool()));
            break;
        }
        // A logical field without texts is a check box: its text is not editable, but toggling it
        // changes the check state and fires itemChanged.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
        break;
    // Stored in EditRole as a QDateTime, so the delegate shows the program's form and edits in a
    // date-time box.
    case FieldType::DateTime: item->setData(Qt::EditRole, value.toDateTime().toLocalTime()); break;
    case FieldType::Bytes:
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Only the size is shown, read with byteSize() so the bytes are not fetched; the bytes
        // change only through the load command.
        item->setText(tr("%1 字节").arg(database_.byteSize(column + 1)));
        break;
    }
    table_->setItem(row, column, item);
}

void RecordEditor::goToRecord(int number)
{
    const int count = table_->rowCount();
    // An empty file has no row to select; only the position label is refreshed.
    if (count == 0) {
        updatePosition();
        return;
    }
    // Example with 10 rows: number 0 gives row 0, number 12 gives row 9.
    const int row = std::clamp(number, 1, count) - 1;
    table_->setCurrentCell(row, std::max(0, table_->currentColumn()));
    // setCurrentCell() emits currentCellChanged only when the cell changes, so the cursor is moved
    // here as well.
    rowChosen(row);
}

void RecordEditor::rowChosen(int row)
{
    if (row >= 0)
        database_.goTo(row + 1);
    updatePosition();
}

void RecordEditor::cellEdited(QTableWidgetItem *item)
{
    const int row = item->row();
    const int column = item->column();
    const FieldSpec field = database_.fields()[column];
    QVariant value;
    switch (field.type) {
    case FieldType::Text: value = item->text(); break;
    case FieldType::Number: value = item->text().trimmed().toDouble(); break;
    case FieldType::Integer: value = item->text().trimmed().toLongLong(); break;
    case FieldType::Logical:
        if (presentation_.hasLogicalTexts(field)) {
            // Without a matching text nothing is written.
            const std::optional<bool> typed = presentation_.logicalValue(field, item->text().trimmed());
            database_.goTo(row + 1);
            if (typed)
                database_.setField(column + 1, *typed);
            showCell(row, column);  // a text that is neither shows the stored value again
            return;
        }
        value = item->checkState() == Qt::Checked;
        break;
    case FieldType::DateTime: value = item->data(Qt::EditRole).toDateTime(); break;
    // Byte-array cells are not editable; nothing to write.
    case FieldType::Bytes: return;
    }
    // Writes to the edited row's record wherever the cursor stands.
    database_.goTo(row + 1);
    database_.setField(column + 1, value);
    showCell(row, column);  // what was stored, e.g. 0 for text that is no number
}

void RecordEditor::addEmptyRecord()
{
    // An empty list stores every field's empty value; on failure the table stays as it is.
    if (!database_.addRecord({}))
        return;
    // Records are numbered in the order of adding, so the new record belongs to a new last row.
    const int row = table_->rowCount();
    {
        const QSignalBlocker blocker(table_);
        table_->insertRow(row);
        for (int column = 0; column < table_->columnCount(); ++column)
            showCell(row, column);
    }
    goToRecord(row + 1);
}

void RecordEditor::deleteRecord()
{
    const int row = table_->currentRow();
    if (row < 0)
        return;
    const MessageAnswer answer =
        services_.messages->show(this, MessageRequest::question(tr("你真的要删除当前记录吗？")));
    if (answer != MessageAnswer::Yes)
        return;
    database_.goTo(row + 1);
    // pack() removes every marked record and moves the cursor to the first one, so the whole table
    // is filled again.
    database_.markDeleted();
    database_.pack();
    fillTable();
    // Selects the record now at the same row, or the new last one: deleting row 9 of 10 leaves 9
    // rows, and min(10, 9) selects row 8. With no rows left, only the label is refreshed.
    goToRecord(std::min(row + 1, table_->rowCount()));
}

// The byte-array field the load and save commands act on: the current
// column when it is one, else the file's first.
int RecordEditor::bytesColumn() const
{
    const QList<FieldSpec> fields = database_.fields();
    const int current = table_->currentColumn();
    if (current >= 0 && current < fields.size() && fields[current].type == FieldType::Bytes)
        return current;
    for (int column = 0; column < fields.size(); ++column)
        if (fields[column].type == FieldType::Bytes)
            return column;
    return -1;
}

void RecordEditor::loadBytes()
{
    const int row = table_->currentRow();
    const int column = bytesColumn();
    if (row < 0 || column < 0)
        return;
    const QString name = services_.files->openFile(this, tr("读入字节集"), tr("所有文件 (*)"));
    QFile file(name);
    // A cancelled dialog gives an empty name.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    database_.goTo(row + 1);
    // The whole file is read into memory and becomes the field's new value.
    database_.setField(column + 1, file.readAll());
    showCell(row, column);
}

void RecordEditor::saveBytes()
{
    const int row = table_->currentRow();
    const int column = bytesColumn();
    if (row < 0 || column < 0)
        return;
    const QString name = services_.files->saveFile(this, tr("存入文件"), QString(), tr("所有文件 (*)"));
    if (name.isEmpty())
        return;
    database_.goTo(row + 1);
    // field() reads the bytes from the record file; the size shown in the cell was only their
    // count.
    writeWholeFile(name, database_.field(column + 1).toByteArray());
}

void RecordEditor::updatePosition()
{
    // With no current row it reads "0 / n".
    position_->setText(tr("%1 / %2").arg(table_->currentRow() + 1).arg(table_->rowCount()));
}

void runRecordEditor(RecordDatabase &database, const QString &title, QWidget *parent, const Services &services,
                     const FieldPresentation &presentation)
{
    // exec() runs the dialog modally; the file's cursor stays on the record last chosen.
    RecordEditor editor(database, title, services, presentation, parent);
    editor.exec();
}

}  // namespace qm
