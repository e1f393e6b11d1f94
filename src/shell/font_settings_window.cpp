/*
 * Builds the font-settings window, whose two buttons move a format between the rich edit box and
 * two FontSetting records kept in the application context. Showing copies the box's default format
 * into the shown record and writes its fields into the four edits. Applying reads the edits into
 * the applied record and gives that record to the box as its default format.
 */
#include "shell/font_settings_window.h"

#include "platform/text/text_to_number.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/rich_edit_box.h"
#include "shell/app_context.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

namespace {

// Indexes into context_.fontSettings, shown record 0 and applied record 1; because the two are
// kept apart, showing never changes what was applied.
enum Record { ShownFormat, AppliedFormat };

// Places a 60-pixel caption to the left of an 84-pixel edit on the row at top; the caption is
// owned by parent and not kept.
QLineEdit *captionedEdit(const QString &caption, const char *name, int top, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(8, top, 60, 20);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->setGeometry(68, top, 84, 20);
    return edit;
}

}  // namespace

FontSettingsWindow::FontSettingsWindow(AppContext &context, RichEditBox &box, QWidget *parent)
    : QDialog(parent),
      context_(context),
      box_(box),
      nameEdit_(captionedEdit(QStringLiteral("字体名称:"), "字体名称编辑框", 8, this)),
      sizeEdit_(captionedEdit(QStringLiteral("字体大小:"), "字体大小编辑框", 38, this)),
      offsetEdit_(captionedEdit(QStringLiteral("纵向偏移:"), "纵向偏移值编辑框", 68, this)),
      colorEdit_(captionedEdit(QStringLiteral("文本颜色:"), "文本颜色编辑框", 98, this)),
      showButton_(new QPushButton(QStringLiteral("默认字体"), this)),
      applyButton_(new QPushButton(QStringLiteral("置字体"), this))
{
    setObjectName(QStringLiteral("字体设置"));
    setWindowTitle(QStringLiteral("字体设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(235, 136);
    showButton_->setObjectName(QStringLiteral("默认字体超级按钮"));
    showButton_->setGeometry(160, 20, 68, 26);
    showButton_->setAutoDefault(false);
    connect(showButton_, &QPushButton::clicked, this, &FontSettingsWindow::showDefaultFormat);
    applyButton_->setObjectName(QStringLiteral("置默认字体超级按钮"));
    applyButton_->setGeometry(160, 80, 68, 26);
    applyButton_->setAutoDefault(false);
    connect(applyButton_, &QPushButton::clicked, this, &FontSettingsWindow::applyFormat);
    makeKeyboardAccessible(this);
}

void FontSettingsWindow::showDefaultFormat()
{
    FontSetting &shown = context_.fontSettings[ShownFormat];
    shown = box_.defaultFormat();
    nameEdit_->setText(shown.name);
    sizeEdit_->setText(QString::number(shown.size));
    offsetEdit_->setText(QString::number(shown.offset));
    // A colour is a 32-bit integer of the toolkit, shown signed.
    colorEdit_->setText(QString::number(static_cast<qint32>(shown.color)));
}

void FontSettingsWindow::applyFormat()
{
    FontSetting &applied = context_.fontSettings[AppliedFormat];
    applied.name = nameEdit_->text();
    applied.size = textToInteger(sizeEdit_->text());
    applied.offset = textToInteger(offsetEdit_->text());
    // Casting back to unsigned restores the bit pattern that was shown: -16777216 becomes
    // 0xFF000000.
    applied.color = static_cast<quint32>(textToInteger(colorEdit_->text()));
    box_.setDefaultFormat(applied);
}

}  // namespace qm
