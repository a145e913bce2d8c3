/*
 * Checks that a figure's window rectangle holds all that is drawn, that a window's shape follows
 * the alpha of its pixels, and that the speech balloon is measured, broken into lines and placed
 * within the screen. Most tests pass plain values to free functions and compare the results
 * without showing a window; the sizes from balloonMetrics go on into layoutBalloon and
 * placeBalloon. The last two tests run a real CharacterService through Genie, find its windows by
 * title and wait on the event loop for them to settle. The test class has no fields, so no test
 * depends on what another left behind.
 */
#include "balloonlayout.h"
#include "characterservice.h"
#include "clock.h"
#include "drawnbounds.h"
#include "figurerenderer.h"
#include "testsupport.h"
#include "windowshape.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>
#include <QWindow>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// Builds the path from the same directory that Genie gives the service, so both read the same
// character files.
QString shippedCharacter(const QString &name)
{
    return nivra::test::shippedAppDir() + QStringLiteral("/characters/") + name +
           QStringLiteral(".nvc");
}

// Makes the state of a shown balloon from plain text, with a start and a length for each word. The
// search resumes behind the word just found, so a repeated word gets its own place: "one two one"
// gives starts 0, 4 and 8, where a search from the beginning would give 0 twice.
BalloonState balloonOf(const QString &text)
{
    BalloonState b;
    b.shown = true;
    b.text = text;
    qsizetype at = 0;
    // Skipping empty parts keeps double spaces from adding words of length zero.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        at = text.indexOf(word, at);
        b.words.append({0, int(at), int(word.size())});
        at += word.size();
    }
    return b;
}

// The figure and its balloon carry the same title, so the input flag tells them apart: false finds
// the figure, true the balloon that lets clicks through. Returns null while no such window exists;
// the pointer is borrowed, and the caller must not delete it.
QWindow *windowTitled(const QString &title, bool transparentForInput)
{
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->title() == title &&
            w->flags().testFlag(Qt::WindowTransparentForInput) == transparentForInput)
            return w;
    }
    return nullptr;
}

