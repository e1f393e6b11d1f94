/*
 * Keeps the raw bytes of an image file and shows them either as a QMovie, when the reader reports
 * an animation, or as one decoded still pixmap. setPictureBytes clears the old picture, stores the
 * bytes and tries the movie first. If the movie cannot produce a first frame, it falls back to the
 * still. showFrame is the single path to the screen: each movie frame, resize and scaling change
 * rescales the current frame from its full-size source.
 */
#include "platform/widgets/picture_box.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>

namespace qm {

namespace {

bool isAnimation(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A reader that supports animation and reports a count other than 1, including 0, counts as
    // animated.
    return reader.supportsAnimation() && reader.imageCount() != 1;
}

QImage decodeStill(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

}  // namespace

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // The picture follows the box, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

PictureBox::~PictureBox()
{
    dropMovie();
}

void PictureBox::setPictureBytes(const QByteArray &bytes)
{
    clearPicture();
    // Stored after clearPicture, which empties them, and before startMovie, which reads them; they
    // are kept even when nothing decodes.
    bytes_ = bytes;
    if (bytes.isEmpty())
        return;
    if (isAnimation(bytes) && startMovie())
        return;
    still_ = QPixmap::fromImage(decodeStill(bytes));
    showFrame();
}

bool PictureBox::startMovie()
{
    movieBuffer_ = new QBuffer;
    movieBuffer_->setData(bytes_);
    movieBuffer_->open(QIODevice::ReadOnly);
    movie_ = new QMovie(movieBuffer_);
    // CacheAll keeps the decoded frames, so later loops replay them without decoding again.
    movie_->setCacheMode(QMovie::CacheAll);
    // A movie that cannot reach and draw its first frame is dropped, and setPictureBytes falls
    // back to a still.
    if (!movie_->isValid() || !movie_->jumpToFrame(0) || movie_->currentPixmap().isNull()) {
        dropMovie();
        return false;
    }
    connect(movie_, &QMovie::frameChanged, this, [this] { showFrame(); });
    showFrame();
    movie_->start();
    return true;
}

void PictureBox::dropMovie()
{
    // The movie reads from the buffer: it goes first.
    delete movie_;
    delete movieBuffer_;
    movie_ = nullptr;
    movieBuffer_ = nullptr;
}

QByteArray PictureBox::pictureBytes() const
{
    return bytes_;
}

void PictureBox::clearPicture()
{
    dropMovie();
    still_ = QPixmap();
    bytes_.clear();
    clear();
}

bool PictureBox::hasPicture() const
{
    return movie_ || !still_.isNull();
}

void PictureBox::setScaled(bool scaled)
{
    scaled_ = scaled;
    showFrame();
}

void PictureBox::stopAnimation()
{
    if (movie_)
        movie_->stop();
}

bool PictureBox::isAnimating() const
{
    return movie_ && movie_->state() == QMovie::Running;
}

void PictureBox::setAction(Gesture gesture, const QString &name)
{
    gesture_ = gesture;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (gesture_ == Gesture::Press)
        Q_EMIT activated();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    if (gesture_ == Gesture::DoubleClick)
        Q_EMIT activated();
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    const bool asks = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // With no action set, gesture_ is empty and these keys go to QLabel, as they do when any
    // modifier is held.
    if (gesture_ && asks && event->modifiers() == Qt::NoModifier) {
        Q_EMIT activated();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showFrame();
}

void PictureBox::showFrame()
{
    const QPixmap frame = movie_ ? movie_->currentPixmap() : still_;
    if (frame.isNull())
        return;
    const QSize box = contentsRect().size();
    // Scaling always starts from the full-size frame, so repeated resizes lose no quality.
    if (!scaled_ || box.isEmpty())
        setPixmap(frame);
    else
        setPixmap(frame.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace qm
