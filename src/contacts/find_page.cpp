/*
 * Builds the find tab: a category and name search row, a row of buttons, labels that show one
 * contact, a photo box, the result list and a hidden grid used for printing. Clicks and menu slots
 * are passed to the contact search, editing, transfer, printing and viewer functions. The frame
 * calls showContact and showNoContact to fill or empty the labels. showContact also keeps the
 * contact's notes in shownNotes_ for the notes viewer. Deleting or modifying empties the result
 * list, because its record numbers may no longer be right.
 */
#include "contacts/find_page.h"

#include "contacts/birthday_calendar_commands.h"
#include "contacts/birthday_reminder.h"
#include "contacts/category_filter.h"
#include "contacts/contact_display.h"
#include "contacts/contact_editing.h"
#include "contacts/contact_printing.h"
#include "contacts/contact_record.h"
#include "contacts/contact_search.h"
#include "contacts/contact_transfer_commands.h"
#include "contacts/note_viewer.h"
#include "contacts/photo_viewer.h"
#include "platform/widgets/elided_text.h"
#include "platform/widgets/graphic_button.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/report_list.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {

// The display area starts below the button row, which begins at y = 60 and is 26 pixels tall.
constexpr int displayTop = 94;
constexpr int displayRowHeight = 22;

// A caption and its value label in the display area, at (column x, row).
QLabel *addField(QWidget *page, const QString &caption, const char *objectName, int x, int row)
{
    // Rows are 22 pixels apart with 20-pixel labels. Row 2, for example, sits at y = 94 + 2 × 22 =
    // 138.
    const int y = displayTop + row * displayRowHeight;
    auto *captionLabel = new QLabel(caption, page);
    captionLabel->setGeometry(x, y, 60, 20);
    auto *value = new QLabel(page);
    value->setObjectName(QString::fromUtf8(objectName));
    // The value starts 64 pixels right of the caption, so a caption in the right column (x = 224)
    // has its value from 288 to 438, short of the photo at 448.
    value->setGeometry(x + 64, y, 150, 20);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

}  // namespace

FindPage::FindPage(AppContext &context, ShellFrame &frame, QWidget *parent)
    : TabPage(context, frame, parent),
      categoryBox_(new QComboBox(this)),
      searchNameBox_(new QLineEdit(this)),
      exitButton_(new GraphicButton(GraphicButton::Glyph::None, this)),
      photo_(new PictureBox(this)),
      searchResults_(new ReportList(this)),
      cardSource_(new GridDataSource(this)),
      cardGrid_(new Grid(this))
{
    // The build steps must come first: they create the buttons whose clicked signals are connected
    // below.
    buildSearchRow();
    buildButtonRow();
    buildDisplayArea();

    searchResults_->setObjectName(QStringLiteral("查寻超级列表框"));
    searchResults_->setGeometry(4, 262, 570, 140);
    searchResults_->setAccessibleName(QStringLiteral("查找结果"));

    cardSource_->setObjectName(QStringLiteral("数据源2"));
    cardSource_->useGenericProvider(QStringLiteral("通用提供者2"));
    cardGrid_->setObjectName(QStringLiteral("表格2"));
    cardGrid_->setDataSource(cardSource_);
    // The grid only feeds printContactCard and is never shown on the tab.
    cardGrid_->hide();

    setUpSearchResultColumns(*searchResults_);
    connect(nameSearchButton_, &QPushButton::clicked, this,
            [this] { searchNextByName(context_, frame_, searchNameBox_->text()); });
    connect(listSearchButton_, &QPushButton::clicked, this, [this] {
        searchList(context_, frame_, *searchResults_, searchNameBox_->text(), categoryBox_->currentText());
    });
    connect(searchResults_, &ReportList::rowChosen, this,
            [this](int row) { showChosenRow(context_, frame_, *searchResults_, row); });
    connect(printButton_, &QPushButton::clicked, this, [this] { printContactCard(context_, *cardGrid_, *cardSource_); });
    photo_->setAction(PictureBox::Gesture::DoubleClick, QStringLiteral("查看照片"));
    connect(photo_, &PictureBox::activated, this, [this] { openPhotoViewer(context_, frame_); });
}

