#pragma once

#include "names/five_grids.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace qm {

struct AppContext;
class PictureBox;
class RichEditBox;
class TransparentLabel;

// The name window "姓名与人生". A mode radio (个人起名, 姓名分析,
// 公司起名和分析) and the start button run the analyses into the five-grid
// labels and the report area; the toolbar opens a text file into the report
// area, saves the report (GBK), prints it or closes the window; a press on the
// eight-trigram picture opens the record editor on the stroke file. The top
// row right of the toolbar holds the birth-time panel. Modal; destroys
// itself when closed, closing every record file.
class NameWindow : public QDialog {
    Q_OBJECT
public:
    explicit NameWindow(AppContext &context, QWidget *parent = nullptr);
    ~NameWindow() override;

    // The notice the report area opens with.
    static QString openingNotice();

private:
    void buildControls();
    void buildToolbar();
    void chooseMode(QRadioButton *mode);
    void clearGridLabels();
    void start();
    // Fills the grid labels; false, with the first character the stroke file
    // lacks named to the user and no grid shown, when a name has one.
    bool showFiveGrids();
    void showPersonalReport();
    // The company report; a character the stroke file lacks is named and
    // the report area emptied instead.
    void showCompanyReport();
    void showMissingCharacter(const QString &character);
    void editStrokeFile();
    void runToolbarCommand(int index);
    void saveReport();
    void printReport();
    QString reportText() const;
    void setReportText(const QString &text);

    AppContext &context_;
    FiveGrids grids_;
    QToolBar *toolbar_;
    QGroupBox *gridBox_;
    QGroupBox *modeBox_;
    QGroupBox *pictureBox_;
    QRadioButton *namingMode_;
    QRadioButton *analysisMode_;
    QRadioButton *companyMode_;
    QLineEdit *companyEdit_;
    QLineEdit *surnameEdit_;
    QLineEdit *givenNameEdit_;
    PictureBox *trigrams_;
    QPushButton *startButton_;
    RichEditBox *report_;
    QLineEdit *threeTalentEdit_;
    TransparentLabel *surnameLabel_;
    TransparentLabel *givenNameLabel_;
    TransparentLabel *heavenLabel_;
    TransparentLabel *personLabel_;
    TransparentLabel *earthLabel_;
    TransparentLabel *outerLabel_;
    TransparentLabel *totalLabel_;
};

}  // namespace qm
