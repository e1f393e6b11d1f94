#pragma once

#include "shell/tab_page.h"

class QComboBox;

namespace qm {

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

    QComboBox *categoryBox() const { return categoryBox_; }
    PictureBox *photo() const { return photo_; }
    ReportList *searchResults() const { return searchResults_; }
    Grid *cardGrid() const { return cardGrid_; }
    GridDataSource *cardSource() const { return cardSource_; }

private:
    QComboBox *categoryBox_;
    GraphicButton *exitButton_;
    PictureBox *photo_;
    ReportList *searchResults_;
    GridDataSource *cardSource_;
    Grid *cardGrid_;
};

}  // namespace qm
