/*
 * Runs the find tab's two name searches over the current record file and turns a chosen result row
 * back into a shown record. searchNextByName steps the cursor to the next match, while searchList
 * reopens the category's file and fills the result list through collectMatchingRows. Both leave
 * their normalised input in context.searchText. Each row carries the record number last, and
 * showChosenRow reads that number back to position the cursor.
 */
#include "contacts/contact_search.h"

#include "contacts/category_filter.h"
#include "contacts/contact_record.h"
#include "platform/pinyin/pinyin.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/shell_frame.h"
#include "shell/title_text.h"

#include <QWidget>

namespace qm {

namespace {

// Fields of a result row, by their position in the contact record: name,
// phone, employer, home address, e-mail.
constexpr int resultFields[] = {1, 5, 6, 13, 9};
// Index of the 记录 column, the sixth of the six set up below: counted from 0, it follows the five
// field columns.
constexpr int recordColumn = 5;

}  // namespace

void setUpSearchResultColumns(ReportList &results)
{
    results.setColumns({{QStringLiteral("姓名"), 100},
                        {QStringLiteral("电话号码"), 150},
                        {QStringLiteral("工作单位"), 150},
                        {QStringLiteral("家庭地址"), 150},
                        {QStringLiteral("电子信箱"), 150},
                        {QStringLiteral("记录"), 50}});
}

void searchNextByName(AppContext &context, ShellFrame &frame, const QString &input)
{
    // Kept in the context so the search text outlives this call; spaces are dropped because names
    // are stored without them.
    context.searchText = withoutSpaces(input);
    if (context.searchText.isEmpty()) {
        context.services.messages->show(frame.frameWindow(),
                                        MessageRequest::error(QStringLiteral("请输入欲寻找好友的姓名！")));
        return;
    }
    RecordDatabase &database = context.database;
    const Pinyin &pinyin = Pinyin::instance();
    const QString &searchText = context.searchText;
    // Stepping one record first keeps find from stopping on the contact already shown, so each
    // click moves to the next match.
    database.skip(1);
    const bool found = database.find([&] {
        return pinyin.matchesPrefix(withoutSpaces(database.field(contactField::name()).toString()), searchText);
    });
    if (!found) {
        context.services.messages->show(frame.frameWindow(),
                                        {QStringLiteral("不能找到下一个指定好友！"), QString(), MessageIcon::Information});
        // After a miss the cursor is put back on a real record, so displayContact always has
        // something to show.
        database.goFirst();
    }
    frame.displayContact();
}

QList<QStringList> collectMatchingRows(RecordDatabase &database, const QString &searchText)
{
    const Pinyin &pinyin = Pinyin::instance();
    QList<QStringList> rows;
    // Each pass finds the next match from the cursor; the skip at the end of the loop moves past
    // it, so no record is listed twice.
    while (database.find([&] { return pinyin.matchesPrefix(database.field(1).toString(), searchText); })) {
        QStringList row;
        for (int field : resultFields)
            row.append(database.field(field).toString());
        // The record number rides along as the last column; showChosenRow reads it back to find
        // the record again.
        row.append(QString::number(database.recordNumber()));
        rows.append(row);
        database.skip(1);
    }
    return rows;
}

void searchList(AppContext &context, ShellFrame &frame, ReportList &results, const QString &input,
                const QString &category)
{
    if (category.isEmpty()) {
        context.services.messages->show(frame.frameWindow(), MessageRequest::error(QStringLiteral("请先选择类别")));
        return;
    }
    // Old rows are dropped before anything else, so a file that fails to open leaves an empty list
    // rather than stale results.
    results.removeAllRows();
    context.database.closeCurrent();
    context.searchText = withoutSpaces(input);
    // A file that cannot be opened leaves no current file: nothing is found.
    openCategoryFile(context, category);
    for (const QStringList &row : collectMatchingRows(context.database, context.searchText))
        results.addRow(row);
    // collectMatchingRows leaves the cursor past the last record, so it is rewound before the
    // contact is displayed.
    context.database.goFirst();
    frame.displayContact();
    frame.frameWindow()->setWindowTitle(
        titleText(context.database.recordNumber(), context.contactCount, frame.selectedTabCaption()));
}

void showChosenRow(AppContext &context, ShellFrame &frame, const ReportList &results, int row)
{
    RecordDatabase &database = context.database;
    // The first record is the fallback. It stays in place when no row is chosen, or when the
    // number no longer fits the file.
    database.goFirst();
    if (row >= 0 && row < results.rowCount()) {
        const int number = int(results.cellText(row, recordColumn).toDouble());
        if (number >= 1 && number <= database.recordCount())
            database.goTo(number);
    }
    frame.displayContact();
}

}  // namespace qm
