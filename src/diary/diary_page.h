#pragma once

#include "diary/diary_search.h"
#include "shell/tab_page.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class ReportList;

// The "我的电子日记本" tab: the list of diary entries (all of them or those of
// one day, in the order of newestFirst()), the chosen entry's text, deleting
// the chosen entry once the user confirmed it (是/否, default 否). Binds the
// side menu's diary group: write (a new entry), list all, print, delete, font. The search box 日记搜索框 finds entries by
// their title and text (DiarySearcher) and lists them in a results window;
// choosing one opens that entry in the editor.
class DiaryPage : public TabPage {
    Q_OBJECT
public:
    DiaryPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    void bindMenuCommands(MenuDispatch &commands) override;

    ReportList *diaryList() const { return diaryList_; }
    QPlainTextEdit *diaryText() const { return diaryText_; }

private:
    void buildControls();
    void listAll();
    void showChosen(int row);
    void deleteChosen();
    void takeSearchDay();
    void searchByDay();
    void writeDiary();
    void searchText();
    void printShown();
    void chooseFont();
    void askToChooseEntry();
    // The record number in the "序号" cell of a row; 0 for no row.
    int numberOfRow(int row) const;

    ReportList *diaryList_;
    QPlainTextEdit *diaryText_;
    QDateEdit *searchDate_;
    QPushButton *searchButton_;
    QLineEdit *searchDay_;
    QPushButton *listButton_;
    QPushButton *deleteButton_;
    QLineEdit *searchTextEdit_;
    QPushButton *searchTextButton_;
    DiarySearcher searcher_;
};

}  // namespace qm
