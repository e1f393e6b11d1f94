/*
 * Builds and runs the modal diary editor. open() creates the window, and openOn() hides the main
 * window, calls closeAll() on the database and fills the controls from a stored entry or as a new
 * one. It then records the shown title and text as the saved state. Unsaved changes are the
 * difference from savedTitle_ and savedText_, checked before switching days and on close.
 * storeEntry() has planDiarySave() choose between changing, asking and adding, based on
 * openNumber_ and the entries of the editor day, and writes through DiaryStore under the day text
 * held in editorDay_.
 */
#include "diary/diary_editor.h"

#include "diary/diary_store.h"
#include "platform/text/date_format.h"
#include "platform/widgets/escape_close.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/label_button.h"
#include "platform/widgets/rich_edit_box.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "platform/widgets/window_placement.h"
#include "shell/app_context.h"
#include "shell/day_text.h"
#include "shell/font_settings_window.h"
#include "shell/shell_files.h"
#include "shell/shell_frame.h"
#include "texttools/print_text.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {

// Shows a notice over `parent` through the app's message service.
void notify(AppContext &context, QWidget *parent, const QString &text)
{
    context.services.messages->show(parent, MessageRequest::notice(text));
}

}  // namespace

// The editor has no owner but itself: WA_DeleteOnClose deletes it once a close is accepted, so the
// returned pointer is valid only until then.
DiaryEditor *DiaryEditor::open(AppContext &context, ShellFrame &frame, int entry)
{
    auto *editor = new DiaryEditor(context, frame);
    editor->openOn(entry);
    editor->show();
    return editor;
}

DiaryEditor::DiaryEditor(AppContext &context, ShellFrame &frame)
    : SkinnedWindow(frame.frameWindow()),
      context_(context),
      frame_(frame),
      titleEdit_(new QLineEdit(this)),
      textEdit_(new RichEditBox(this)),
      dayBox_(new QDateEdit(this)),
      switchButton_(new QPushButton(QStringLiteral("修改查询"), this)),
      saveButton_(new QPushButton(QStringLiteral("保  存"), this)),
      closeButton_(new GraphicButton(GraphicButton::Glyph::Close, this)),
      editorDay_(new TransparentLabel(this)),
      compareEdit_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("日记窗口"));
    // With this attribute an accepted closeEvent() destroys the window; application modality
    // blocks the other windows while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(652, 485);
    centreOver(this, frame.frameWindow());
    closeOnEscape(this);
    applySkin(context.folders.shipped, QStringLiteral("diary_editor"), true);
    buildControls();
    buildLabelButtons();
    textEdit_->setAccessibleName(QStringLiteral("日记正文"));
    makeKeyboardAccessible(this);
    keepTabAsText(textEdit_);
}

void DiaryEditor::buildControls()
{
    placeCaption(QStringLiteral("标题："), {84, 34, 40, 20}, this);
    titleEdit_->setObjectName(QStringLiteral("标题编辑框"));
    titleEdit_->setGeometry(124, 34, 505, 20);

    textEdit_->setObjectName(QStringLiteral("超级编辑框1"));
    textEdit_->setGeometry(124, 62, 504, 340);
    // Only plain text is taken, since saving and the change check both read toPlainText().
    textEdit_->setAcceptRichText(false);

    placeCaption(QStringLiteral("日记日期："), {124, 414, 64, 24}, this);
    dayBox_->setObjectName(QStringLiteral("日记日期框1"));
    dayBox_->setGeometry(190, 414, 130, 24);
    dayBox_->setCalendarPopup(true);
    dayBox_->setDisplayFormat(chineseDateFormat());
    // Today by the clock service; a new entry takes its day from this date, and showEntry() may
    // move it.
    dayBox_->setDate(context_.services.clock->now().date());
    // Each date change rewrites the editor day, so a plain save goes under the day picked in the
    // box.
    connect(dayBox_, &QDateEdit::dateChanged, this, [this](const QDate &day) { editorDay_->setText(dayText(day)); });
    switchButton_->setObjectName(QStringLiteral("修改日记按钮"));
    switchButton_->setGeometry(330, 414, 84, 24);
    connect(switchButton_, &QPushButton::clicked, this, &DiaryEditor::switchDay);
    saveButton_->setObjectName(QStringLiteral("保存1"));
    saveButton_->setGeometry(544, 414, 84, 24);
    connect(saveButton_, &QPushButton::clicked, this, &DiaryEditor::save);

    placeCaption(QStringLiteral("天天快乐、日日平安"), {124, 448, 200, 20}, this);

    closeButton_->setObjectName(QStringLiteral("图形按钮1"));
    closeButton_->setGeometry(620, 4, 23, 25);
    connect(closeButton_, &GraphicButton::clicked, this, &QWidget::close);

    // Hidden state holders: editorDay_ is the day text storeEntry() saves under, and compareEdit_
    // the day switchDay() looks up.
    editorDay_->setObjectName(QStringLiteral("日记标签"));
    editorDay_->hide();
    compareEdit_->setObjectName(QStringLiteral("比较编辑框"));
    compareEdit_->hide();
}