// The shipped genie on the real service, on its silent path.
struct Genie
{
    // A failed load is only recorded here, because a constructor cannot end a test. Tests check
    // loaded before they use the handle.
    Genie()
    {
        loaded =
            agent.load(QStringLiteral("genie"), service.characterFile(QStringLiteral("genie")));
        genie = agent.character(QStringLiteral("genie"));
    }
    // Static, because it runs while the members are still being initialised and must not touch
    // them.
    static CharacterService::Options silentOptions()
    {
        CharacterService::Options options;
        options.characterDir = nivra::test::shippedAppDir() + QStringLiteral("/characters");
        options.silent = true;
        return options;
    }
    // The order of declaration matters: the service is built from the clock and the agent from the
    // service. Destruction runs the other way, so the handle goes first and the clock last.
    SystemClock clock;
    CharacterService service{clock, silentOptions()};
    AgentConnection agent{service};
    bool loaded = false;
    CharacterHandle genie;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs before its namesake and
// supplies the rows; the names in QFETCH must match the column names there, and the values must
// follow the order of the columns.
class TestCharacterWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowHoldsEveryDrawnPixel_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"genie", "merlin", "peedy", "robby"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Every frame of every animation, drawn with a wide margin around the canvas, lies in the
    // window the figure gets.
    void windowHoldsEveryDrawnPixel()
    {
        QFETCH(QString, name);
        QString error;
        const auto figure = Figure::load(shippedCharacter(name), &error);
        QVERIFY2(figure, qPrintable(error));
        FigureRenderer renderer(figure);
        // The figure is drawn in a square whose side is its display height in whole pixels. The
        // part boxes, the window and the painting below all use this side, so their coordinates
        // can be compared.
        const int side = int(std::lround(figure->displayHeight));
        QElapsedTimer timer;
        timer.start();
        const QList<QRectF> boxes = renderer.partBoxes(side / Figure::Canvas);
        // restart returns the time so far and begins again at zero, so the later elapsed covers
        // the bounds alone.
        const qint64 rasterised = timer.restart();
        const QRect window = pixelBounds(drawnBounds(*figure, boxes).all, side);
        qInfo("%s: window %d,%d %dx%d; parts rasterised in %lld ms, bounds in %lld ms",
              qPrintable(name), window.x(), window.y(), window.width(), window.height(), rasterised,
              timer.elapsed());

        // One full side of margin all round makes the image three sides wide and high. With a side
        // of 100 the canvas takes pixels 100 to 199 of 300, and a stray drawing shows up to 100
        // pixels beyond each edge.
        const int margin = side;
        QImage frame(side + 2 * margin, side + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        // Moves the window from canvas coordinates into those of the image. The failure message
        // subtracts the margin again to report canvas coordinates.
        const QRect inside = window.translated(margin, margin);
        const QRect canvas(margin, margin, side, side);
        const PosePlayer player(*figure);
        bool beyondCanvas = false;
        for (const Animation &animation : figure->animations) {
            // Samples the animation 25 times per second of its time. The end is among the samples
            // when the duration is a multiple of 40.
            for (int t = 0; t <= animation.duration; t += 40) {
                // The image is reused, so the pixels of the last pose must go first or they would
                // be tested again as part of this one.
                frame.fill(Qt::transparent);
                {
                    // The inner block destroys the painter, and so ends the painting, before the
                    // pixels are read.
                    QPainter p(&frame);
                    p.setRenderHint(QPainter::Antialiasing);
                    // Puts the canvas origin at (margin, margin), so that parts at negative
                    // coordinates still land inside the image.
                    p.translate(margin, margin);
                    renderer.paint(p, player.poseAt(animation, t), QRectF(0, 0, side, side));
                }
                for (int y = 0; y < frame.height(); ++y) {
                    const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
                    for (int x = 0; x < frame.width(); ++x) {
                        // The faintest antialiased edge counts as drawn; only fully transparent
                        // pixels are passed over.
                        if (qAlpha(line[x]) == 0)
                            continue;
                        beyondCanvas = beyondCanvas || !canvas.contains(x, y);
                        if (!inside.contains(x, y))
                            QFAIL(qPrintable(
                                QStringLiteral("%1 at %2 ms draws at (%3, %4), outside the window")
                                    .arg(animation.name)
                                    .arg(t)
                                    .arg(x - margin)
                                    .arg(y - margin)));
                    }
                }
            }
        }
        // The canvas square alone would have cut these drawings off.
        QVERIFY(beyondCanvas);
    }

    // Shaping travels as an int and is cast back in the test. The expected rectangles are built
    // from two corner points, both of which belong to the rectangle.
    void shapeFollowsAlpha_data()
    {
        QTest::addColumn<int>("shaping");
        // Grown by two each way, the pixel at (10, 10) covers 8 to 12 in x and y, the one at (13,
        // 10) reaches x 15 and the one at (10, 13) reaches y 15. Together they span (8, 8) to (15,
        // 15), so even an alpha of 10 counts here.
        QTest::addColumn<QRect>("expected");
        // An opaque pixel at (10, 10), a faint one at (13, 10) and a half one at (10, 13).
        QTest::newRow("translucent: alpha grown by two")
            << int(WindowShaping::Translucent) << QRect(QPoint(8, 8), QPoint(15, 15));
        // Alphas 255 and 128 pass and 10 does not, which leaves a single column from y 10 to y 13.
        QTest::newRow("mask: alpha of at least a half")
            << int(WindowShaping::Mask) << QRect(QPoint(10, 10), QPoint(10, 13));
        // An empty region has the null rectangle as its bounds.
        QTest::newRow("offscreen: no shape") << int(WindowShaping::None) << QRect();
    }

    void shapeFollowsAlpha()
    {
        QFETCH(int, shaping);
        QFETCH(QRect, expected);
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The format holds premultiplied colour, so no channel may exceed the alpha of its pixel.
        image.setPixel(10, 10, qRgba(40, 30, 60, 255));
        image.setPixel(13, 10, qRgba(5, 5, 5, 10));
        image.setPixel(10, 13, qRgba(60, 60, 60, 128));
        const QRegion shape = windowShape(image, WindowShaping(shaping));
        QCOMPARE(shape.boundingRect(), expected);
        // The bounds alone would also fit a filled column. The gap at (10, 12) shows that the mask
        // follows single pixels.
        if (WindowShaping(shaping) == WindowShaping::Mask) {
            QVERIFY(shape.contains(QPoint(10, 13)));
            QVERIFY(!shape.contains(QPoint(10, 12)));
            QVERIFY(!shape.contains(QPoint(13, 10)));
        }
        // (15, 8) lies two across and two up from the faint pixel, so the growth is square and not
        // round. (16, 10) and (12, 16) are three pixels from the nearest drawn column or row and
        // stay outside.
        if (WindowShaping(shaping) == WindowShaping::Translucent) {
            QVERIFY(shape.contains(QPoint(15, 8)));
            QVERIFY(!shape.contains(QPoint(16, 10)));
            QVERIFY(!shape.contains(QPoint(12, 16)));
        }
    }

    // The font is 18 px at scale 1 and 27 px at 1.5. At 0.6 it would be 10.8 px, so the lower
    // limit of 14 takes over.
    void metricsScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("fontPx");
        QTest::newRow("design size") << 1.0 << 18;
        QTest::newRow("large screen") << 1.5 << 27;
        QTest::newRow("small screen keeps 14 px") << 0.6 << 14;
    }