void FindPage::buildSearchRow()
{
    auto *categoryCaption = new QLabel(QStringLiteral("查询类别："), this);
    categoryCaption->setGeometry(8, 12, 64, 20);
    categoryBox_->setObjectName(QStringLiteral("组合框4"));
    categoryBox_->setEditable(true);
    categoryBox_->setInsertPolicy(QComboBox::NoInsert);  // typed categories stay out of the list
    categoryBox_->addItems({QStringLiteral("好友"), QStringLiteral("同学"), QStringLiteral("亲友"),
                            QStringLiteral("工作"), QStringLiteral("全部")});
    // The box starts empty, so the list search refuses to run until a category is chosen or typed.
    categoryBox_->setEditText(QString());
    categoryBox_->setGeometry(72, 10, 76, 22);
    // Choosing an item and editing the text by hand filter alike; the tab
    // reset's emptying of the box is no edit and filters nothing.
    connect(categoryBox_, &QComboBox::textActivated, this, [this](const QString &category) {
        filterByCategory(context_, category);
        // The list search is given the chosen text directly, because currentText may not yet match
        // the activated item.
        searchList(context_, frame_, *searchResults_, searchNameBox_->text(), category);
    });
    connect(categoryBox_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &category) { filterByCategory(context_, category); });

    auto *nameCaption = new QLabel(QStringLiteral("输入姓或姓名："), this);
    nameCaption->setGeometry(154, 12, 86, 20);
    searchNameBox_->setObjectName(QStringLiteral("寻找姓名编辑框"));
    searchNameBox_->setGeometry(240, 10, 82, 22);
    // This button is named for continuing: each press moves on to the next matching name.
    nameSearchButton_ = addButton("继续寻找按钮", QStringLiteral("&V 查  询"), QRect(326, 9, 74, 24));

    exitButton_->setObjectName(QStringLiteral("图形按钮"));
    exitButton_->setText(QStringLiteral("退  出"));
    exitButton_->setGeometry(410, 4, 161, 50);
    exitButton_->setAccessibleName(QStringLiteral("退出程序"));
    // The exit button's action is left to the frame.
    connect(exitButton_, &GraphicButton::clicked, this, [this] { frame_.endEmptyingCategoryView(); });
}

void FindPage::buildButtonRow()
{
    constexpr int y = 60;
    // All six visible buttons share y = 60 and sit left to right with 4-pixel gaps.
    notesButton_ = addButton("按钮1", QStringLiteral("查看备注"), QRect(4, y, 74, 26));
    previousButton_ = addButton("上一位按钮", QStringLiteral("&A.上一位"), QRect(82, y, 74, 26));
    nextButton_ = addButton("下一位按钮", QStringLiteral("&Z.下一位"), QRect(160, y, 74, 26));
    printButton_ = addButton("打印记录", QStringLiteral("&P 打印"), QRect(238, y, 66, 26));
    sendMailButton_ = addButton("发信", QStringLiteral("&B.给他发送邮件"), QRect(308, y, 128, 26));
    listSearchButton_ = addButton("列表查寻按钮", QStringLiteral("&K 分类\\姓查寻"), QRect(440, y, 130, 26));
    // Modify and delete are reached through the side menu.
    modifyButton_ = addButton("修改", QStringLiteral("&M.修改"), QRect(4, y, 74, 26));
    modifyButton_->hide();
    deleteButton_ = addButton("删除按钮", QStringLiteral("&C.删除"), QRect(82, y, 74, 26));
    deleteButton_->hide();

    connect(notesButton_, &QPushButton::clicked, this, [this] {
        // The viewer gets the notes saved by the last showContact, or an empty text after
        // showNoContact.
        NoteViewer viewer(context_, shownNotes_, frame_.frameWindow());
        viewer.exec();
    });
    connect(modifyButton_, &QPushButton::clicked, this, &FindPage::modify);
    connect(deleteButton_, &QPushButton::clicked, this, &FindPage::deleteShown);
    connect(previousButton_, &QPushButton::clicked, this,
            [this] { showPreviousContact(context_, frame_, categoryBox_->currentText()); });
    connect(nextButton_, &QPushButton::clicked, this,
            [this] { showNextContact(context_, frame_, categoryBox_->currentText()); });
}