void DiaryEditor::buildLabelButtons()
{
    // Each pair is a caption and the command its label button runs; the list order sets the
    // buttons' order down the left side.
    const QList<QPair<QString, std::function<void()>>> commands = {
        {QStringLiteral("打开文本"), [this] { openTextFile(); }},
        {QStringLiteral("设置字体"), [this] { openFontSettings(); }},
        {QStringLiteral("撤\u3000消"), [this] { textEdit_->undo(); }},
        {QStringLiteral("剪\u3000切"), [this] { textEdit_->cut(); }},
        {QStringLiteral("复\u3000制"), [this] { textEdit_->copy(); }},
        {QStringLiteral("粘\u3000贴"), [this] { textEdit_->paste(); }},
        {QStringLiteral("全\u3000选"), [this] { textEdit_->selectAll(); }},
        {QStringLiteral("打\u3000印"), [this] { printEntryText(); }},
    };
    int top = 62;
    for (const auto &[text, command] : commands) {
        auto *button = new LabelButton(text, this);
        button->setObjectName(text);
        // Buttons stand 30 pixels apart from y 62, so the eighth, 打印, sits at 62 + 7 × 30 = 272.
        button->setGeometry(16, top, 56, 20);
        button->setStyleSheet(QStringLiteral("color: %1;").arg(theme::accent().name()));
        connect(button, &LabelButton::released, this, command);
        top += 30;
    }
}

void DiaryEditor::showEntry(const DiaryEntry &entry)
{
    openNumber_ = entry.number;
    // setDate() emits dateChanged when the date differs, which sets editorDay_ to dayText(date);
    // an unreadable stored day leaves the box as it was.
    if (const QDate date = dateOfDay(entry.day); date.isValid())
        dayBox_->setDate(date);
    // The entry keeps its day text as stored, whatever the box makes of it.
    editorDay_->setText(entry.day);
    titleEdit_->setText(entry.title);
    textEdit_->setPlainText(entry.text);
}

void DiaryEditor::showNewEntry(const QString &day)
{
    // Number 0 makes planDiarySave() treat the save as a new entry; the date box keeps its current
    // date.
    openNumber_ = 0;
    editorDay_->setText(day);
    titleEdit_->clear();
    textEdit_->clear();
}

void DiaryEditor::openOn(int entry)
{
    frame_.frameWindow()->hide();
    context_.database.closeAll();
    // Number 0 skips the lookup, and a lookup that yields number 0 is also shown as a new entry
    // dated by the box, today on opening.
    const DiaryEntry chosen = entry != 0 ? DiaryStore(context_).entryAt(entry) : DiaryEntry();
    if (chosen.number != 0)
        showEntry(chosen);
    else
        showNewEntry(dayText(dayBox_->date()));
    // The entry just shown becomes the baseline, so opening alone never counts as a change.
    markSaved();
}

bool DiaryEditor::mayDiscardChanges()
{
    // The question is asked only when something differs from the saved state.
    return !hasUnsavedChanges()
        || context_.services.messages->show(this, MessageRequest::question(QStringLiteral("日记尚未保存，要放弃吗？")))
        == MessageAnswer::Yes;
}

