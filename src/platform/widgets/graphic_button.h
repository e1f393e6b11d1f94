#pragma once

#include <QAbstractButton>

namespace qm {

// A button drawn as a picture: a round glyph button (close, minimise) for
// window corners, or a rounded plate with a caption for large buttons.
class GraphicButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { None, Close, Minimise };

    explicit GraphicButton(Glyph glyph, QWidget *parent = nullptr);
    Glyph glyph() const { return glyph_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintGlyph(QPainter &painter, const QRectF &box) const;
    void paintPlate(QPainter &painter) const;
    Glyph glyph_;
    bool hovered_ = false;
};

}  // namespace qm