void FindPage::buildDisplayArea()
{
    constexpr int left = 4;
    constexpr int right = 224;
    nameLabel_ = addField(this, QStringLiteral("姓    名"), "姓名标签", left, 0);
    sexLabel_ = addField(this, QStringLiteral("性   别"), "性别标签", left, 1);
    bornLabel_ = addField(this, QStringLiteral("出生年月"), "出生年月标签", left, 2);
    phoneLabel_ = addField(this, QStringLiteral("电话号码"), "电话标签", left, 3);
    employerLabel_ = addField(this, QStringLiteral("工作单位"), "工作单位标签", left, 4);
    homeAddressLabel_ = addField(this, QStringLiteral("家庭地址"), "家庭地址标签", left, 5);
    postcodeLabel_ = addField(this, QStringLiteral("邮    编"), "邮编标签", right, 0);
    netNameLabel_ = addField(this, QStringLiteral("网   名"), "网名标签", right, 1);
    qqLabel_ = addField(this, QStringLiteral("QQ号码"), "QQ标签", right, 2);
    emailLabel_ = addField(this, QStringLiteral("电子邮件"), "电子邮件标签", right, 3);
    homepageLabel_ = addField(this, QStringLiteral("主页地址"), "主页地址标签", right, 4);

    photo_->setObjectName(QStringLiteral("图片框2"));
    photo_->setGeometry(448, displayTop, 122, 139);
    photo_->setFrameShape(QFrame::StyledPanel);
}

QPushButton *FindPage::addButton(const char *objectName, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromUtf8(objectName));
    button->setGeometry(geometry);
    return button;
}

void FindPage::bindMenuCommands(MenuDispatch &commands)
{
    // Menu 0 slots 0 to 7, in order: previous, next, delete, modify, import, export shown, export
    // current, birthday calendar.
    commands.bind(0, 0, [this] { showPreviousContact(context_, frame_, categoryBox_->currentText()); });
    commands.bind(0, 1, [this] { showNextContact(context_, frame_, categoryBox_->currentText()); });
    commands.bind(0, 2, [this] { deleteShown(); });
    commands.bind(0, 3, [this] { modify(); });
    commands.bind(0, 4, [this] { importContactsFromFile(context_, frame_); });
    commands.bind(0, 5, [this] { exportContactsToFile(context_, frame_, ExportScope::Shown); });
    commands.bind(0, 6, [this] { exportContactsToFile(context_, frame_, ExportScope::Current); });
    commands.bind(0, 7, [this] { exportBirthdayCalendar(context_, frame_.frameWindow(), contactBirthTexts(context_)); });
}

// The result list's record numbers and values do not outlive a deletion or
// the record editor: the list is emptied rather than offer what is gone.
void FindPage::deleteShown()
{
    // The list is kept when deleteCurrentContact returns false.
    if (deleteCurrentContact(context_, frame_))
        searchResults_->removeAllRows();
}

void FindPage::modify()
{
    modifyContacts(context_, frame_);
    // The list is emptied whatever the editor did, since records may have been changed or removed.
    searchResults_->removeAllRows();
}

void FindPage::showContact(const Contact &contact)
{
    showElided(nameLabel_, contact.name);
    showElided(sexLabel_, contact.male ? QStringLiteral("男") : QStringLiteral("女"));
    showElided(bornLabel_, contact.born);
    showElided(phoneLabel_, contact.phone);
    showElided(employerLabel_, contact.employer);
    showElided(homeAddressLabel_, contact.homeAddress);
    // The number is turned into text through postcodeText, which gives six digits ("010020") or
    // nothing for 0.
    showElided(postcodeLabel_, postcodeText(contact.postcode));
    showElided(netNameLabel_, contact.netName);
    showElided(qqLabel_, qqText(contact.qq));
    showElided(emailLabel_, contact.email);
    showElided(homepageLabel_, contact.homepage);
    photo_->setPictureBytes(contact.photo);
    // The notes are not shown on the tab; they are kept for the notes button.
    shownNotes_ = contact.notes;
}

void FindPage::showNoContact()
{
    // All eleven value labels are emptied, matching the fields that showContact fills.
    for (QLabel *label : {nameLabel_, sexLabel_, bornLabel_, phoneLabel_, employerLabel_, homeAddressLabel_,
                          postcodeLabel_, netNameLabel_, qqLabel_, emailLabel_, homepageLabel_})
        showElided(label, QString());
    photo_->clearPicture();
    shownNotes_.clear();
}

}  // namespace qm
