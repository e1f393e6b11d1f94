#pragma once

#include <QByteArray>
#include <QLabel>
#include <optional>

class QMovie;
class QBuffer;

namespace qm {

// Shows a picture given as the bytes of an image file (any format Qt reads;
// an animated GIF plays in a loop). Bytes that are no picture show an empty
// box; pictureBytes() still gives them back as they were set.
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
    // Scale the picture to the box, up or down, keeping its proportions
    // (the default), or show it at its own size.
    void setScaled(bool scaled);
    // Freezes an animation on the frame shown.
    void stopAnimation();
    bool isAnimating() const;

    // How the mouse asks for the box's action.
    enum class Gesture { Press, DoubleClick };
    // Gives the box an action, asked for by `gesture` or, when the box has
    // the keyboard focus, by Enter or Space; each emits activated(). The box
    // then takes the focus from Tab and a click, and `name` is its
    // accessible name. A box without an action reports nothing.
    void setAction(Gesture gesture, const QString &name);

Q_SIGNALS:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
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
    std::optional<Gesture> gesture_;
};

}  // namespace qm
