#pragma once

#include "shell/tab_page.h"

class QPlainTextEdit;

namespace qm {

class ReportList;

// The "我的电子日记本" tab: the list of diary entries and the chosen entry's text.
class DiaryPage : public TabPage {
    Q_OBJECT
public:
    DiaryPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    ReportList *diaryList() const { return diaryList_; }
    QPlainTextEdit *diaryText() const { return diaryText_; }

private:
    ReportList *diaryList_;
    QPlainTextEdit *diaryText_;
};

}  // namespace qm
