/*
 * Builds and runs the name analysis dialog: mode buttons, name inputs, a five-grid display, a
 * report box and a toolbar in fixed positions, with the birth-time panel laid over the top row.
 * The start button acts on the checked mode. Company mode writes a company report; both personal
 * modes first compute and show the five grids from the stroke file, and analysis mode then writes
 * the personal report from the grids just computed. All file access goes through the shared
 * database in the application context, which start and the destructor close completely. The report
 * box holds LF text, while report builders, saving and printing use CR LF.
 */
#include "names/name_window.h"

#include "names/birth_time_panel.h"
#include "names/content_files.h"
#include "names/name_report.h"
#include "platform/record_editor.h"
#include "platform/text/gbk.h"
#include "platform/text/traditional_form.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/picture_box.h"
#include "platform/widgets/rich_edit_box.h"
#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "shell/app_context.h"
#include "texttools/print_text.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>

namespace qm {

namespace {

// The default pixel size of the grid labels and the largest size that showDownward tries.
constexpr int gridLabelPixels = 11;

TransparentLabel *gridLabel(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *label = new TransparentLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPixelSize(gridLabelPixels);
    label->setFont(font);
    return label;
}

QLineEdit *lineEdit(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(geometry);
    return edit;
}

QRadioButton *modeRadio(const char *name, const QString &caption, const QPoint &place, QWidget *parent)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(QString::fromUtf8(name));
    radio->move(place);
    radio->resize(118, 20);
    return radio;
}

// A name down a narrow label, one character a line, in a font small enough
// for every line to fit the label's height.
void showDownward(TransparentLabel *label, const QString &name)
{
    label->setText(name);
    QFont font = label->font();
    // If a three-character name wraps taller than the label's 39 pixels at 11 pixels, the size
    // drops one pixel at a time until it fits, stopping at 7 even if it still does not fit.
    for (int pixels = gridLabelPixels; pixels >= 7; --pixels) {
        font.setPixelSize(pixels);
        label->setFont(font);
        // heightForWidth gives the wrapped text's height at the label's width; buildControls turns
        // on word wrap for the name labels.
        if (label->heightForWidth(label->width()) <= label->height())
            break;
    }
}

void showStrokesIn(TransparentLabel *label, const QString &grid, int value)
{
    label->setText(grid + QLatin1Char(' ') + QString::number(value));
}

QString strokeFilePath(const AppContext &context)
{
    return context.contentPath(QStringLiteral("xsi"));
}

}  // namespace

QString NameWindow::openingNotice()
{
    return QStringLiteral(
        "注意！如果你发现姓名笔划数不对，这是字库中没有你要的字。请先点击一个单选项目后再点击八卦图标进行增加你要的字\r\n"
        "方法是：\r\n"
        "1.进入编辑窗口后在菜单上点到尾记录。\r\n"
        "2.再在菜单上点增加空记录\r\n"
        "3.按要求填入字和笔画数\r\n"
        "你也可以把每一个字输入到\u3000姓的输入框中点选姓名分析单选项后按确定，如果天格不显示也表明字库中没有此字，"
        "你只好自己加入了，但笔画一定要正确\r\n"
        "4.只作娱乐之用，切勿当真。");
}

