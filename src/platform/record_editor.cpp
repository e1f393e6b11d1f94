#include "platform/record_editor.h"

#include "platform/record_database.h"
#include "platform/text/number_text.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace qm {

namespace {

// The current record file as a table; reads and writes move its cursor.
class RecordTableModel : public QAbstractTableModel {
public:
    explicit RecordTableModel(RecordDatabase &database, QObject *parent)
        : QAbstractTableModel(parent), database_(database), fields_(database.fields())
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : database_.recordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(fields_.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return fields_.value(section).name;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const FieldType type = fields_[index.column()].type;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (type == FieldType::Logical)
            flags |= Qt::ItemIsUserCheckable;
        else if (type != FieldType::Bytes)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const FieldType type = fields_[index.column()].type;
        database_.goTo(index.row() + 1);
        const int position = index.column() + 1;
        if (type == FieldType::Logical)
            return role == Qt::CheckStateRole ? QVariant(database_.field(position).toBool() ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QVariant value = database_.field(position);
        switch (type) {
        case FieldType::Number:
            return plainDecimal(value.toDouble());
        case FieldType::Bytes:
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("%1 B").arg(database_.byteSize(position)))
                                           : QVariant();
        case FieldType::DateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return value.toString();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const FieldType type = fields_[index.column()].type;
        QVariant stored;
        if (type == FieldType::Logical && role == Qt::CheckStateRole)
            stored = value.toInt() == Qt::Checked;
        else if (role == Qt::EditRole && type != FieldType::Logical && type != FieldType::Bytes)
            stored = typed(value.toString(), type);
        else
            return false;
        database_.goTo(index.row() + 1);
        database_.setField(index.column() + 1, stored);
        Q_EMIT dataChanged(index, index);
        return true;
    }

private:
    static QVariant typed(const QString &text, FieldType type)
    {
        switch (type) {
        case FieldType::Number:
            return text.trimmed().toDouble();
        case FieldType::Integer:
            return text.trimmed().toLongLong();
        case FieldType::DateTime:
            return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return text;
        }
    }

    RecordDatabase &database_;
    QList<FieldSpec> fields_;
};

}  // namespace

void runRecordEditor(RecordDatabase &database, const QString &title, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("记录编辑器"));
    dialog.setWindowTitle(title);
    dialog.resize(640, 400);
    auto *table = new QTableView(&dialog);
    table->setObjectName(QStringLiteral("记录表"));
    table->setModel(new RecordTableModel(database, table));
    table->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table);
    dialog.exec();
}

}  // namespace qm
