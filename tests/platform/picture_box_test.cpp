/*
 * Tests for the PictureBox widget. Each test builds a box, feeds it encoded bytes through
 * setPictureBytes, and checks what it reports through hasPicture, pixmap, isAnimating and
 * pictureBytes. The helpers below produce inputs in memory: a filled sample image written by Qt's
 * own image writers, or a tiny GIF put together byte by byte. Later tests cover stopping an
 * animation, scaling to the widget's size, and the activated signal sent for mouse and keyboard
 * gestures.
 */
#include "platform/widgets/picture_box.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using qm::PictureBox;

namespace {

// Writes through an in-memory QBuffer, so each format's bytes come from Qt's own writer for it;
// the result of save is not checked.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One solid colour at any size, so format and scaling checks do not depend on the picture's
// content.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A 1 x 1 GIF with one frame per pixel code ("44": red, "4c": blue), 20 ms
// each, looping.
QByteArray gif(const QList<const char *> &pixels)
{
    QByteArray bytes("GIF89a");
    bytes += QByteArray::fromHex("01000100" "80" "0000");                 // screen, 2-colour table
    bytes += QByteArray::fromHex("ff0000" "0000ff");                      // red, blue
    bytes += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("030100" "0000");
    for (const char *pixel : pixels) {                                    // LZW: clear, index, end
        bytes += QByteArray::fromHex("21f904" "00" "0200" "00" "00");
        bytes += QByteArray::fromHex("2c" "00000000" "01000100" "00");
        bytes += QByteArray::fromHex("0202") + QByteArray::fromHex(pixel) + QByteArray::fromHex("0100");
    }
    bytes += ';';
    return bytes;
}

// Two frames of different colour, so the animation test can see the first pixel change from one
// frame to the next.
QByteArray twoFrameGif()
{
    return gif({"44", "4c"});
}

}  // namespace

class PictureBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsStillFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("png") << encoded(sample(40, 30), "PNG");
        QTest::newRow("jpeg") << encoded(sample(40, 30), "JPEG");
        QTest::newRow("bmp") << encoded(sample(40, 30), "BMP");
        // A GIF of a single frame must count as a still picture, not an animation.
        QTest::newRow("gif, one frame") << gif({"4c"});
    }
    void showsStillFormats()
    {
        QFETCH(QByteArray, bytes);
        PictureBox box;
        box.resize(100, 100);
        box.setPictureBytes(bytes);
        QVERIFY(box.hasPicture());
        QVERIFY(!box.pixmap().isNull());
        QVERIFY(!box.isAnimating());
        QCOMPARE(box.pictureBytes(), bytes);
    }

    void badBytesShowAnEmptyBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("这不是图片");
        // The head of a valid file with the rest cut off, here and in the next row.
        QTest::newRow("cut png") << encoded(sample(40, 30), "PNG").left(40);
        QTest::newRow("cut gif") << twoFrameGif().left(30);
        QTest::newRow("gif header only") << QByteArray("GIF89a");
        QTest::newRow("jpeg header only") << QByteArray::fromHex("ffd8ffe000104a464946");
    }
    void badBytesShowAnEmptyBox()
    {
        QFETCH(QByteArray, bytes);
        PictureBox box;
        box.resize(100, 100);
        // Showing a good picture first proves that bad bytes clear it, rather than leaving the
        // previous picture on screen.
        box.setPictureBytes(encoded(sample(10, 10), "PNG"));
        box.setPictureBytes(bytes);
        QVERIFY(!box.hasPicture());
        QVERIFY(box.pixmap().isNull());
        QVERIFY(!box.isAnimating());
        // The bytes are kept as given: the box never changes what it was handed.
        QCOMPARE(box.pictureBytes(), bytes);
    }

    void gifAnimatesUntilStopped()
    {
        PictureBox box;
        box.resize(50, 50);
        // Scaling off, so the pixmap read below is the frame as decoded.
        box.setScaled(false);
        box.setPictureBytes(twoFrameGif());
        QVERIFY(box.hasPicture());
        QVERIFY(box.isAnimating());
        const QColor first = box.pixmap().toImage().pixelColor(0, 0);
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the animation's
        // timer move to the next frame; it fails if the colour has not changed by its timeout.
        QTRY_VERIFY(box.pixmap().toImage().pixelColor(0, 0) != first);

        box.stopAnimation();
        QVERIFY(!box.isAnimating());
        QVERIFY(box.hasPicture());
        const QColor kept = box.pixmap().toImage().pixelColor(0, 0);
        // Waiting across several 20 ms frame times shows that stopAnimation froze whichever frame
        // was showing.
        QTest::qWait(100);
        QCOMPARE(box.pixmap().toImage().pixelColor(0, 0), kept);

        // Clearing also empties the stored bytes, unlike bad input, which keeps them.
        box.clearPicture();
        QVERIFY(!box.hasPicture());
        QVERIFY(box.pictureBytes().isEmpty());
    }

    void scalesToTheBoxKeepingProportions()
    {
        PictureBox box;
        // Zero margins make the contents exactly 100 x 100, so the expected sizes come out exact.
        box.setContentsMargins(0, 0, 0, 0);
        box.resize(100, 100);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setPictureBytes(encoded(sample(400, 200), "PNG"));
        // 400 x 200 fitted into 100 x 100 keeps its 2:1 ratio; width is the limit, giving 100 x
        // 50.
        QCOMPARE(box.pixmap().size(), QSize(100, 50));
        box.resize(50, 200);
        // A resize alone rescales: in 50 x 200 width limits again, giving 50 x 25.
        QCOMPARE(box.pixmap().size(), QSize(50, 25));
        box.setScaled(false);
        // With scaling off the pixmap has the picture's own 400 x 200 size.
        QCOMPARE(box.pixmap().size(), QSize(400, 200));
    }

    // Without an action the box reports nothing; with one, its gesture and
    // Enter or Space with the focus ask for it, a single press of a
    // double-click action does not.
    void actionIsAskedForByMouseOrKeyboard()
    {
        PictureBox box;
        box.resize(60, 60);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Counts each activated emission for the checks below.
        QSignalSpy asked(&box, &PictureBox::activated);
        QTest::mouseDClick(&box, Qt::LeftButton);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(asked.count(), 0);
        // Without an action the box takes no focus, so keys do not reach it in normal use.
        QCOMPARE(box.focusPolicy(), Qt::NoFocus);

        box.setAction(PictureBox::Gesture::DoubleClick, QStringLiteral("查看照片"));
        QCOMPARE(box.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(box.accessibleName(), QStringLiteral("查看照片"));
        // A press and release is a single click, which a double-click action ignores.
        QTest::mousePress(&box, Qt::LeftButton);
        QTest::mouseRelease(&box, Qt::LeftButton);
        QCOMPARE(asked.count(), 0);
        QTest::mouseDClick(&box, Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(&box, Qt::Key_Space);
        // Return and Space each ask once, taking the count from 1 to 3.
        QCOMPARE(asked.count(), 3);
        // Other keys ask for nothing.
        QTest::keyClick(&box, Qt::Key_A);
        QCOMPARE(asked.count(), 3);
    }
};

QTEST_MAIN(PictureBoxTest)
#include "picture_box_test.moc"
