/*
 * A rich text box that keeps a default character format, converts 0x00BBGGRR colour values to Qt
 * colours, and loads a text file chosen through a file dialog service. setDefaultFormat stores the
 * format, sets the document's default font, and merges a matching character format into all
 * existing text and into the typing format.
 */
#include "platform/widgets/rich_edit_box.h"

#include "platform/services.h"
#include "platform/text/gbk.h"

#include <QFile>
#include <QTextCursor>

namespace qm {

RichEditBox::RichEditBox(QWidget *parent) : QTextEdit(parent)
{
    const QFont font = document()->defaultFont();
    // A fresh box reports the document font's family and point size; the remaining three fields
    // are zero.
    defaultFormat_ = {font.family(), font.pointSize(), 0, 0, 0};
}

QColor RichEditBox::colorOf(quint32 value)
{
    // Any bit in the top byte means "the box's own colour" and gives an invalid QColor, which
    // setDefaultFormat replaces with the palette's text brush. For example, 0x000000FF gives red
    // 255, green 0, blue 0.
    if (value & 0xFF000000u)
        return {};
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void RichEditBox::setDefaultFormat(const FontSetting &format)
{
    defaultFormat_ = format;
    QFont font = document()->defaultFont();
    font.setFamily(format.name.isEmpty() ? QFont().family() : format.name);
    if (format.size >= 1)
        font.setPointSize(format.size);
    document()->setDefaultFont(font);

    QTextCharFormat character;
    // Only the font properties actually set are written into the character format, so the merge
    // below keeps other properties of the text.
    character.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    // Qt takes the baseline offset as a percentage of the font size, so an offset of 3 at 12
    // points gives 25. The guard avoids dividing by a point size that is not positive.
    character.setBaselineOffset(font.pointSizeF() > 0 ? 100.0 * format.offset / font.pointSizeF() : 0.0);
    const QColor color = colorOf(format.color);
    character.setForeground(color.isValid() ? QBrush(color) : palette().text());

    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // Merging over the whole document restyles text that is already present.
    // mergeCurrentCharFormat then covers what is typed next, including typing into an empty box.
    all.mergeCharFormat(character);
    mergeCurrentCharFormat(character);
}

bool RichEditBox::openTextFile(FileDialogService &files, const QString &caption)
{
    const QString name = files.openFile(this, caption, QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The decoded bytes replace the whole content, but only after the file has been read. Each
    // earlier return leaves the box as it was.
    setPlainText(decodeUserText(file.readAll()));
    return true;
}

}  // namespace qm
