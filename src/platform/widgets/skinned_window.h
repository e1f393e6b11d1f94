#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

namespace qm {

// A borderless top-level window drawn over a background picture. Its outline
// can be cut from a mask picture (opaque pixels are inside). The window can
// be dragged by any part that is not a control taking the mouse.
class SkinnedWindow : public QWidget {
    Q_OBJECT
public:
    explicit SkinnedWindow(QWidget *parent = nullptr);

    // Loads the background picture; false when it cannot be read (the window
    // then shows the plain paper colour).
    bool setBackgroundPicture(const QString &path);
    // Shapes the window from the alpha of the mask picture. Call before the
    // window is first shown: some window systems ignore a later shape.
    // False when the picture cannot be read (the window stays rectangular).
    bool cutOutline(const QString &maskPath);
    // Loads "<programDir>/pictures/<name>.jpg" as background and, when asked,
    // cuts the outline from "<name>_outline.png".
    void applySkin(const QString &programDir, const QString &name, bool withOutline);
    const QPixmap &backgroundPicture() const { return background_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap background_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

}  // namespace qm
