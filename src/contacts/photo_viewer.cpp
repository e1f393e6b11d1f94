/*
 * Shows one contact photo at a time from the current record file in a resizable dialog, with two
 * narrow side buttons that move the file's cursor. The constructor stores the record count in the
 * shared context and shows the record the cursor already points at. Each step checks that count,
 * moves the cursor by one and redraws the picture and the title. Resizing places the picture and
 * buttons again from the outer window size. The opener then resets the cursor to the first record
 * and refreshes the main display.
 */
#include "contacts/photo_viewer.h"

#include "contacts/contact_record.h"
#include "platform/widgets/keyboard_access.h"
#include "platform/widgets/picture_box.h"
#include "shell/app_context.h"
#include "shell/shell_frame.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace qm {

namespace {

constexpr QSize designSize(624, 470);
// 20 wide and 64 high, so the captions are drawn one character per line.
constexpr QSize buttonSize(20, 64);
// Distances of the layout from the window's right and bottom edges.
constexpr int rightMargin = 50;
constexpr int bottomMargin = 33;
// Offsets of each button's top from the outer bottom edge: an outer height of 500 puts 上一幅 at y
// 250 and 下一幅 at y 350.
constexpr int previousFromBottom = 250;
constexpr int nextFromBottom = 150;

// A button too narrow for its caption across: the characters stand one
// below the other.
class UprightCaptionButton : public QPushButton {
public:
    UprightCaptionButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

protected:
    // The style draws the button with its text cleared, so the caption is not drawn twice. The
    // caption is then painted centred, one character per line, so "上一幅" becomes three stacked
    // lines.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        QStringList characters;
        for (const QChar character : text())
            characters.append(character);
        painter.drawText(rect(), Qt::AlignCenter, characters.join(QLatin1Char('\n')));
    }
};

}  // namespace

PhotoViewer::PhotoViewer(AppContext &context, QWidget *parent)
    : QDialog(parent),
      context_(context),
      picture_(new PictureBox(this)),
      previousButton_(new UprightCaptionButton(QStringLiteral("上一幅"), this)),
      nextButton_(new UprightCaptionButton(QStringLiteral("下一幅"), this))
{
    setObjectName(QStringLiteral("图片放大"));
    setSizeGripEnabled(true);
    picture_->setObjectName(QStringLiteral("图片框1"));
    picture_->setGeometry(0, 0, 576, 433);
    picture_->setFrameShape(QFrame::StyledPanel);
    previousButton_->setObjectName(QStringLiteral("图片放大"));
    nextButton_->setObjectName(QStringLiteral("按钮1"));
    for (QPushButton *button : {previousButton_, nextButton_}) {
        button->resize(buttonSize);
        button->setAutoDefault(false);
    }
    connect(previousButton_, &QPushButton::clicked, this, &PhotoViewer::showPreviousPhoto);
    connect(nextButton_, &QPushButton::clicked, this, &PhotoViewer::showNextPhoto);
    resize(designSize);
    makeKeyboardAccessible(this);

    context_.contactCount = context_.database.recordCount();
    showCurrentPhoto();
}

void PhotoViewer::showNextPhoto()
{
    // Record numbers start at 1. With a count of 12, forward stops at 12 and back stops at 1.
    if (context_.database.recordNumber() >= context_.contactCount)
        return;
    context_.database.skip(1);
    showCurrentPhoto();
}

void PhotoViewer::showPreviousPhoto()
{
    if (context_.database.recordNumber() <= 1)
        return;
    context_.database.skip(-1);
    showCurrentPhoto();
}

void PhotoViewer::showCurrentPhoto()
{
    picture_->setPictureBytes(context_.database.field(contactField::photo()).toByteArray());
    setWindowTitle(QStringLiteral("像片浏览__%1 / %2").arg(context_.database.recordNumber()).arg(context_.contactCount));
}

void PhotoViewer::layOut(QSize outerSize)
{
    // The buttons sit in the right 50-pixel strip. An outer size of 640×500 gives a 590×467
    // picture, with both buttons at x 590.
    const int left = outerSize.width() - rightMargin;
    picture_->setGeometry(0, 0, left, outerSize.height() - bottomMargin);
    previousButton_->move(left, outerSize.height() - previousFromBottom);
    nextButton_->move(left, outerSize.height() - nextFromBottom);
}

void PhotoViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The layout counts in the outer size, frame and caption included.
    const QSize frame = frameGeometry().size() - geometry().size();
    layOut(event->size() + frame);
}

void openPhotoViewer(AppContext &context, ShellFrame &frame)
{
    {
        PhotoViewer viewer(context, frame.frameWindow());
        viewer.exec();
    }
    // The user may have stepped anywhere, so the cursor and the main display are brought back
    // together here.
    context.database.goFirst();
    frame.displayContact();
}

}  // namespace qm
