#pragma once

#include <QLabel>

namespace qm {

// A label that acts as a button: it reports the release of the left mouse
// button over it, and Space or Enter while Tab has brought the focus to it.
// Screen readers see a button named by its caption.
class LabelButton : public QLabel {
    Q_OBJECT
public:
    explicit LabelButton(const QString &caption, QWidget *parent = nullptr);

Q_SIGNALS:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace qm
