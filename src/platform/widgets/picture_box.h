#pragma once

#include <QByteArray>
#include <QLabel>

class QMovie;
class QBuffer;

namespace qm {

// Shows a picture given as the bytes of an image file (any format Qt reads;
// GIF animates). Bytes that are no picture show an empty box.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    void setPictureBytes(const QByteArray &bytes);
    QByteArray pictureBytes() const;
    void clearPicture();
    // True when the bytes decoded to a picture.
    bool hasPicture() const;
    // Scale the picture to the box (keeping its proportions) or show it as is.
    void setScaled(bool scaled);
    void stopAnimation();
    bool isAnimating() const;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool startMovie();
    void dropMovie();
    void showFrame();
    QByteArray bytes_;
    QPixmap still_;
    QMovie *movie_ = nullptr;
    QBuffer *movieBuffer_ = nullptr;
    bool scaled_ = true;
};

}  // namespace qm
