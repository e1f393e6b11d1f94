// Draws the program's artwork: the skinned windows' background pictures with
// their outline masks, the start picture and the frames of the clock
// window's animation (joined into a GIF by the build), and the name window's
// eight-trigram picture.
//
// Usage: make_artwork <pictures folder> <frames folder>

#include "platform/widgets/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>
#include <cstdio>
#include <functional>

using namespace qm;

namespace {

// Takes the colour by value, so the theme colour passed in keeps its own alpha; only the returned
// copy changes, on the usual 0 (clear) to 255 (opaque) scale.
QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Faint fibres and specks, the same on every build.
void paintPaperGrain(QPainter &painter, const QRect &area, quint32 seed)
{
    // A generator seeded with a fixed number yields the same sequence on every run, so the grain
    // is identical from build to build; each caller passes its own seed so that the pictures
    // differ.
    QRandomGenerator random(seed);
    // One speck per 90 pixels of area, by integer division: a 206×123 area gives 25338 / 90 = 281
    // specks.
    const int specks = area.width() * area.height() / 90;
    for (int i = 0; i < specks; ++i) {
        const QPointF at(area.left() + random.bounded(area.width()), area.top() + random.bounded(area.height()));
        // A coin toss picks a faint dark fibre or a faint light one, so the grain neither darkens
        // nor lightens the paper overall.
        const bool dark = random.bounded(2) == 0;
        painter.setPen(QPen(dark ? withAlpha(theme::paperEdge(), 40) : withAlpha(Qt::white, 70), 1));
        // Each speck is a short stroke reaching up to 1.5 px sideways and 1 px up or down from its
        // random start.
        painter.drawLine(at, at + QPointF(random.bounded(3.0) - 1.5, random.bounded(2.0) - 1.0));
    }
}

// Both the skin's clip and its mask come from this one path, so the painted picture and its
// outline share the same corners.
QPainterPath outlinePath(const QSize &size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    return path;
}

// A paper window with a teal title band of the given height (0: none).
QImage paintSkin(const QSize &size, int bandHeight, qreal radius, quint32 seed)
{
    // The fill colour remains only in the corner pixels outside the clip; the JPEG cannot keep
    // transparency, so they hold the edge colour rather than black.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::paperEdge());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = outlinePath(size, radius);
    // Clipping to the rounded outline keeps the gradient, the grain and the band inside the
    // corners.
    painter.setClipPath(outline);

    // A diagonal gradient, slightly lighter at the top left and slightly darker at the bottom
    // right.
    QLinearGradient body(0, 0, size.width(), size.height());
    body.setColorAt(0, theme::paper().lighter(102));
    body.setColorAt(1, theme::paper().darker(103));
    painter.fillRect(image.rect(), body);
    paintPaperGrain(painter, image.rect(), seed);

    // A band height of 0 skips the band entirely, as the clock background uses.
    if (bandHeight > 0) {
        QLinearGradient band(0, 0, 0, bandHeight);
        band.setColorAt(0, theme::accent().lighter(112));
        band.setColorAt(1, theme::accent().darker(108));
        painter.fillRect(QRect(0, 0, size.width(), bandHeight), band);
        painter.setPen(QPen(theme::accentSoft(), 1));
        // Drawing at bandHeight - 0.5 centres the 1-px antialiased pen on the band's last pixel
        // row, so the line stays sharp instead of spreading over two rows.
        painter.drawLine(QPointF(0, bandHeight - 0.5), QPointF(size.width(), bandHeight - 0.5));
    }
    // Clipping is turned off first, so the clip does not shave the border stroke.
    painter.setClipping(false);
    painter.setPen(QPen(theme::accent().darker(125), 1.2));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the stroke on the outermost pixels, keeping it inside the
    // image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), radius, radius);
    return image;
}

QImage outlineMask(const QSize &size, qreal radius)
{
    // Opaque black inside the rounded outline and transparent outside, with partial alpha where
    // antialiasing softens the corners; the non-premultiplied format suits saving as PNG.
    QImage mask(size, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outlinePath(size, radius), Qt::black);
    return mask;
}

// A soft recessed panel (the side menu's column, the marquee strip).
void paintPanel(QImage &image, const QRectF &area, qreal radius)
{
    // Paints over an existing image; callers give areas on half pixels so the 1-px rim stays
    // sharp.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(theme::paperEdge(), 200), 1));
    painter.setBrush(withAlpha(theme::paperShade(), 170));
    painter.drawRoundedRect(area, radius, radius);
}

// A ridge line of summed waves across the width, filled down to the bottom.
QPainterPath ridge(const QSize &size, qreal base, qreal height, qreal phase, qreal roughness)
{
    // The path starts at the bottom-left corner and closes along the bottom edge, so filling it
    // covers everything below the ridge line.
    QPainterPath path(QPointF(0, size.height()));
    // The ridge is sampled every 2 px; with an odd width the last sample falls one pixel short,
    // and the closing lineTo reaches the right edge.
    for (int x = 0; x <= size.width(); x += 2) {
        const qreal t = x / qreal(size.width());
        // Larger sums raise the ridge, because y grows downward; the wave weights add up to at
        // most 0.85 + roughness, so with height 34 and roughness 0.05 a peak stands up to about
        // 30.6 px above base.
        const qreal y = base - height * (0.55 * qSin(t * 5.1 + phase) + 0.3 * qSin(t * 11.3 + phase * 2.3)
                                          + roughness * qSin(t * 37.0 + phase * 4.1));
        path.lineTo(x, y);
    }
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return path;
}

QImage paintStartPicture(const QSize &size)
{
    // Opaque format, since the picture is saved as JPEG.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, theme::paper().lighter(103));
    sky.setColorAt(0.65, QColor(0xE4, 0xEC, 0xE6));
    sky.setColorAt(1, theme::accentSoft());
    painter.fillRect(image.rect(), sky);
    paintPaperGrain(painter, image.rect(), 7);

    // A low evening sun, half veiled by mist.
    QRadialGradient glow(QPointF(size.width() * 0.74, size.height() * 0.36), 90);
    // The glow fades from a soft seal tint at the sun's centre to nothing at a radius of 90 px;
    // the sun disc is drawn at the same centre.
    glow.setColorAt(0, withAlpha(theme::seal().lighter(160), 110));
    glow.setColorAt(1, withAlpha(theme::seal().lighter(160), 0));
    painter.fillRect(image.rect(), glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(theme::seal(), 205));
    painter.drawEllipse(QPointF(size.width() * 0.74, size.height() * 0.36), 30, 30);

    // The ranges are drawn back to front: each later layer sits lower and darker and covers the
    // foot of the one before. At 580×408 the bases fall at about 237, 286, 335 and 379 px.
    const struct {
        qreal base, height, phase, roughness;
        QColor color;
    } layers[] = {
        {size.height() * 0.58, 34, 0.4, 0.05, withAlpha(theme::accentSoft().darker(108), 150)},
        {size.height() * 0.70, 40, 2.1, 0.07, withAlpha(theme::accent().lighter(150), 170)},
        {size.height() * 0.82, 30, 4.0, 0.06, withAlpha(theme::accent(), 190)},
        {size.height() * 0.93, 18, 5.3, 0.04, withAlpha(theme::ink(), 210)},
    };
    for (const auto &layer : layers) {
        painter.setBrush(layer.color);
        painter.drawPath(ridge(size, layer.base, layer.height, layer.phase, layer.roughness));
        // Mist settling at the foot of each range.
        QLinearGradient mist(0, layer.base - 4, 0, layer.base + 26);
        // The mist is a 30-px band from 4 px above the base to 26 px below it, clear at both ends
        // and strongest 55% of the way down.
        mist.setColorAt(0, withAlpha(theme::paper(), 0));
        mist.setColorAt(0.55, withAlpha(theme::paper(), 80));
        mist.setColorAt(1, withAlpha(theme::paper(), 0));
        painter.fillRect(QRectF(0, layer.base - 4, size.width(), 30), mist);
    }

    // Three birds heading home.
    painter.setPen(QPen(withAlpha(theme::ink(), 180), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Fixed pixel positions, placed for the 580×408 start picture.
    const QPointF birds[] = {{300, 120}, {322, 108}, {338, 126}};
    for (const QPointF &bird : birds) {
        // Each bird is two quadratic curves meeting at its point, one wing 6 px to each side
        // rising 5 px.
        QPainterPath wings(bird + QPointF(-6, -2));
        wings.quadTo(bird + QPointF(-3, -5), bird);
        wings.quadTo(bird + QPointF(3, -5), bird + QPointF(6, -2));
        painter.drawPath(wings);
    }
    return image;
}

QImage paintClockBackground(const QSize &size)
{
    // A skin with no title band and square corners (radius 0), seeded 11.
    QImage image = paintSkin(size, 0, 0, 11);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, theme::accent());
    band.setColorAt(1, theme::accentSoft());
    // A 3-px gradient strip along the top edge.
    painter.fillRect(QRect(0, 0, size.width(), 3), band);
    painter.setPen(QPen(theme::accentSoft(), 1));
    painter.setBrush(Qt::NoBrush);
    // An inner frame inset by 4.5 px and starting at y 42.5; at 203×120 it measures 194×73.
    painter.drawRoundedRect(QRectF(4.5, 42.5, size.width() - 9, size.height() - 47), 6, 6);
    return image;
}

// One frame of a small clock face whose second hand has moved `second` steps.
QImage paintClockFrame(int second, int size)
{
    QImage frame(size, size, QImage::Format_RGB32);
    frame.fill(theme::paper());
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    // A 2-px margin leaves room for the 2-px rim pen: a 38-px frame gives centre 19 and radius 17.
    const qreal radius = size / 2.0 - 2;
    painter.setPen(QPen(theme::accent(), 2));
    painter.setBrush(theme::paper().lighter(104));
    painter.drawEllipse(centre, radius, radius);
    for (int mark = 0; mark < 12; ++mark) {
        const qreal angle = qDegreesToRadians(mark * 30.0);
        // Angles run clockwise from twelve o'clock, and the cosine is negated because image y
        // grows downward.
        const QPointF direction(qSin(angle), -qCos(angle));
        // Marks 0, 3, 6 and 9 (12, 3, 6 and 9 o'clock) are darker and thicker.
        painter.setPen(QPen(mark % 3 == 0 ? theme::ink() : theme::inkSoft(), mark % 3 == 0 ? 1.6 : 1));
        painter.drawLine(centre + direction * (radius - 4), centre + direction * (radius - 1.5));
    }
    // Hour and minute hands stand at ten past ten; the second hand sweeps.
    painter.setPen(QPen(theme::ink(), 2, Qt::SolidLine, Qt::RoundCap));
    // 10:10 puts the hour hand at 10 × 30 + 10 × 0.5 = 305°; the minute hand below is at 10 × 6 =
    // 60°.
    painter.drawLine(centre, centre + QPointF(qSin(qDegreesToRadians(305.0)), -qCos(qDegreesToRadians(305.0))) * radius * 0.5);
    painter.drawLine(centre, centre + QPointF(qSin(qDegreesToRadians(60.0)), -qCos(qDegreesToRadians(60.0))) * radius * 0.72);
    // 6° per step, so the 60 frames make one full turn; frame 15 points to three o'clock.
    const qreal secondAngle = qDegreesToRadians(second * 6.0);
    painter.setPen(QPen(theme::seal(), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(qSin(secondAngle), -qCos(secondAngle)) * radius * 0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::seal());
    painter.drawEllipse(centre, 1.8, 1.8);
    return frame;
}

// The eight trigrams round the yin-yang sign, the picture that opens the
// stroke file's editor in the name window. Trigram k (0 = 乾 … 7 = 坤 in
// the earlier-heaven order) has line i broken when bit i of k is set.
QImage paintTrigrams(const QSize &size)
{
    // Clear background, so only the round disc shows once saved as PNG.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // At 45×38 the disc radius is 38 / 2 - 0.5 = 18.5.
    const qreal outer = qMin(size.width(), size.height()) / 2.0 - 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::paperShade());
    painter.drawEllipse(centre, outer, outer);
    static const int order[8] = {0, 1, 3, 2, 6, 7, 5, 4};  // lines: bit set = broken
    painter.setPen(QPen(theme::ink(), 1.1, Qt::SolidLine, Qt::FlatCap));
    for (int k = 0; k < 8; ++k) {
        // Saving and restoring the painter lets each rotation start from the unrotated painter
        // instead of adding up.
        painter.save();
        painter.translate(centre);
        painter.rotate(k * 45.0);
        for (int line = 0; line < 3; ++line) {
            // Lines start 2 px inside the rim and lie 2.4 px apart: with radius 18.5 they fall at
            // y = -16.5, -14.1 and -11.7.
            const qreal y = -outer + 2.0 + line * 2.4;
            const qreal half = 3.6;
            // A broken line leaves a 1.8-px gap at its middle.
            if (order[k] & (1 << line)) {
                painter.drawLine(QPointF(-half, y), QPointF(-0.9, y));
                painter.drawLine(QPointF(0.9, y), QPointF(half, y));
            } else {
                painter.drawLine(QPointF(-half, y), QPointF(half, y));
            }
        }
        painter.restore();
    }
    // The inner disc is 0.42 of the outer radius, about 7.8 px at this size.
    const qreal inner = outer * 0.42;
    const QRectF disc(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::paper());
    painter.drawEllipse(disc);
    QPainterPath dark;
    dark.moveTo(centre.x(), centre.y() - inner);
    // Qt angles run counterclockwise from three o'clock, so this traces the left semicircle from
    // top to bottom; the next two arcs return to the centre round the lower small circle's left
    // side, then to the top round the upper small circle's right side.
    dark.arcTo(disc, 90, 180);
    dark.arcTo(QRectF(centre.x() - inner / 2, centre.y(), inner, inner), 270, -180);
    dark.arcTo(QRectF(centre.x() - inner / 2, centre.y() - inner, inner, inner), 270, 180);
    painter.setBrush(theme::ink());
    painter.drawPath(dark);
    // Each half gets a dot of the other colour at its lobe's centre, with a radius of one seventh
    // of the inner disc.
    painter.drawEllipse(QPointF(centre.x(), centre.y() + inner / 2), inner / 7, inner / 7);
    painter.setBrush(theme::paper());
    painter.drawEllipse(QPointF(centre.x(), centre.y() - inner / 2), inner / 7, inner / 7);
    // The rim is drawn last so that it runs over both halves.
    painter.setPen(QPen(theme::ink(), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
    return image;
}

bool save(const QImage &image, const QString &path)
{
    // A null format lets Qt choose it from the suffix; only a ".jpg" name gets quality 92, and the
    // others use the default (-1).
    const bool jpeg = path.endsWith(QStringLiteral(".jpg"));
    if (image.save(path, nullptr, jpeg ? 92 : -1))
        return true;
    std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
    return false;
}

// A skinned window's picture and outline; extra() draws its own panels.
bool saveSkin(const QString &folder, const QString &name, const QSize &size, int bandHeight, qreal radius,
              quint32 seed, const std::function<void(QImage &)> &extra = {})
{
    // The extra panels go on after the skin, so they lie over the grain and the band.
    QImage image = paintSkin(size, bandHeight, radius, seed);
    if (extra)
        extra(image);
    // JPEG cannot hold alpha, so the picture is flattened to RGB32 and the shape is kept in a
    // separate PNG; because of &&, the outline is not written when the picture fails.
    return save(image.convertToFormat(QImage::Format_RGB32), folder + QLatin1Char('/') + name + QStringLiteral(".jpg"))
        && save(outlineMask(size, radius), folder + QLatin1Char('/') + name + QStringLiteral("_outline.png"));
}

}  // namespace

int main(int argc, char **argv)
{
    // This must come before the QGuiApplication is built, so that Qt picks its offscreen platform
    // and runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_artwork <pictures folder> <frames folder>\n");
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    const QString frames = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(pictures) || !QDir().mkpath(frames))
        return 1;

    // Later lines call save first and then join with ok, so every picture is still attempted after
    // a failure while ok keeps the failure.
    bool ok = saveSkin(pictures, QStringLiteral("password"), {206, 123}, 24, 12, 1);
    ok = saveSkin(pictures, QStringLiteral("main"), {674, 482}, 24, 12, 2, [](QImage &image) {
             // The side column sits just below the 24-px title band; the marquee strip runs along
             // the bottom.
             paintPanel(image, QRectF(3.5, 25.5, 82, 453), 6);
             paintPanel(image, QRectF(91.5, 460.5, 579, 19), 4);
         }) && ok;
    // Every skin is drawn at its window's size, so that the outline and the
    // picture's border meet at all four corners.
    ok = saveSkin(pictures, QStringLiteral("journal_entry"), {288, 197}, 24, 12, 3) && ok;
    // The diary editor's column of label-buttons sits on a panel of its own.
    ok = saveSkin(pictures, QStringLiteral("diary_editor"), {652, 485}, 24, 12, 4, [](QImage &image) {
             paintPanel(image, QRectF(10.5, 54.5, 68, 250), 6);
         }) && ok;
    ok = save(paintClockBackground({203, 120}), pictures + QStringLiteral("/clock.jpg")) && ok;
    ok = save(paintStartPicture({580, 408}), pictures + QStringLiteral("/start.jpg")) && ok;
    ok = save(paintTrigrams({45, 38}), pictures + QStringLiteral("/trigrams.png")) && ok;
    for (int second = 0; second < 60; ++second) {
        // Zero-padded names (clock_00 to clock_59) make name order match frame order.
        const QString name = QStringLiteral("/clock_%1.png").arg(second, 2, 10, QLatin1Char('0'));
        ok = save(paintClockFrame(second, 38), frames + name) && ok;
    }
    // Returns 1 when any picture failed to write.
    return ok ? 0 : 1;
}
