#include "platform/widgets/transparent_label.h"

namespace qm {

TransparentLabel::TransparentLabel(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace qm