    void metricsScale()
    {
        QFETCH(qreal, scale);
        QFETCH(int, fontPx);
        const BalloonMetrics m = balloonMetrics(scale);
        QCOMPARE(m.fontPx, fontPx);
        // The other measures follow the font after its limit, not the scale asked for. At scale
        // 0.6, k is 14 / 18, about 0.78, and the text width is about 194 instead of 150, so the
        // line still holds as much text.
        const qreal k = fontPx / 18.0;
        QCOMPARE(m.pad, 12 * k);
        QCOMPARE(m.tail, 22 * k);
        QCOMPARE(m.radius, 14 * k);
        QCOMPARE(m.textWidth, 250 * k);
    }

    // The line counts are lower limits, because the exact breaks depend on the font the machine
    // supplies.
    void layoutWrapsAndBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minLines");
        QTest::newRow("short") << QStringLiteral("click on the start test clowd") << 1;
        QTest::newRow("many words")
            << QStringLiteral("one two three four five six seven eight nine ten "
                              "eleven twelve thirteen fourteen fifteen sixteen "
                              "seventeen eighteen nineteen twenty twentyone")
            << 5;
        // A word without a space can only be broken inside itself; at 100 lines or more it also
        // runs over many pages.
        QTest::newRow("one long word") << QString(20000, u'w') << 100;
        QTest::newRow("long word among short")
            << QStringLiteral("say ") + QString(80, u'm') + QStringLiteral(" ok") << 3;
    }

    void layoutWrapsAndBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, minLines);
        const BalloonState b = balloonOf(text);
        const BalloonMetrics m = balloonMetrics(1);
        const BalloonLayout layout = layoutBalloon(b, balloonFont(m), m.textWidth);
        QVERIFY(layout.lines >= minLines);
        // No piece sticks out; each word's pieces join up to the word; lines fill in order.
        QString joined;
        int line = 0;
        for (const BalloonPiece &p : layout.pieces) {
            // The hundredth of a pixel allows for rounding in the sums of floating point widths.
            QVERIFY2(p.rect.right() <= m.textWidth + 0.01, qPrintable(text.mid(p.start, p.length)));
            // Lines may repeat from piece to piece but never go back, so reading the pieces in
            // list order gives the text in order.
            QVERIFY(p.line >= line);
            line = p.line;
            joined += text.mid(p.start, p.length);
        }
        // Pieces carry no spaces, so the text without its spaces must come out exactly; a lost,
        // doubled or swapped piece would show here.
        QCOMPARE(joined, QString(text).remove(u' '));
        // Four lines a page; a word's page is the one its first line falls on.
        const int last = int(b.words.size()) - 1;
        const auto firstOfLast =
            std::find_if(layout.pieces.begin(), layout.pieces.end(),
                         [&](const BalloonPiece &p) { return p.word == last; });
        QCOMPARE(layout.pageOf(last), firstOfLast->line / BalloonLayout::PageLines);
        const QSizeF page = layout.pageSize(0);
        QVERIFY(page.width() <= m.textWidth + 0.01);
        // A page that is not full is only as high as its lines: one line gives one line height,
        // and nine lines give a first page of four.
        QCOMPARE(page.height(),
                 std::min(layout.lines, BalloonLayout::PageLines) * layout.lineHeight);
    }

    // The rows fix the order of preference: right, left, above, below. For the central figure the
    // mouth is at about (659, 456), and the first three obstacles each lie straight across from it
    // on their side.
    void balloonSide_data()
    {
        QTest::addColumn<QRect>("figure");
        QTest::addColumn<QSize>("bubble");
        QTest::addColumn<QList<QRect>>("obstacles");
        QTest::addColumn<int>("side");
        const QRect centre(600, 400, 120, 160);
        const QSize bubble(280, 90);
        const QRect above(560, 250, 200, 60), right(760, 420, 200, 60), left(360, 420, 200, 60);
        QTest::newRow("nothing in the way: right")
            << centre << bubble << QList<QRect>{} << int(BalloonSide::Right);
        QTest::newRow("obstacle right: left")
            << centre << bubble << QList<QRect>{right} << int(BalloonSide::Left);
        QTest::newRow("right and left: above")
            << centre << bubble << QList<QRect>{right, left} << int(BalloonSide::Above);
        QTest::newRow("right, left, above: below")
            << centre << bubble << QList<QRect>{above, right, left} << int(BalloonSide::Below);
        // The two obstacles on the right cover y 420 to 489, around the height of the mouth.
        // Beside the figure the bubble, 90 high, is clear of them once it lies wholly above or
        // below that band, so the right still wins.
        QTest::newRow("every side covered where it faces the mouth: slides along the right")
            << centre << bubble
            << QList<QRect>{above,
                            right,
                            QRect(760, 470, 100, 20),
                            left,
                            QRect(360, 470, 100, 20),
                            QRect(560, 600, 200, 60),
                            QRect(560, 640, 200, 20)}
            << int(BalloonSide::Right);
        // The figure ends at x 1220, which leaves 60 pixels on the right for a bubble 280 wide.
        QTest::newRow("no room right: left")
            << QRect(1100, 400, 120, 160) << bubble << QList<QRect>{} << int(BalloonSide::Left);
        // A figure in a corner has no room on two sides. With the right taken as well, just one
        // side is left, here and in the next row.
        QTest::newRow("top-left corner, right taken: below")
            << QRect(0, 0, 120, 160) << bubble << QList<QRect>{QRect(150, 40, 300, 80)}
            << int(BalloonSide::Below);
        QTest::newRow("bottom-left corner, right taken: above")
            << QRect(0, 640, 120, 160) << bubble << QList<QRect>{QRect(150, 640, 300, 80)}
            << int(BalloonSide::Above);
        QTest::newRow("bubble larger than the screen")
            << centre << QSize(3000, 2000) << QList<QRect>{} << int(BalloonSide::Right);
    }

    void balloonSide()
    {
        QFETCH(QRect, figure);
        QFETCH(QSize, bubble);
        QFETCH(QList<QRect>, obstacles);
        QFETCH(int, side);
        const QRect screen(0, 0, 1280, 800);
        // The mouth is taken at 35 percent of the figure's height, in the middle of its width; the
        // other placement tests use the same point.
        const QPointF mouth(figure.center().x(), figure.top() + figure.height() * 0.35);
        const BalloonMetrics m = balloonMetrics(1);
        const BalloonPlacement p = placeBalloon(bubble, figure, mouth, screen, obstacles, m);
        QCOMPARE(int(p.side), side);
        QCOMPARE(p.bubble.size(), QSizeF(bubble));
        // A bubble of 3000 by 2000 cannot lie within 1280 by 800, so the checks further down
        // cannot hold for it. Only its fixed fallback position is tested.
        if (bubble.width() > screen.width()) {
            // As near the top-left as its outline allows.
            const qreal outline = std::ceil(m.line) + 2;
            QCOMPARE(p.bubble.topLeft(), QPointF(screen.topLeft()) + QPointF(outline, outline));
            return;
        }
        QVERIFY(QRectF(screen).contains(p.bubble));
        QVERIFY(!p.bubble.intersects(QRectF(figure)));
        // The tail leaves the bubble's edge and points toward the mouth.
        QVERIFY(!p.bubble.adjusted(1, 1, -1, -1).contains(p.tip));
        // The base is where the tail starts and the tip where it ends, so a tip nearer to the
        // mouth means that the tail points the right way.
        QVERIFY(QLineF(p.tip, mouth).length() < QLineF(p.base, mouth).length());
    }

    // What must be read stays uncovered wherever the screen has room: the bubble slides
    // along a side or goes to the nearest free spot, and covers the fewest controls there.
    // Wherever the character stands, against any edge or corner or half off the screen, the
    // balloon's whole window, outline and tail included, is on the screen.
    void balloonWindowOnScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("figure");
        QTest::addColumn<int>("lines");
        // The third screen starts at x 1280, as a second monitor does, and catches placement that
        // takes the screen's origin for zero. Three screens, twelve spots and two line counts make
        // 72 rows.
        for (const QRect screen :
             {QRect(0, 0, 1024, 600), QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)}) {
            // The figure grows with the height of the screen, in whole pixels: at 800 high it is
            // 216 by 270.
            const int w = 120 * screen.height() / 443, h = 150 * screen.height() / 443;
            const int l = screen.left(), t = screen.top();
            // QRect::right() is the last column inside, one less than left plus width, hence the
            // 1. On the screen 1280 wide a figure 216 wide gets x 1064 and ends exactly at the
            // edge.
            const int r = screen.right() + 1 - w, b = screen.bottom() + 1 - h;
            const int mx = screen.center().x() - w / 2, my = screen.center().y() - h / 2;
            const QList<std::pair<const char *, QPoint>> spots{
                {"left", {l, my}},
                {"right", {r, my}},
                {"top", {mx, t}},
                {"bottom", {mx, b}},
                {"top-left", {l, t}},
                {"top-right", {r, t}},
                {"bottom-left", {l, b}},
                {"bottom-right", {r, b}},
                {"half off left", {l - w / 2, my}},
                {"half off top", {mx, t - h / 2}},
                {"half off right", {r + w / 2, my}},
                {"half off bottom", {mx, b + h / 2}}};
            for (const auto &[name, at] : spots) {
                for (const int lines : {1, 4}) {
                    QTest::newRow(qPrintable(u"%1x%2 %3, %4 lines"_s.arg(screen.width())
                                                 .arg(screen.height())
                                                 .arg(QLatin1String(name))
                                                 .arg(lines)))
                        << screen << QRect(at, QSize(w, h)) << lines;
                }
            }
        }
    }

    void balloonWindowOnScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, figure);
        QFETCH(int, lines);
        const QPointF mouth(figure.center().x(), figure.top() + figure.height() * 0.35);
        const BalloonMetrics m = balloonMetrics(screen.height() / 443.0);
        // Sizes the bubble from the metrics without laying out text. At scale 1, four lines give
        // 250 + 24 = 274 wide and 4 * 26 + 24 = 128 high.
        const QSizeF bubble(m.textWidth + 2 * m.pad, lines * (m.fontPx + 8) + 2 * m.pad);
        // With and without the main window's controls to keep off.
        for (const QList<QRect> &obstacles : {QList<QRect>{}, QList<QRect>{screen}}) {
            const BalloonPlacement p = placeBalloon(bubble, figure, mouth, screen, obstacles, m);
            const QRect window = balloonWindowRect(p, m);
            QVERIFY2(screen.contains(window), qPrintable(u"(%1,%2 %3x%4)"_s.arg(window.x())
                                                             .arg(window.y())
                                                             .arg(window.width())
                                                             .arg(window.height())));
        }
    }

    void balloonKeepsClear_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("figure");
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QList<QRect>>("obstacles");
        QTest::addColumn<int>("covered");
        QTest::addColumn<int>("unclear");
        // The main window's home, left of the problem, the clouds above and the pad below.
        for (const QRect screen :
             {QRect(0, 0, 1024, 600), QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)}) {
            // Lays out a design 644 units wide at the top of the screen, centred across it. On
            // 1280 by 800, k is about 1.81, the design is about 1163 pixels wide and it starts
            // about 58 pixels in.
            const qreal k = screen.height() / 443.0;
            const QPointF o = screen.topLeft() + QPointF((screen.width() - 644 * k) / 2, 0);
            // Turns design units into screen pixels. toAlignedRect rounds outwards, so a rectangle
            // to keep off never loses a part of a pixel.
            const auto at = [&](int x, int y, int w, int h) {
                return QRectF(o + QPointF(x, y) * k, QSizeF(w, h) * k).toAlignedRect();
            };
            const QRect figure = at(10, 200, 110, 130);
            const QList<QRect> read{at(196, 198, 428, 56), at(196, 254, 428, 44),
                                    at(330, 302, 164, 40)};
            const QList<QRect> controls{at(56, 0, 550, 188), at(200, 350, 420, 44),
                                        at(196, 402, 432, 32)};
            const QString size = u"%1x%2"_s.arg(screen.width()).arg(screen.height());
            // No spot of these screens is free of both: one control, never the problem.
            QTest::newRow(qPrintable(size + u": home"_s))
                << screen << figure << read << controls << 1 << 0;
            // One obstacle covers the screen, so the count is 1 wherever the bubble goes and only
            // the text to be read can steer it.
            QTest::newRow(qPrintable(size + u": home, controls everywhere else"_s))
                << screen << figure << read << QList<QRect>{screen} << 1 << 0;
        }
        // The two halves fill the screen, so at least one must be covered. The expected 1 means
        // that the bubble stays within one half instead of lying across the border at y 300.
        QTest::newRow("nothing but what must be read: the fewest of it")
            << QRect(0, 0, 1024, 600) << QRect(400, 200, 100, 130)
            << QList<QRect>{QRect(0, 0, 1024, 300), QRect(0, 300, 1024, 300)} << QList<QRect>{} << 0
            << 1;
    }

    void balloonKeepsClear()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, figure);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QList<QRect>, obstacles);
        QFETCH(int, covered);
        QFETCH(int, unclear);
        const QPointF mouth(figure.center().x(), figure.top() + figure.height() * 0.35);
        const BalloonMetrics m = balloonMetrics(screen.height() / 443.0);
        const QSizeF bubble(m.textWidth + 2 * m.pad, 4 * (m.fontPx + 8) + 2 * m.pad);
        // The last argument is the list of what must be read; it weighs more than the obstacles,
        // which may be covered when there is no other way.
        const BalloonPlacement p =
            placeBalloon(bubble, figure, mouth, screen, obstacles, m, keepClear);
        QVERIFY(QRectF(screen).contains(p.bubble));
        // Counts the rectangles that are touched, not the area covered. QRectF does not count a
        // shared edge as an intersection.
        int unread = 0, hit = 0;
        for (const QRect &r : keepClear)
            unread += p.bubble.intersects(QRectF(r));
        for (const QRect &r : obstacles)
            hit += p.bubble.intersects(QRectF(r));
        QCOMPARE(unread, unclear);
        QCOMPARE(hit, covered);
        QVERIFY(!p.bubble.intersects(QRectF(figure)));
    }

    // The characters stay in the top layer while a modal window is up (a window manager
    // would otherwise put them below the window that opened it) and nothing is recreated;
    // every window that shows later has them raised over it.
    void charactersStayAboveBoxes()
    {
        Genie g;
        QVERIFY(g.loaded);
        CharacterHandle &genie = g.genie;
        genie.show();
        QWindow *figure = windowTitled(QStringLiteral("genie"), false);
        QVERIFY(figure);
        QTRY_VERIFY(figure->isVisible());
        // The native id is kept for comparison: a window made anew by the platform would get
        // another one, even behind the same QWindow.
        const WId figureId = figure->winId();

        QWindow dialog;
        dialog.setModality(Qt::ApplicationModal);
        dialog.resize(200, 100);
        // The modal window is up before the character speaks, so the balloon has to appear while
        // it is open.
        dialog.show();
        dialog.requestActivate();
        genie.speak(QStringLiteral("click on the start test clowd, click on the start test clowd"));
        // The balloon's window may not exist for some time, so the lookup is repeated on each try
        // and tested for null before isVisible. The pointer is fetched only after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(QStringLiteral("genie"), true) &&
                                     windowTitled(QStringLiteral("genie"), true)->isVisible(),
                                 20000);
        QWindow *balloon = windowTitled(QStringLiteral("genie"), true);
        QVERIFY(figure->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(balloon->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(figure->winId(), figureId);
        dialog.close();
        // Closing the modal window must not cost the figure its flag, its visibility or its native
        // window either.
        QVERIFY(figure->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(figure->isVisible());
        QCOMPARE(figure->winId(), figureId);
        genie.stopAll();
    }

    // A character standing still when the layout it is mapped by changes (a window closing
    // gives the main window's back, at another origin and scale) stays whole on the screen.
    void mappingChangeKeepsTheCharacterOnScreen()
    {
        Genie g;
        QVERIFY(g.loaded);
        CharacterHandle &genie = g.genie;
        CharacterService &service = g.service;
        // Sets the position before the figure is shown; the test does not move it again, so later
        // moves come from the mapping alone.
        genie.moveTo(10, 200);
        genie.show();
        QWindow *figure = windowTitled(QStringLiteral("genie"), false);
        QVERIFY(figure);
        QTRY_VERIFY(figure->isVisible());
        const QRect room = figure->screen()->availableGeometry();
        // The origins lie near the bottom, near the right edge and beyond the top left, to push
        // the figure out in different directions. The mappings follow one another on the same
        // figure, so each starts from where the last one left it.
        for (const auto &[origin, scale] : {std::pair{QPointF(0, room.height() - 100.0), 1.5},
                                            std::pair{QPointF(room.width() - 50.0, 0), 1.0},
                                            std::pair{QPointF(-400, -400), 1.0}}) {
            service.setScreenMapping(origin, scale);
            // The window may move only once events have run, so the check is repeated until it
            // holds or times out. It asks for the whole window within the available area, which
            // leaves out space kept for task bars.
            QTRY_VERIFY2(room.contains(figure->geometry()),
                         qPrintable(QStringLiteral("%1,%2 %3x%4")
                                        .arg(figure->geometry().x())
                                        .arg(figure->geometry().y())
                                        .arg(figure->geometry().width())
                                        .arg(figure->geometry().height())));
        }
        genie.stopAll();
    }
};

// Supplies main, creates the application object that windows and fonts need, and runs the slots.
// The moc file has to be included below because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestCharacterWindow)
#include "tst_characterwindow.moc"
