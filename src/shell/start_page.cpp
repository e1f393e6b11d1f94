/*
 * Builds the start tab from widgets at fixed positions. A background picture comes from the
 * shipped folder's theme, and the program name and motto are drawn over it in enlarged fonts in
 * theme colours. A label names the user's data folder. Each widget is created in the constructor
 * with this page as parent, so Qt deletes them with the page, and none of them is updated
 * afterwards.
 */
#include "shell/start_page.h"

#include "platform/widgets/theme.h"
#include "platform/widgets/transparent_label.h"
#include "shell/app_context.h"

#include <QDir>
#include <QPixmap>

namespace qm {

StartPage::StartPage(AppContext &context, ShellFrame &frame, QWidget *parent) : TabPage(context, frame, parent)
{
    auto *picture = new QLabel(this);
    picture->setPixmap(QPixmap(theme::backgroundPath(context.folders.shipped, QStringLiteral("start"))));
    picture->setGeometry(0, 0, 580, 408);

    auto *name = new TransparentLabel(this);
    name->setText(QStringLiteral("Quillmere 2.0"));
    QFont nameFont = name->font();
    // The name is 2.4 times the inherited point size, so 9 pt becomes 21.6 pt, and it is bold.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.4);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(theme::ink().name()));
    name->setGeometry(36, 40, 360, 44);

    auto *motto = new TransparentLabel(this);
    motto->setText(QStringLiteral("朋友 · 书信 · 日记 · 收支"));
    QFont mottoFont = motto->font();
    mottoFont.setPointSizeF(mottoFont.pointSizeF() * 1.25);
    motto->setFont(mottoFont);
    motto->setStyleSheet(QStringLiteral("color: %1;").arg(theme::inkSoft().name()));
    motto->setGeometry(38, 86, 360, 26);

    // Where this user's files are, so that they can be found.
    auto *dataFolder = new QLabel(this);
    // Other code finds the label by this object name; the tests look it up to compare its tooltip
    // with the data folder.
    dataFolder->setObjectName(QStringLiteral("数据文件夹"));
    dataFolder->setGeometry(38, 118, 520, 20);
    dataFolder->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::inkSoft().name()));
    const QString folder = QDir::toNativeSeparators(context.dataFolder());
    dataFolder->setToolTip(folder);
    // The text is elided in the middle so the start and the end of a long path stay readable, and
    // the whole path stays in the tooltip. The width comes from the geometry set above, so
    // setGeometry must run before this line.
    dataFolder->setText(dataFolder->fontMetrics().elidedText(QStringLiteral("数据文件夹：") + folder, Qt::ElideMiddle,
                                                             dataFolder->width()));
}

}  // namespace qm