NameWindow::NameWindow(AppContext &context, QWidget *parent)
    : QDialog(parent),
      context_(context),
      toolbar_(new QToolBar(this)),
      gridBox_(new QGroupBox(QStringLiteral("姓名五格"), this)),
      modeBox_(new QGroupBox(this)),
      pictureBox_(new QGroupBox(this)),
      namingMode_(modeRadio("单选框2", QStringLiteral("个人起名"), {14, 16}, modeBox_)),
      analysisMode_(modeRadio("单选框3", QStringLiteral("姓名分析"), {14, 37}, modeBox_)),
      companyMode_(modeRadio("单选框1", QStringLiteral("公司起名和分析"), {13, 62}, modeBox_)),
      companyEdit_(lineEdit("编辑框1", {4, 102, 124, 21}, modeBox_)),
      surnameEdit_(lineEdit("编辑框3", {29, 122, 99, 20}, modeBox_)),
      givenNameEdit_(lineEdit("编辑框4", {29, 141, 99, 20}, modeBox_)),
      trigrams_(new PictureBox(pictureBox_)),
      startButton_(new QPushButton(QStringLiteral("开\u3000\u3000始"), this)),
      report_(new RichEditBox(this)),
      threeTalentEdit_(lineEdit("三才编辑框", {512, 64, 48, 22}, this)),
      // Below the box's title and inside its frame: two names of three
      // characters down the left, five grids of two-digit counts on the right.
      surnameLabel_(gridLabel("透明标签1", {24, 20, 16, 39}, gridBox_)),
      givenNameLabel_(gridLabel("透明标签2", {24, 60, 16, 39}, gridBox_)),
      heavenLabel_(gridLabel("透明标签4", {66, 20, 60, 16}, gridBox_)),
      personLabel_(gridLabel("透明标签5", {66, 36, 60, 16}, gridBox_)),
      earthLabel_(gridLabel("透明标签6", {66, 52, 60, 16}, gridBox_)),
      outerLabel_(gridLabel("透明标签7", {66, 68, 60, 16}, gridBox_)),
      totalLabel_(gridLabel("透明标签8", {66, 84, 60, 16}, gridBox_))
{
    setObjectName(QStringLiteral("姓名与人生"));
    setWindowTitle(QStringLiteral("姓名与人生"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(664, 460);
    move(50, 50);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::paper());
    colours.setColor(QPalette::WindowText, theme::ink());
    setPalette(colours);
    buildToolbar();
    buildControls();
    // This notice stays in place until a mode is chosen, which clears the report.
    setReportText(openingNotice());
    (new BirthTimePanel(context_, this))->raise();
    report_->setAccessibleName(QStringLiteral("分析报告"));
    makeKeyboardAccessible(this);
}

NameWindow::~NameWindow()
{
    // Closes every file the dialog's actions left open in the shared database.
    context_.database.closeAll();
}

void NameWindow::buildToolbar()
{
    toolbar_->setObjectName(QStringLiteral("工具条1"));
    toolbar_->setGeometry(0, 0, 561, 30);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar_->setIconSize({16, 16});
    toolbar_->setMovable(false);
    const QList<QPair<QStyle::StandardPixmap, QString>> buttons = {
        {QStyle::SP_DialogOpenButton, QStringLiteral("打开档案")},
        {QStyle::SP_DialogSaveButton, QStringLiteral("保存")},
        {QStyle::SP_FileDialogDetailedView, QStringLiteral("打印")},
        {QStyle::SP_DialogCloseButton, QStringLiteral("退出")},
    };
    for (const auto &[icon, caption] : buttons) {
        // widgetForAction returns the tool button created for the new action, so its width can be
        // fixed.
        QWidget *button = toolbar_->widgetForAction(toolbar_->addAction(style()->standardIcon(icon), caption));
        // Snug around icon and caption: the birth-time panel begins at x = 230 in the same row.
        button->setFixedWidth(toolbar_->iconSize().width() + button->fontMetrics().horizontalAdvance(caption) + 8);
        // Tab focus only, so clicking a toolbar button does not take the focus away from the name
        // inputs.
        button->setFocusPolicy(Qt::TabFocus);
    }
    // A command is chosen by its action's position in the toolbar, so the button order above must
    // match the cases 0 to 3 in runToolbarCommand.
    connect(toolbar_, &QToolBar::actionTriggered, this,
            [this](QAction *action) { runToolbarCommand(toolbar_->actions().indexOf(action)); });
}

void NameWindow::buildControls()
{
    gridBox_->setObjectName(QStringLiteral("分组框1"));
    gridBox_->setGeometry(3, 40, 136, 104);
    // Wrapping lets the narrow name labels show one character per line.
    surnameLabel_->setWordWrap(true);
    givenNameLabel_->setWordWrap(true);

    modeBox_->setObjectName(QStringLiteral("分组框2"));
    modeBox_->setGeometry(3, 154, 136, 170);
    placeCaption(QStringLiteral("公司："), {4, 87, 124, 14}, modeBox_)->setObjectName(QStringLiteral("标签1"));
    placeCaption(QStringLiteral("姓："), {5, 122, 24, 20}, modeBox_)->setObjectName(QStringLiteral("标签2"));
    placeCaption(QStringLiteral("名："), {5, 141, 24, 20}, modeBox_)->setObjectName(QStringLiteral("标签3"));
    // Each radio button passes itself, so chooseMode can tell company mode apart from the others.
    for (QRadioButton *mode : {namingMode_, analysisMode_, companyMode_})
        connect(mode, &QRadioButton::clicked, this, [this, mode] { chooseMode(mode); });

    pictureBox_->setObjectName(QStringLiteral("分组框3"));
    pictureBox_->setGeometry(2, 327, 136, 98);
    // Disabling the box also disables the trigram picture inside it, so the stroke editor cannot
    // be opened until a mode is chosen.
    pictureBox_->setEnabled(false);
    trigrams_->setObjectName(QStringLiteral("图片框1"));
    trigrams_->setGeometry(41, 15, 45, 38);
    QFile picture(theme::picturesFolder(context_.folders.shipped) + QStringLiteral("/trigrams.png"));
    // If the picture cannot be read, the picture box gets no image.
    if (picture.open(QIODevice::ReadOnly))
        trigrams_->setPictureBytes(picture.readAll());
    trigrams_->setCursor(Qt::PointingHandCursor);
    trigrams_->setToolTip(QStringLiteral("编辑笔画字库"));
    trigrams_->setAction(PictureBox::Gesture::Press, QStringLiteral("编辑笔画字库"));
    connect(trigrams_, &PictureBox::activated, this, &NameWindow::editStrokeFile);

    // The start button sits over the picture's group box but stays usable
    // while the box is disabled.
    startButton_->setObjectName(QStringLiteral("按钮1"));
    startButton_->setGeometry(25, 392, 85, 26);
    startButton_->raise();
    startButton_->setDefault(true);  // Enter after the name starts the analysis
    connect(startButton_, &QPushButton::clicked, this, &NameWindow::start);

    report_->setObjectName(QStringLiteral("超级编辑框1"));
    report_->setGeometry(144, 43, 512, 382);
    report_->setAcceptRichText(false);
    // Holds the three-talent key of the last personal report and is kept hidden.
    threeTalentEdit_->hide();
}

void NameWindow::chooseMode(QRadioButton *mode)
{
    // Choosing any mode enables the trigram box and clears the grids and the report of the
    // previous run.
    pictureBox_->setEnabled(true);
    clearGridLabels();
    if (mode == companyMode_)
        context_.services.messages->show(this, MessageRequest::notice(QStringLiteral("请输入你想好的公司名称，10字之内")));
    report_->clear();
}

void NameWindow::clearGridLabels()
{
    for (TransparentLabel *label :
         {surnameLabel_, givenNameLabel_, heavenLabel_, personLabel_, earthLabel_, outerLabel_, totalLabel_})
        label->clear();
}

void NameWindow::start()
{
    // Closes whatever earlier runs or the editor left open and drops the previous grids before
    // anything new is computed.
    context_.database.closeAll();
    grids_ = FiveGrids();
    if (companyMode_->isChecked()) {
        showCompanyReport();
    } else if (namingMode_->isChecked()) {
        // The personal naming mode only shows the grids and then says that its further function is
        // absent.
        if (showFiveGrids())
            context_.services.messages->show(this, MessageRequest::notice(QStringLiteral("功能未加入")));
    } else if (analysisMode_->isChecked()) {
        if (showFiveGrids())
            showPersonalReport();
    }
}

bool NameWindow::showFiveGrids()
{
    // The stroke file is left open and current; the next start closes it.
    const QString strokes = strokeFilePath(context_);
    context_.database.open(strokes, AppContext::contentPassword());
    context_.database.makeCurrent(strokes);
    clearGridLabels();
    const QString surname = surnameEdit_->text();
    const QString givenName = givenNameEdit_->text();
    grids_ = computeFiveGrids(context_.database, surname, givenName);
    // On a miss the names are still shown in traditional form and the report is cleared; returning
    // false stops analysis mode from writing a report.
    if (!grids_.missing.isEmpty()) {
        // No grid with a missing character counted as 0: name it instead.
        showDownward(surnameLabel_, traditionalSurnameForm(surname));
        showDownward(givenNameLabel_, traditionalNameForm(givenName));
        report_->clear();
        showMissingCharacter(grids_.missing);
        return false;
    }
    // Grids that were not formed keep their labels empty after the clearing above; total and outer
    // are always shown, and are 0 when nothing formed.
    if (grids_.heavenShown)
        showStrokesIn(heavenLabel_, QStringLiteral("天格"), grids_.heaven);
    showDownward(surnameLabel_, traditionalSurnameForm(surname));
    if (grids_.personShown) {
        showStrokesIn(personLabel_, QStringLiteral("人格"), grids_.person);
        showStrokesIn(earthLabel_, QStringLiteral("地格"), grids_.earth);
    }
    showDownward(givenNameLabel_, traditionalNameForm(givenName));
    showStrokesIn(totalLabel_, QStringLiteral("总格"), grids_.total);
    showStrokesIn(outerLabel_, QStringLiteral("外格"), grids_.outer);
    return true;
}

void NameWindow::showPersonalReport()
{
    // personalReport reduces grids_.total in place, while the total label keeps the unreduced
    // value shown earlier.
    const PersonalReport report = personalReport(context_, surnameEdit_->text(), givenNameEdit_->text(), grids_);
    threeTalentEdit_->setText(report.threeTalentKey);
    setReportText(report.text);
}

void NameWindow::showCompanyReport()
{
    const CompanyReport report = companyReport(context_, companyEdit_->text());
    switch (report.outcome) {
    case CompanyReport::Outcome::TooLong:
        // Nothing else changes, so the previous report stays in the box.
        context_.services.messages->show(this, MessageRequest::notice(QStringLiteral("不能分析大于10汉字")));
        break;
    case CompanyReport::Outcome::CharacterMissing:
        // The old report is cleared before the missing character is named.
        report_->clear();
        showMissingCharacter(report.missing);
        break;
    case CompanyReport::Outcome::Written:
        setReportText(report.text);
        break;
    }
}

void NameWindow::showMissingCharacter(const QString &character)
{
    context_.services.messages->show(
        this, MessageRequest::notice(QStringLiteral("字库中没有'%1'的笔画，请在笔画库中加入").arg(character)));
}

void NameWindow::editStrokeFile()
{
    // The user edits their own copy; the shipped file stays as shipped.
    const QString strokes = userCopyOfContentFile(context_.folders, QStringLiteral("xsi"));
    // An empty path means no user copy could be made, and then nothing is opened.
    if (strokes.isEmpty()) {
        context_.services.messages->show(
            this, MessageRequest::error(QStringLiteral("无法在%1中建立笔画库的副本，笔画库不能修改。")
                                            .arg(QDir::toNativeSeparators(context_.folders.user))));
        return;
    }
    context_.database.open(strokes, AppContext::contentPassword());
    context_.database.makeCurrent(strokes);
    // Runs the record editor on the copy while it is current, then closes the copy again.
    runRecordEditor(context_.database, QString(), this, context_.services);
    context_.database.closeCurrent();
}

void NameWindow::runToolbarCommand(int index)
{
    switch (index) {
    // Opens a text file into the report box through the file service.
    case 0: report_->openTextFile(*context_.services.files, QStringLiteral("打开档案")); break;
    case 1: saveReport(); break;
    case 2: printReport(); break;
    case 3: close(); break;
    default: break;
    }
}

void NameWindow::saveReport()
{
    const QString text = reportText();
    // Refused before anything is asked or written: GBK has no byte for it.
    const QString lacking = firstCharacterGbkLacks(text);
    if (!lacking.isEmpty()) {
        context_.services.messages->show(
            this, MessageRequest::error(
                      QStringLiteral("无法保存：报告中的“%1”不在 GBK 字符集中，请删去或改写此字后再保存。").arg(lacking)));
        return;
    }
    const QString name = context_.services.files->saveFile(this, QStringLiteral("请输入欲保存的文本文件名："), QString(),
                                                           QStringLiteral("文本文件 (*.txt)"));
    // An empty name means the save dialog was cancelled.
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves any
    // existing file as it was; the bytes written are checked against the GBK length of the text.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(gbkBytes(text)) == gbkLength(text) && file.commit();
    if (!saved)
        context_.services.messages->show(this, MessageRequest::error(QStringLiteral("保存文件失败！")));
}

void NameWindow::printReport()
{
    printFormattedText(*context_.services.printer, this, reportText());
}

QString NameWindow::reportText() const
{
    QString text = report_->toPlainText();
    // The box's plain text uses LF; saving and printing get CR LF.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void NameWindow::setReportText(const QString &text)
{
    QString lines = text;
    // Report builders write CR LF, so the box is given LF to keep stray CR characters out of it.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    report_->setPlainText(lines);
}

}  // namespace qm
