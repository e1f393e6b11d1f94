/*
 * The diary tab of the main window. It holds a list of entries with title, day text and record
 * number, a box showing the chosen entry, a search by date, a search by words, and the diary menu
 * commands. A list row leads back to its entry through the number column: numberOfRow() reads it
 * and DiaryStore::entryAt() fetches the entry. After a delete, and before the editor opens,
 * searcher_.forget() is called. Search hits and 写日记 both open DiaryEditor.
 */
#include "diary/diary_page.h"

#include "diary/diary_editor.h"
#include "diary/diary_search_window.h"
#include "diary/diary_store.h"
#include "platform/text/date_format.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/report_list.h"
#include "shell/app_context.h"
#include "shell/day_text.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_frame.h"
#include "texttools/print_text.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm {

namespace {

// Indexes of the list columns, in the order setColumns() and rowOf() use.
enum Column { TitleColumn = 0, DayColumn = 1, NumberColumn = 2 };
// Item indexes within menu group diaryGroup, as passed to MenuDispatch::bind().
enum MenuItem { WriteItem, ListItem, PrintItem, DeleteItem, FontItem };
constexpr int diaryGroup = 4;

QStringList rowOf(const DiaryEntry &entry)
{
    // Cells in Column order; the number cell is what numberOfRow() reads back.
    return {entry.title, entry.day, QString::number(entry.number)};
}

}  // namespace