void DiaryEditor::switchDay()
{
    if (!mayDiscardChanges())
        return;
    // The day looked up is the box's date, even when the box was changed without editing.
    compareEdit_->setText(dayText(dayBox_->date()));
    const QList<DiaryEntry> entries = DiaryStore(context_).entriesOfDay(compareEdit_->text());
    if (entries.isEmpty())
        showNewEntry(compareEdit_->text());
    else
        showEntry(entries.last());
    markSaved();
}

void DiaryEditor::markSaved()
{
    savedTitle_ = titleEdit_->text();
    savedText_ = textEdit_->toPlainText();
}

bool DiaryEditor::hasUnsavedChanges() const
{
    // Only title and text count; moving the date alone is not an unsaved change.
    return titleEdit_->text() != savedTitle_ || textEdit_->toPlainText() != savedText_;
}

void DiaryEditor::save()
{
    // After a successful store markSaved() has run, so the close that follows does not ask again.
    if (storeEntry())
        close();
}

bool DiaryEditor::storeEntry()
{
    // The number is 0 because the record to change is chosen by the plan below, not by this value.
    const DiaryEntry edited{0, titleEdit_->text(), textEdit_->toPlainText(), editorDay_->text()};
    // Only the title is checked; an empty text is saved.
    if (edited.title.isEmpty()) {
        notify(context_, this, QStringLiteral("请输入标题及内容！"));
        return false;
    }
    DiaryStore store(context_);
    // ChangeOpen changes the open entry, AskToReplace asks first, and any other kind adds;
    // `replaced` stays 0 for an add.
    const DiarySavePlan plan = planDiarySave(openNumber_, store.entriesOfDay(edited.day));
    int replaced = 0;
    if (plan.kind == DiarySavePlan::ChangeOpen) {
        replaced = plan.existing.number;
    } else if (plan.kind == DiarySavePlan::AskToReplace) {
        const QString question = QStringLiteral("该日期已有日记“%1”，要替换吗？").arg(plan.existing.title);
        // Any answer but 是 leaves `replaced` at 0, so the entry is added beside the existing one.
        if (context_.services.messages->show(this, MessageRequest::question(question)) == MessageAnswer::Yes)
            replaced = plan.existing.number;
    }
    if (replaced != 0 ? !store.modify(replaced, edited) : !store.add(edited)) {
        // The editor stays open with what the user wrote, to try again or
        // copy the text out.
        notify(context_, this, QStringLiteral("保存失败！"));
        return false;
    }
    notify(context_, this, replaced != 0 ? QStringLiteral("修改成功！") : QStringLiteral("保存成功！"));
    markSaved();
    return true;
}

// Answering 否 closes without saving; only a failed save after 是 keeps the window.
void DiaryEditor::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedChanges()) {
        const MessageAnswer answer = context_.services.messages->show(
            this, MessageRequest::question(QStringLiteral("日记已修改，要保存吗？")));
        // A save that fails keeps the editor open with what was written.
        if (answer == MessageAnswer::Yes && !storeEntry()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Runs only for an accepted close, so a kept editor leaves the main window hidden.
    returnToMainWindow();
}

void DiaryEditor::returnToMainWindow()
{
    frame_.frameWindow()->show();
    // Shows the first contact of the contact file in the main window after it reappears.
    displayFirstContactOf(context_, frame_, contactFilePath(context_));
}

void DiaryEditor::openTextFile()
{
    textEdit_->openTextFile(*context_.services.files, QStringLiteral("打开文本"));
}

void DiaryEditor::openFontSettings()
{
    // The settings window works on the editor's text box and is parented to the editor.
    auto *settings = new FontSettingsWindow(context_, *textEdit_, this);
    settings->open();
}

void DiaryEditor::printEntryText()
{
    // Prints the text as plain text, without the title or day.
    printFormattedText(*context_.services.printer, this, textEdit_->toPlainText());
}

}  // namespace qm
