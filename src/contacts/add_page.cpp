/*
 * Builds the form of the contact tab and turns it into a Contact. The line edits sit in two column
 * containers, with the notes group below and the photo group beside them. The add button reads
 * every control through formContact and passes the result to addContact, clearing the form only on
 * success. The photo is chosen through the side menu, which bindMenuCommands ties to choosePhoto,
 * since the photo button stays hidden.
 */
#include "contacts/add_page.h"

#include "contacts/contact_editing.h"
#include "contacts/contact_record.h"
#include "platform/text/text_to_number.h"
#include "platform/widgets/picture_box.h"
#include "shell/menu_dispatch.h"
#include "shell/shell_frame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qm {

namespace {

// Rows are 28 pixels apart inside a column, so row 4 sits at y 112; the column tops sit at y 40 of
// the page.
constexpr int rowHeight = 28;
constexpr int formTop = 40;

QPoint rowAt(int row) { return {0, row * rowHeight}; }

// A column of the form: its own container, so that Tab runs down it before
// it moves to the next column.
QWidget *addColumn(QWidget *page, int left, int width, int rows)
{
    auto *column = new QWidget(page);
    column->setGeometry(left, formTop, width, rows * rowHeight);
    return column;
}

QLabel *addCaption(QWidget *page, const QString &caption, const QPoint &at)
{
    auto *label = new QLabel(caption, page);
    // The caption is lowered 2 pixels to line up with the 22-pixel edit, and is 62 wide, leaving a
    // gap before the control at x + 64.
    label->setGeometry(at.x(), at.y() + 2, 62, 20);
    return label;
}

}  // namespace

AddPage::AddPage(AppContext &context, ShellFrame &frame, QWidget *parent) : TabPage(context, frame, parent)
{
    auto *heading = new QLabel(QStringLiteral("加入联系人"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setGeometry(12, 8, 200, 26);
    buildForm();
}

void AddPage::buildForm()
{
    QWidget *left = addColumn(this, 12, 250, 7);
    name_ = addLineEdit(left, "姓名编辑框1", QStringLiteral("姓    名"), 10, rowAt(0), 180);
    netName_ = addLineEdit(left, "网名编辑框1", QStringLiteral("网名"), 20, rowAt(1), 180);

    addCaption(left, QStringLiteral("性  别"), rowAt(2));
    sex_ = new QComboBox(left);
    sex_->setObjectName(QStringLiteral("性别组合框1"));
    sex_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    sex_->setGeometry(QRect(rowAt(2) + QPoint(64, 0), QSize(80, 22)));

    born_ = addLineEdit(left, "出生年月编辑框1", QStringLiteral("出生年月"), 30, rowAt(3), 180);
    phone_ = addLineEdit(left, "电话编辑框1", QStringLiteral("电    话"), 50, rowAt(4), 180);
    postcode_ = addLineEdit(left, "邮编编辑框1", QStringLiteral("邮  编"), 15, rowAt(5), 180);
    qq_ = addLineEdit(left, "呼机编辑框1", QStringLiteral("QQ号码"), 30, rowAt(6), 180);
    // Postcode and QQ accept only ASCII digits, or nothing, before formContact turns them into
    // numbers.
    for (QLineEdit *digitsOnly : {postcode_, qq_}) {
        digitsOnly->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), digitsOnly));
    }
    QWidget *right = addColumn(this, 290, 270, 5);
    employer_ = addLineEdit(right, "地址编辑框1", QStringLiteral("工作单位"), 60, rowAt(0), 200);
    // 32767 is also QLineEdit's default length limit, so the home address keeps the widget's usual
    // limit.
    homeAddress_ = addLineEdit(right, "家庭地址编辑框", QStringLiteral("家庭地址"), 32767, rowAt(1), 200);
    email_ = addLineEdit(right, "邮件编辑框1", QStringLiteral("电子邮件"), 40, rowAt(2), 200);
    homepage_ = addLineEdit(right, "主页编辑框1", QStringLiteral("主   页"), 40, rowAt(3), 200);

    addCaption(right, QStringLiteral("选择类别"), rowAt(4));
    category_ = new QComboBox(right);
    category_->setObjectName(QStringLiteral("组合框5"));
    category_->setEditable(true);
    category_->setInsertPolicy(QComboBox::NoInsert);  // typed categories stay out of the list
    category_->addItems({QStringLiteral("好友"), QStringLiteral("同学"), QStringLiteral("亲友"), QStringLiteral("工作")});
    // The box starts with no category chosen.
    category_->setCurrentIndex(-1);
    category_->setGeometry(QRect(rowAt(4) + QPoint(64, 0), QSize(120, 22)));

    auto *notesGroup = new QGroupBox(QStringLiteral("职业、兴趣与爱好、备注"), this);
    // The notes group starts at y 240, just below the left column, which ends at 236.
    notesGroup->setGeometry(12, 240, 400, 132);
    notes_ = new QPlainTextEdit(notesGroup);
    notes_->setObjectName(QStringLiteral("备注编辑框1"));
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes_->setGeometry(8, 20, 384, 104);

    auto *photoGroup = new QGroupBox(QStringLiteral("像   片"), this);
    // The photo group starts at x 420, to the right of the notes group's edge at 412, and at y
    // 180, where the right column's five rows end.
    photoGroup->setGeometry(420, 180, 140, 192);
    photo_ = new PictureBox(photoGroup);
    photo_->setObjectName(QStringLiteral("像片图片框3"));
    photo_->setFrameShape(QFrame::StyledPanel);
    photo_->setGeometry(9, 22, 122, 139);
    photoButton_ = new QPushButton(QStringLiteral("增加像片"), photoGroup);
    photoButton_->setObjectName(QStringLiteral("像片按钮"));
    photoButton_->setGeometry(9, 164, 122, 24);
    photoButton_->hide();  // the side menu offers the photo choice
    connect(photoButton_, &QPushButton::clicked, this, &AddPage::choosePhoto);

    addButton_ = new QPushButton(QStringLiteral("确   定"), this);
    addButton_->setObjectName(QStringLiteral("加入"));
    addButton_->setGeometry(236, 378, 100, 28);
    connect(addButton_, &QPushButton::clicked, this, &AddPage::add);
}

