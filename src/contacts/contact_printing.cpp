#include "contacts/contact_printing.h"

#include "contacts/contact_record.h"
#include "platform/text/number_text.h"
#include "platform/widgets/grid.h"
#include "shell/app_context.h"
#include "shell/shell_files.h"

namespace qm {

namespace {

// Fields of the contact file that the list grid leaves out.
QStringList fieldsLeftOutOfGrid()
{
    return {contactField::postcode(), contactField::notes(), contactField::photo(), contactField::category()};
}

// Removes the column whose heading (row 1) is the field name, if any.
void removeFieldColumn(GridDataSource &source, const QString &fieldName)
{
    for (int column = 1; column <= source.columnCount(); ++column) {
        if (source.cellText(1, column) == fieldName) {
            source.removeColumn(column);
            return;
        }
    }
}

QString cardText(const RecordDatabase &database, const QString &fieldName)
{
    const QVariant value = database.field(fieldName);
    if (fieldName == contactField::sex())
        return value.toBool() ? QStringLiteral("男") : QStringLiteral("女");
    if (fieldName == contactField::qq())
        return plainDecimal(value.toDouble());
    return value.toString();
}

}  // namespace

void fillContactGrid(AppContext &context, GridDataSource &source)
{
    RecordDatabase &database = context.database;
    const QString contacts = contactFilePath(context);
    if (database.open(contacts, context.loginPassword))
        database.makeCurrent(contacts);
    database.goFirst();
    source.reset();
    source.useDatabaseProvider(contacts + QStringLiteral(".edb"), context.loginPassword, contactPresentation());
    for (const QString &fieldName : fieldsLeftOutOfGrid())
        removeFieldColumn(source, fieldName);
}

void previewContactGrid(AppContext &context, Grid &grid)
{
    grid.printPreview(*context.services.preview, QStringLiteral("全部好友"));
}

const QList<CardField> &cardFields()
{
    static const QList<CardField> fields = {
        {contactField::name(), {2, 2}},        {contactField::sex(), {2, 4}},
        {contactField::qq(), {3, 4}},          {contactField::employer(), {5, 2}},
        {contactField::phone(), {4, 2}},       {contactField::email(), {7, 2}},
        {contactField::born(), {3, 2}},        {contactField::homepage(), {8, 2}},
        {contactField::homeAddress(), {6, 2}}, {contactField::notes(), {10, 1}},
        {contactField::photo(), {2, 6}},
    };
    return fields;
}

void printContactCard(AppContext &context, Grid &cardGrid, GridDataSource &cardSource)
{
    RecordDatabase &database = context.database;
    database.goTo(context.currentContactNumber);
    cardSource.useGenericProvider(QStringLiteral("通用提供者2"));
    cardSource.loadGridFile(context.dataPath(QStringLiteral("jbqk1.grd")));
    cardGrid.setColorSetting(0xFF0000);  // blue borders, 0x00BBGGRR
    for (const CardField &field : cardFields()) {
        if (field.fieldName == contactField::photo())
            cardSource.setCellPicture(field.cell.row, field.cell.column, database.field(field.fieldName).toByteArray());
        else
            cardSource.setCellText(field.cell.row, field.cell.column, cardText(database, field.fieldName));
    }
    cardGrid.printPreview(*context.services.preview, QStringLiteral("好友资料卡"));
}

}  // namespace qm