DiaryPage::DiaryPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      diaryList_(new ReportList(this)),
      diaryText_(new QPlainTextEdit(this)),
      searchDate_(new QDateEdit(this)),
      searchButton_(new QPushButton(QStringLiteral("按日期查寻"), this)),
      searchDay_(new QLineEdit(this)),
      listButton_(new QPushButton(QStringLiteral("全部日记"), this)),
      deleteButton_(new QPushButton(QStringLiteral("删  除"), this)),
      searchTextEdit_(new QLineEdit(this)),
      searchTextButton_(new QPushButton(QStringLiteral("搜索日记"), this)),
      searcher_(context)
{
    buildControls();
    connect(diaryList_, &ReportList::rowChosen, this, &DiaryPage::showChosen);
    // Keeps the hidden day text in step with the date box.
    connect(searchDate_, &QDateEdit::dateChanged, this, [this] { takeSearchDay(); });
    connect(searchButton_, &QPushButton::clicked, this, [this] { searchByDay(); });
    connect(listButton_, &QPushButton::clicked, this, [this] { listAll(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { deleteChosen(); });
    connect(searchTextButton_, &QPushButton::clicked, this, [this] { searchText(); });
    // Enter in the search box does the same as the search button.
    connect(searchTextEdit_, &QLineEdit::returnPressed, this, [this] { searchText(); });
}

void DiaryPage::buildControls()
{
    searchDate_->setObjectName(QStringLiteral("日期框1"));
    searchDate_->setGeometry(2, 6, 130, 22);
    searchDate_->setAccessibleName(QStringLiteral("查询日期"));
    searchDate_->setCalendarPopup(true);
    searchDate_->setDisplayFormat(chineseDateFormat());
    searchDate_->setDate(context_.services.clock->now().date());
    searchButton_->setObjectName(QStringLiteral("按日期查寻"));
    searchButton_->setGeometry(140, 5, 90, 24);

    searchDay_->setObjectName(QStringLiteral("日期查寻编辑框"));
    // These three controls stay hidden; their actions remain reachable through the connections
    // above and the menu commands.
    searchDay_->hide();
    listButton_->setObjectName(QStringLiteral("显示日记信息"));
    listButton_->hide();
    deleteButton_->setObjectName(QStringLiteral("清除"));
    deleteButton_->hide();

    searchTextEdit_->setObjectName(QStringLiteral("日记搜索框"));
    searchTextEdit_->setGeometry(246, 6, 220, 22);
    searchTextEdit_->setAccessibleName(QStringLiteral("搜索日记内容"));
    searchTextEdit_->setPlaceholderText(QStringLiteral("标题或正文中的字词"));
    searchTextButton_->setObjectName(QStringLiteral("日记搜索按钮"));
    searchTextButton_->setGeometry(472, 5, 90, 24);

    diaryList_->setObjectName(QStringLiteral("日记超级列表框"));
    diaryList_->setColumns({{QStringLiteral("标题"), 420}, {QStringLiteral("时间"), 250}, {QStringLiteral("序号"), 50}});
    diaryList_->setGeometry(2, 34, 576, 140);
    diaryList_->setAccessibleName(QStringLiteral("日记列表"));

    diaryText_->setObjectName(QStringLiteral("日记显示编辑框"));
    diaryText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    diaryText_->setGeometry(2, 178, 573, 228);
    diaryText_->setAccessibleName(QStringLiteral("日记正文"));
}

void DiaryPage::bindMenuCommands(MenuDispatch &commands)
{
    commands.bind(diaryGroup, WriteItem, [this] { writeDiary(); });
    commands.bind(diaryGroup, ListItem, [this] { listAll(); });
    commands.bind(diaryGroup, PrintItem, [this] { printShown(); });
    commands.bind(diaryGroup, DeleteItem, [this] { deleteChosen(); });
    commands.bind(diaryGroup, FontItem, [this] { chooseFont(); });
}

void DiaryPage::listAll()
{
    // The list is rebuilt newest first, and the text box is emptied since no row stays chosen.
    const QList<DiaryEntry> entries = newestFirst(DiaryStore(context_).listAll());
    diaryList_->removeAllRows();
    diaryText_->setPlainText(QString());
    for (const DiaryEntry &entry : entries)
        diaryList_->addRow(rowOf(entry));
}

int DiaryPage::numberOfRow(int row) const
{
    // A row outside the list gives 0, which every caller takes as no entry.
    return row < 0 || row >= diaryList_->rowCount() ? 0 : textToInteger(diaryList_->cellText(row, NumberColumn));
}

void DiaryPage::showChosen(int row)
{
    const int number = numberOfRow(row);
    if (number == 0)
        return;
    // A number that no longer has an entry leaves the shown text as it was.
    const DiaryEntry entry = DiaryStore(context_).entryAt(number);
    if (entry.number != 0)
        diaryText_->setPlainText(entryText(entry));
}

void DiaryPage::askToChooseEntry()
{
    context_.services.messages->show(frame_.frameWindow(), MessageRequest::notice(QStringLiteral("请选择日记标题")));
}

void DiaryPage::deleteChosen()
{
    // Without a selected row nothing is asked or deleted.
    if (diaryList_->selectedRow() < 0) {
        askToChooseEntry();
        return;
    }
    const QString question = QStringLiteral("你真的要删除日记“%1”吗？")
                                 .arg(diaryList_->cellText(diaryList_->selectedRow(), TitleColumn));
    if (context_.services.messages->show(frame_.frameWindow(), MessageRequest::question(question))
        != MessageAnswer::Yes)
        return;
    // The selected row is read again here after the question, then the list is rebuilt from the
    // store.
    DiaryStore(context_).remove(numberOfRow(diaryList_->selectedRow()));
    searcher_.forget();
    listAll();
}

void DiaryPage::takeSearchDay()
{
    searchDay_->setText(dayText(searchDate_->date()));
}

void DiaryPage::searchByDay()
{
    // The search always takes the box's current date, chosen or not.
    takeSearchDay();
    diaryList_->removeAllRows();
    diaryText_->setPlainText(QString());
    // Entries of the day come newest first, matching listAll().
    const QList<DiaryEntry> entries = newestFirst(DiaryStore(context_).entriesOfDay(searchDay_->text()));
    for (const DiaryEntry &entry : entries)
        diaryList_->addRow(rowOf(entry));
    // The day's latest entry, at the top.
    if (!entries.isEmpty())
        diaryText_->setPlainText(entryText(entries.first()));
}

void DiaryPage::writeDiary()
{
    // The list and text are cleared before the editor hides the main window, so nothing stale
    // shows on its return.
    diaryList_->removeAllRows();
    diaryText_->setPlainText(QString());
    searcher_.forget();
    DiaryEditor::open(context_, frame_);
}

void DiaryPage::searchText()
{
    // Surrounding spaces are ignored, and a query of only spaces counts as empty.
    const QString query = searchTextEdit_->text().trimmed();
    QWidget *parent = frame_.frameWindow();
    if (query.isEmpty()) {
        context_.services.messages->show(parent, MessageRequest::notice(QStringLiteral("请输入要找的字词")));
        return;
    }
    const QList<DiaryHit> hits = searcher_.search(query);
    if (hits.isEmpty()) {
        context_.services.messages->show(parent, MessageRequest::notice(QStringLiteral("没有找到含“%1”的日记").arg(query)));
        return;
    }
    // The results window is parented to the frame window and shown without blocking the tab.
    auto *results = new DiarySearchWindow(query, hits, parent);
    // A chosen hit opens the editor on that entry's record number.
    connect(results, &DiarySearchWindow::entryChosen, this, [this](int entry) {
        searcher_.forget();
        DiaryEditor::open(context_, frame_, entry);
    });
    results->show();
}

void DiaryPage::printShown()
{
    const QString text = diaryText_->toPlainText();
    // Printing needs an entry shown; an empty box asks the user to choose one.
    if (text.isEmpty()) {
        askToChooseEntry();
        return;
    }
    printFormattedText(*context_.services.printer, frame_.frameWindow(), text);
}

void DiaryPage::chooseFont()
{
    const FontChoice choice = context_.services.fonts->chooseFont(frame_.frameWindow(), diaryText_->font());
    // A cancelled dialog changes nothing.
    if (!choice.confirmed)
        return;
    const QFont &chosen = choice.font;
    // Only style, family and point size are taken from the choice; the box's other font properties
    // stay.
    QFont font = diaryText_->font();
    font.setBold(chosen.bold());
    font.setItalic(chosen.italic());
    font.setUnderline(chosen.underline());
    font.setStrikeOut(chosen.strikeOut());
    font.setFamily(chosen.family());
    font.setPointSizeF(chosen.pointSizeF());
    diaryText_->setFont(font);
}

}  // namespace qm