// Places a caption and its edit on the same row; the edit starts 64 pixels to the right of the
// caption and is 22 high.
QLineEdit *AddPage::addLineEdit(QWidget *column, const char *objectName, const QString &caption, int maxLength,
                                const QPoint &at, int width)
{
    addCaption(column, caption, at);
    auto *edit = new QLineEdit(column);
    edit->setObjectName(QString::fromUtf8(objectName));
    edit->setMaxLength(maxLength);
    edit->setGeometry(at.x() + 64, at.y(), width, 22);
    return edit;
}

void AddPage::bindMenuCommands(MenuDispatch &commands)
{
    // Side-menu command 1, 0 opens the photo choice in place of the hidden photo button.
    commands.bind(1, 0, [this] { choosePhoto(); });
}

Contact AddPage::formContact() const
{
    Contact contact;
    contact.name = name_->text();
    contact.netName = netName_->text();
    contact.male = sex_->currentIndex() == 0;
    contact.postcode = textToNumber(postcode_->text());
    contact.phone = phone_->text();
    contact.employer = employer_->text();
    contact.qq = textToNumber(qq_->text());
    contact.born = born_->text();
    contact.email = email_->text();
    contact.homepage = homepage_->text();
    contact.notes = notes_->toPlainText();
    contact.photo = photo_->pictureBytes();
    contact.homeAddress = homeAddress_->text();
    // currentText also returns a typed category that is not in the list, since NoInsert keeps such
    // text out of the items.
    contact.category = category_->currentText();
    return contact;
}

void AddPage::add()
{
    // When addContact fails, the entries stay so the user can correct them.
    if (addContact(context_, frame_, formContact()))
        clearForm();
}

void AddPage::choosePhoto()
{
    // An empty result leaves the current photo as it is.
    if (const std::optional<QByteArray> bytes = choosePhotoFile(context_, frame_.frameWindow()))
        photo_->setPictureBytes(*bytes);
}

void AddPage::clearForm()
{
    for (QLineEdit *edit :
         {name_, netName_, born_, phone_, postcode_, qq_, employer_, homeAddress_, email_, homepage_})
        edit->clear();
    notes_->clear();
    // Both the selection and the typed text are cleared, since an editable box can hold text with
    // no item chosen.
    category_->setCurrentIndex(-1);
    category_->setEditText(QString());
    sex_->setCurrentIndex(0);
    photo_->clearPicture();
    name_->setFocus();
}

}  // namespace qm
