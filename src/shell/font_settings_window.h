#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qm {

struct AppContext;
class RichEditBox;

// The window "字体设置" over a rich edit box: "默认字体" shows the box's
// default format (into the shown-format record, then the four edit boxes),
// "置字体" takes name, size, offset and colour from the edit boxes into the
// applied-format record and makes it the box's default format. Numbers are
// read as the user's entries are (10.8 gives 10, a non-number 0) and passed
// on unchecked. Destroys itself when closed.
class FontSettingsWindow : public QDialog {
    Q_OBJECT
public:
    FontSettingsWindow(AppContext &context, RichEditBox &box, QWidget *parent = nullptr);

private:
    void showDefaultFormat();
    void applyFormat();

    AppContext &context_;
    RichEditBox &box_;
    QLineEdit *nameEdit_;
    QLineEdit *sizeEdit_;
    QLineEdit *offsetEdit_;
    QLineEdit *colorEdit_;
    QPushButton *showButton_;
    QPushButton *applyButton_;
};

}  // namespace qm
