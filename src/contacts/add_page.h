#pragma once

#include "shell/tab_page.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

struct Contact;
class PictureBox;

// The "加入好友" tab: the form for a new contact. A successful add empties
// the form and puts the cursor into the name box.
class AddPage : public TabPage {
    Q_OBJECT
public:
    AddPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    void bindMenuCommands(MenuDispatch &commands) override;

private:
    void buildForm();
    QLineEdit *addLineEdit(QWidget *column, const char *objectName, const QString &caption, int maxLength,
                           const QPoint &at, int width);
    Contact formContact() const;
    void add();
    void choosePhoto();
    void clearForm();

    QLineEdit *name_ = nullptr;
    QLineEdit *netName_ = nullptr;
    QComboBox *sex_ = nullptr;
    QLineEdit *born_ = nullptr;
    QLineEdit *phone_ = nullptr;
    QLineEdit *postcode_ = nullptr;
    QLineEdit *qq_ = nullptr;
    QLineEdit *employer_ = nullptr;
    QLineEdit *homeAddress_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLineEdit *homepage_ = nullptr;
    QPlainTextEdit *notes_ = nullptr;
    PictureBox *photo_ = nullptr;
    QComboBox *category_ = nullptr;
    QPushButton *addButton_ = nullptr;
    QPushButton *photoButton_ = nullptr;
};

}  // namespace qm
