#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qm {

struct AppContext;
class Grid;
class GridDataSource;
class PictureBox;
class ReportList;

// The controls of the tabs that a tab change empties.
struct TabViews {
    QLabel *cumulativeBalance = nullptr;  // 标签9
    PictureBox *contactPhoto = nullptr;   // 图片框2
    QComboBox *categoryBox = nullptr;     // 组合框4
    GridDataSource *contactGridSource = nullptr;  // 数据源1
    GridDataSource *cardSource = nullptr;         // 数据源2
    GridDataSource *journalSource = nullptr;      // 数据源3
    Grid *journalGrid = nullptr;                  // 表格3
    ReportList *mailList = nullptr;       // 超级列表框
    ReportList *searchResults = nullptr;  // 查寻超级列表框
    ReportList *diaryList = nullptr;      // 日记超级列表框
    QPlainTextEdit *mailText = nullptr;   // 邮件内容编辑框1
    QPlainTextEdit *diaryText = nullptr;  // 日记显示编辑框
    QLineEdit *pop3User = nullptr;        // 用户名1
    QLineEdit *pop3Password = nullptr;    // 密码1
};

// Empties every grid and list, closes every record file, fills the POP3
// account from the receive account file, empties the category view (left
// open and current) and reloads the journal grid's layout. The caller
// refreshes the title afterwards.
void resetTabViews(AppContext &context, const TabViews &views);

}  // namespace qm
