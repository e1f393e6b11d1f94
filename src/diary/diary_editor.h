#pragma once

#include "platform/widgets/skinned_window.h"

#include <QDate>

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

// The diary editor: the entry of one day (the editor day, held by the hidden
// label 日记标签), opened on today, switchable to any other day, saved as a
// change of that day's last entry or as a new entry. While it is open the
// main window is hidden; closing it shows the main window again with the
// first contact displayed. Closing it with a title or text changed since
// the entry was shown or saved asks whether to save (是/否, default 否); a
// save that fails keeps it open. Modal; destroys itself when closed.
class DiaryEditor : public SkinnedWindow {
    Q_OBJECT
public:
    // Hides the main window and shows the editor on the entry of `day`
    // (today when no valid day is given).
    static DiaryEditor *open(AppContext &context, ShellFrame &frame, const QDate &day = {});

    DiaryEditor(AppContext &context, ShellFrame &frame);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildLabelButtons();
    void openOnToday();
    void showEntryOf(const QString &day);
    void switchDay();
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
    QString savedTitle_;  // title and text as last shown or saved
    QString savedText_;
};

}  // namespace qm
