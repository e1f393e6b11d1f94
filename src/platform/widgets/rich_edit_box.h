#pragma once

#include "platform/widgets/font_setting.h"

#include <QTextEdit>

namespace qm {

class FileDialogService;

// A rich edit box with a default character format: the format of its text
// unless formatted otherwise.
class RichEditBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEditBox(QWidget *parent = nullptr);

    // The default format; a fresh box reports its own font and size, no
    // offset and black (0).
    FontSetting defaultFormat() const { return defaultFormat_; }
    // Makes format the default and applies it to the text in the box and to
    // what is typed afterwards. A size below 1 keeps the present size; an
    // empty name gives the box's standard font.
    void setDefaultFormat(const FontSetting &format);

    // The box's open-file command: asks for a text file through files, under
    // caption, and shows its text (UTF-8 or GBK). False when cancelled or
    // unreadable; the box is then unchanged.
    bool openTextFile(FileDialogService &files, const QString &caption);

    // The Qt colour of a 0x00BBGGRR value; invalid for the box's own colour.
    static QColor colorOf(quint32 value);

private:
    FontSetting defaultFormat_;
};

}  // namespace qm
