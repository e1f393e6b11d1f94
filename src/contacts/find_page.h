#pragma once

#include "shell/tab_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

struct Contact;
class GraphicButton;
class Grid;
class GridDataSource;
class PictureBox;
class ReportList;

// The "查找好友" tab: one contact at a time, the category filter and the
// search results; a hidden grid holds the contact card for printing.
class FindPage : public TabPage {
    Q_OBJECT
public:
    FindPage(AppContext &context, ShellFrame &frame, QWidget *parent = nullptr);

    void bindMenuCommands(MenuDispatch &commands) override;

    // Fills the value labels and the photo from a contact.
    void showContact(const Contact &contact);
    // Empties the value labels and the photo (no current record).
    void showNoContact();

    QComboBox *categoryBox() const { return categoryBox_; }
    QLineEdit *searchNameBox() const { return searchNameBox_; }
    QPushButton *nameSearchButton() const { return nameSearchButton_; }
    QPushButton *listSearchButton() const { return listSearchButton_; }
    QPushButton *printButton() const { return printButton_; }
    QPushButton *sendMailButton() const { return sendMailButton_; }
    PictureBox *photo() const { return photo_; }
    ReportList *searchResults() const { return searchResults_; }
    Grid *cardGrid() const { return cardGrid_; }
    GridDataSource *cardSource() const { return cardSource_; }

private:
    void deleteShown();
    void modify();
    void buildSearchRow();
    void buildButtonRow();
    void buildDisplayArea();
    QPushButton *addButton(const char *objectName, const QString &caption, const QRect &geometry);

    QComboBox *categoryBox_;
    QLineEdit *searchNameBox_;
    QPushButton *nameSearchButton_ = nullptr;
    GraphicButton *exitButton_;
    QPushButton *notesButton_ = nullptr;
    QPushButton *previousButton_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QPushButton *printButton_ = nullptr;
    QPushButton *sendMailButton_ = nullptr;
    QPushButton *listSearchButton_ = nullptr;
    QPushButton *modifyButton_ = nullptr;
    QPushButton *deleteButton_ = nullptr;
    QLabel *nameLabel_ = nullptr;
    QLabel *sexLabel_ = nullptr;
    QLabel *bornLabel_ = nullptr;
    QLabel *phoneLabel_ = nullptr;
    QLabel *employerLabel_ = nullptr;
    QLabel *homeAddressLabel_ = nullptr;
    QLabel *postcodeLabel_ = nullptr;
    QLabel *netNameLabel_ = nullptr;
    QLabel *qqLabel_ = nullptr;
    QLabel *emailLabel_ = nullptr;
    QLabel *homepageLabel_ = nullptr;
    QString shownNotes_;  // 备注 of the contact shown, for the note viewer
    PictureBox *photo_;
    ReportList *searchResults_;
    GridDataSource *cardSource_;
    Grid *cardGrid_;
};

}  // namespace qm
