/*
 * Tests LineIcon by painting it into a transparent image and counting pixels with any alpha at
 * all. draw() fixes the item size before painting, and inkedPixels() is the measure most checks
 * rest on. One data-driven test runs every Shape through the same square and wide layouts. Other
 * tests check that the shield only gains a fill and a tick once it is given those colours. Another
 * checks that striking the eye emits appearanceChanged once and adds ink.
 */
#include "widgets/line_icon.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {
// Sets the size before painting, so the icon lays itself out for a side by side square. The image
// starts fully transparent, so every pixel with alpha afterwards was put there by the icon.
QImage draw(LineIcon& icon, int side = 48)
{
    icon.setSize(QSizeF(side, side));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter);
    return image;
}

// Any alpha above zero counts, so faint antialiased edge pixels are included along with solid
// stroke pixels.
int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 0;
    return count;
}
} // namespace

class TestLineIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyShapeDrawsInsideItsSquare_data()
    {
        QTest::addColumn<LineIcon::Shape>("shape");
        QTest::newRow("globe") << LineIcon::Globe;
        QTest::newRow("person") << LineIcon::Person;
        QTest::newRow("shield") << LineIcon::Shield;
        QTest::newRow("eye") << LineIcon::Eye;
        QTest::newRow("tick") << LineIcon::Tick;
        QTest::newRow("sparkle") << LineIcon::Sparkle;
        QTest::newRow("warning") << LineIcon::Warning;
        QTest::newRow("star") << LineIcon::Star;
        QTest::newRow("restart") << LineIcon::Restart;
        QTest::newRow("cross") << LineIcon::Cross;
    }
    void everyShapeDrawsInsideItsSquare()
    {
        QFETCH(LineIcon::Shape, shape);
        LineIcon icon;
        icon.setShape(shape);
        icon.setColor(Qt::white);
        // Ties the stroke width to the shape's own gridSize instead of a fixed number, so every
        // shape gets a stroke of the same proportion.
        icon.setLineWidth(LineIcon::gridSize(shape) / 12);
        const QImage image = draw(icon);
        // More than 20 inked pixels rules out a shape that draws nothing or only a stray dot.
        QVERIFY(inkedPixels(image) > 20);
        // Scaled to fit a wide item, the drawing stays centred: nothing in the side margins.
        LineIcon wide;
        wide.setShape(shape);
        wide.setLineWidth(icon.lineWidth());
        // A 96 by 48 item. If the 48-pixel drawing is centred, the margins are 24 pixels on each
        // side. The checks below test only the outer 20 columns, leaving 4 pixels of slack for
        // strokes and antialiasing.
        wide.setSize(QSizeF(96, 48));
        QImage wideImage(96, 48, QImage::Format_ARGB32_Premultiplied);
        wideImage.fill(Qt::transparent);
        QPainter painter(&wideImage);
        wide.paint(&painter);
        // Ends the painter so the drawing is complete before the image is copied and read.
        painter.end();
        // Columns 0 to 19 form the left margin and columns 76 to 95 the right margin (76 + 20 =
        // 96).
        QCOMPARE(inkedPixels(wideImage.copy(0, 0, 20, 48)), 0);
        QCOMPARE(inkedPixels(wideImage.copy(76, 0, 20, 48)), 0);
    }

    void shieldFillsAndTicksOnlyWhenGivenColours()
    {
        LineIcon icon;
        icon.setShape(LineIcon::Shield);
        icon.setColor(Qt::green);
        // (24, 24) is the centre of the 48-pixel square. With only a line colour set, nothing is
        // painted there.
        QCOMPARE(draw(icon).pixelColor(24, 24).alpha(), 0); // outlined: the middle is empty

        icon.setFillColor(Qt::green);
        // An exact match with opaque green means the fill covers this point fully, not just
        // through antialiasing.
        QCOMPARE(draw(icon).pixelColor(24, 30), QColor(Qt::green));
        icon.setMarkColor(Qt::black);
        // The mark colour is painted over the green fill, so black at this point shows the tick is
        // drawn on top.
        QCOMPARE(draw(icon).pixelColor(22, 28), QColor(Qt::black)); // on the tick's stroke
    }

    void eyeIsStruckThroughWhileTheTextShows()
    {
        LineIcon icon;
        icon.setShape(LineIcon::Eye);
        icon.setColor(Qt::white);
        const int open = inkedPixels(draw(icon));
        // The spy starts after the first draw, so only signals caused by setStruck are counted.
        QSignalSpy changed(&icon, &LineIcon::appearanceChanged);
        icon.setStruck(true);
        // Setting the same value again must not emit a second time, so the count stays at one.
        icon.setStruck(true);
        QCOMPARE(changed.size(), 1);
        // The strike line adds strokes, so the struck eye has strictly more ink than the open one.
        QVERIFY(inkedPixels(draw(icon)) > open);
    }
};

QTEST_MAIN(TestLineIcon)
#include "tst_line_icon.moc"
