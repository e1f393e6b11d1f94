#pragma once

#include <QString>
#include <QStringList>

namespace qm {

struct AppContext;
class RecordDatabase;
class ReportList;
class ShellFrame;

// Contacts found by how their names sound (pinyin with tones): a surname
// finds every contact of that surname, a full name that contact; Latin
// letters find the names they spell in pinyin, whole or by initials
// (Pinyin::matchesPrefix).

// Gives the result list its six columns: 姓名, 电话号码, 工作单位, 家庭地址,
// 电子信箱 and 记录 (the record number in the file searched).
void setUpSearchResultColumns(ReportList &results);

// The name search: takes the input without spaces as the search text, then
// shows the next contact after the current one whose name sounds like it.
// Empty input: "请输入欲寻找好友的姓名！" (caption "错误", stop icon), nothing
// else. No further match: "不能找到下一个指定好友！" (information icon) and the
// first record is shown. Opens no file: searches the current one.
void searchNextByName(AppContext &context, ShellFrame &frame, const QString &input);

// The rows of the result list for every record of the current file, from
// the current record on, whose name sounds like searchText (an empty
// searchText matches every name). The cursor ends after the last record.
QList<QStringList> collectMatchingRows(RecordDatabase &database, const QString &searchText);

// The list search: reopens the file the category text names (the category
// view, or the contact file for "全部") without filtering again, lists every
// contact whose name sounds like the input without spaces (empty input
// lists all), shows the first record and puts the title text into the
// window caption. A file that cannot be opened lists nothing. Without a
// category it says "请先选择类别" (caption "错误", stop icon) and changes
// nothing.
void searchList(AppContext &context, ShellFrame &frame, ReportList &results, const QString &input,
                const QString &category);

// A row of the result list chosen (0-based, -1 for none): shows the record
// its 记录 column names in the current file, or the first record when no row
// is chosen. A number the file no longer holds shows the first record.
void showChosenRow(AppContext &context, ShellFrame &frame, const ReportList &results, int row);

}  // namespace qm
