#pragma once

#include "diary/diary_store.h"
#include "platform/widgets/skinned_window.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qm {

struct AppContext;
class GraphicButton;
class LabelButton;
class RichEditBox;
class ShellFrame;
class TransparentLabel;

// The diary editor: one entry, either a new one or an entry of the diary
// file open for changing. 写日记 starts a new entry dated today; 修改查询
// opens the last entry of the day in 日记日期 (a new one when that day has
// none); a search result opens its own entry. 保存 writes under the day
// shown in 日记日期 (its day text is the editor day, held by the hidden
// label 日记标签): it changes the open entry when that is of this day, adds
// a new entry when the day has none, and otherwise asks "该日期已有日记“…”，
// 要替换吗？" (是 replaces the day's last entry, 否, the default, adds this
// one beside it). No text is replaced unasked: 修改查询 over changes asks
// "日记尚未保存，要放弃吗？" and closing over changes asks whether to save
// (both 是/否, default 否); a save that fails keeps the editor open. While it
// is open the main window is hidden; closing it shows the main window again
// with the first contact displayed. Modal; destroys itself when closed.
class DiaryEditor : public SkinnedWindow {
    Q_OBJECT
public:
    // Hides the main window and shows the editor on the entry numbered
    // `entry` in the diary file, or on a new entry dated today when that is
    // 0 or no entry of the file.
    static DiaryEditor *open(AppContext &context, ShellFrame &frame, int entry = 0);

    DiaryEditor(AppContext &context, ShellFrame &frame);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildLabelButtons();
    void openOn(int entry);
    void showEntry(const DiaryEntry &entry);
    void showNewEntry(const QString &day);
    void switchDay();
    // True when there is nothing unsaved or the user agrees to drop it.
    bool mayDiscardChanges();
    // Saves and closes; stays open when the save fails.
    void save();
    // Saves the entry of the editor day; false, with a message, when not.
    bool storeEntry();
    void markSaved();
    bool hasUnsavedChanges() const;
    void returnToMainWindow();
    void openTextFile();
    void openFontSettings();
    void printEntryText();

    AppContext &context_;
    ShellFrame &frame_;
    QLineEdit *titleEdit_;
    RichEditBox *textEdit_;
    QDateEdit *dayBox_;
    QPushButton *switchButton_;
    QPushButton *saveButton_;
    GraphicButton *closeButton_;
    TransparentLabel *editorDay_;
    QLineEdit *compareEdit_;
    int openNumber_ = 0;  // the record number of the entry open, 0 for a new one
    QString savedTitle_;  // title and text as last shown or saved
    QString savedText_;
};

}  // namespace qm
