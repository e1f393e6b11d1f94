/*
 * Tests `PhotoViewer` over a `ContactWindow` holding four contacts, all in "好友". Covered are
 * stepping between photos with the two buttons, the fresh count the viewer takes of the current
 * file, an empty category, the layout at three sizes, and opening by double-clicking the main
 * window's photo. Each test gets a new window on the find tab with "全部" chosen. The viewer moves
 * the shared database's current record, and the title "像片浏览__n / count" shows where it stands.
 * After the viewer closes, the main window must show its first contact again.
 */
#include "contacts/photo_viewer.h"
#include "platform/widgets/picture_box.h"
#include "support/contact_window.h"
#include "support/window_checks.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

Contact withPhoto(const char *name, const QByteArray &photo)
{
    // Every contact is put in "好友", so that category holds all four, the same as "全部".
    Contact contact = contactNamed(QString::fromUtf8(name), QStringLiteral("好友"));
    contact.photo = photo;
    return contact;
}

// 1 red photo, 2 none, 3 bytes that are no picture, 4 blue photo.
QList<Contact> contacts()
{
    // The order fixes the record numbers shown in the viewer's title: record 2 has no photo and
    // record 3 has bytes that decode to no picture.
    return {withPhoto("张三", pictureBytes(Qt::red)), withPhoto("李四", {}),
            withPhoto("王五", QByteArrayLiteral("not a picture")), withPhoto("赵六", pictureBytes(Qt::blue))};
}

}  // namespace

class PhotoViewerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app = std::make_unique<ContactWindow>(contacts());
        QVERIFY(app->isOpen());
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("全部"));
    }

    void cleanup() { app.reset(); }

    void stepsThroughThePhotos()
    {
        RecordDatabase &database = app->context.database;
        // Starting on record 2 checks that a contact without a photo shows an empty picture box.
        database.goTo(2);
        PhotoViewer viewer(app->context);
        auto *picture = viewer.findChild<PictureBox *>(QStringLiteral("图片框1"));
        // The button named "图片放大" is "previous" and "按钮1" is "next"; the button texts checked
        // below confirm which is which.
        auto *previous = viewer.findChild<QPushButton *>(QStringLiteral("图片放大"));
        auto *next = viewer.findChild<QPushButton *>(QStringLiteral("按钮1"));
        QCOMPARE(previous->text(), QStringLiteral("上一幅"));
        QCOMPARE(next->text(), QStringLiteral("下一幅"));
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__2 / 4"));
        QVERIFY(!picture->hasPicture());

        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__3 / 4"));
        QVERIFY(!picture->hasPicture());  // bytes that are no picture
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__4 / 4"));
        QCOMPARE(picture->pictureBytes(), pictureBytes(Qt::blue));
        QVERIFY(picture->hasPicture());

        // At the last record "下一幅" does nothing.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__4 / 4"));
        // The database record stays at 4 too, not just the title.
        QCOMPARE(database.recordNumber(), 4);

        // Three steps back from record 4 reach record 1.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__1 / 4"));
        QCOMPARE(picture->pictureBytes(), pictureBytes(Qt::red));
        // At the first record "上一幅" does nothing.
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__1 / 4"));
        QCOMPARE(database.recordNumber(), 1);
    }

    void takesTheCountOfTheCurrentFile()
    {
        // The viewer takes a fresh count of the current file (the category view).
        app->chooseCategory(QStringLiteral("好友"));
        // A wrong count set in advance: the viewer must count the file itself and write the result
        // back into the context.
        app->context.contactCount = 99;
        PhotoViewer viewer(app->context);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("像片浏览__1 / 4"));
        QCOMPARE(app->context.contactCount, 4);
    }

    void emptyFileShowsNothing()
    {
        app->selectTab(MainWindow::FindTab);
        app->chooseCategory(QStringLiteral("亲友"));  // nobody in it
        PhotoViewer viewer(app->context);
        QVERIFY(viewer.windowTitle().endsWith(QStringLiteral(" / 0")));
        // Stepping both ways in an empty file must leave no picture and the count at 0.
        viewer.showNextPhoto();
        viewer.showPreviousPhoto();
        QVERIFY(!viewer.findChild<PictureBox *>(QStringLiteral("图片框1"))->hasPicture());
        QCOMPARE(app->context.contactCount, 0);
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("size");
        // The design size, a smaller size and a larger size, checking that the controls follow the
        // window edges.
        QTest::newRow("design size") << QSize(624, 470);
        QTest::newRow("shrunk") << QSize(400, 300);
        QTest::newRow("grown") << QSize(1000, 800);
    }

    void layout()
    {
        QFETCH(QSize, size);
        PhotoViewer viewer(app->context);
        // The window is shown and exposed before its frame geometry is read, because the frame
        // size is only known then.
        viewer.show();
        viewer.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // The layout counts in the outer size, frame included.
        const QSize outer = viewer.frameGeometry().size();
        // The window system may keep the window larger than requested, so the expected rectangles
        // use the actual outer size.
        QVERIFY(outer.width() >= size.width() && outer.height() >= size.height());
        const int w = outer.width();
        const int h = outer.height();
        // Worked at the design size 624×470: the picture box is 574×437 at the origin, "previous"
        // sits at (574, 220) and "next" at (574, 320), each 20×64.
        QCOMPARE(viewer.findChild<PictureBox *>(QStringLiteral("图片框1"))->geometry(), QRect(0, 0, w - 50, h - 33));
        QCOMPARE(viewer.findChild<QPushButton *>(QStringLiteral("图片放大"))->geometry(),
                 QRect(w - 50, h - 250, 20, 64));
        QCOMPARE(viewer.findChild<QPushButton *>(QStringLiteral("按钮1"))->geometry(), QRect(w - 50, h - 150, 20, 64));
    }

    void opensFromThePhotoAndShowsTheFirstWhenClosed()
    {
        app->clickButton("下一位按钮");
        // Two steps from record 1.
        app->clickButton("下一位按钮");  // record 3 shown
        QString caption;
        QSize size;
        bool centred = false;
        // The viewer opens modally, so the checks are queued to run inside its event loop. They
        // record the title, size and centring, step once, then close it. If no modal `PhotoViewer`
        // is active, nothing is recorded and the comparisons below fail.
        QTimer::singleShot(0, this, [&] {
            auto *viewer = qobject_cast<PhotoViewer *>(QApplication::activeModalWidget());
            if (!viewer)
                return;
            caption = viewer->windowTitle();
            size = viewer->size();
            centred = centredOver(viewer, app->window);
            QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("按钮1")), Qt::LeftButton);
            viewer->reject();
        });
        QTest::mouseDClick(app->child<PictureBox>("图片框2"), Qt::LeftButton);

        QCOMPARE(caption, QStringLiteral("像片浏览__3 / 4"));
        QCOMPARE(size, QSize(624, 470));
        QVERIFY(centred);
        // Although the viewer last showed record 4, the main window returns to the first contact
        // and shows its photo.
        QCOMPARE(app->context.currentContactNumber, 1);
        QCOMPARE(app->labelText("姓名标签"), QStringLiteral("张三"));
        QCOMPARE(app->title(), QStringLiteral("Quillmere ( 1 / 4 )__查找好友"));
        QVERIFY(app->child<PictureBox>("图片框2")->hasPicture());
    }

private:
    std::unique_ptr<ContactWindow> app;
};

QTEST_MAIN(PhotoViewerTest)
#include "photo_viewer_test.moc"
