#pragma once

#include <QDialog>

class QPushButton;

namespace qm {

struct AppContext;
class PictureBox;
class ShellFrame;

// The photo viewer "图片放大": a resizable window showing the photo of the
// current record of the current record file, stepping through the records
// with "上一幅" and "下一幅". Its caption reads "像片浏览__4 / 12" (current
// record number / contact count). It moves the cursor of the current file.
class PhotoViewer : public QDialog {
    Q_OBJECT
public:
    // Shows the current record's photo and takes the contact count from the
    // current file.
    PhotoViewer(AppContext &context, QWidget *parent = nullptr);

    // One record forward (below the contact count) or back (above the
    // first) and its photo; at either end nothing happens.
    void showNextPhoto();
    void showPreviousPhoto();

    // Places the picture and the buttons for an outer window size.
    void layOut(QSize outerSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrentPhoto();

    AppContext &context_;
    PictureBox *picture_;
    QPushButton *previousButton_;
    QPushButton *nextButton_;
};

// Opens the viewer modally over the current record; once it is closed, goes
// to the first record of the current file and runs the contact display.
void openPhotoViewer(AppContext &context, ShellFrame &frame);

}  // namespace qm
