// Checks the built application folder's pictures, pop sound and help file as the program
// and a person would meet them.

#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's pictures are rendered at three pixels to each layout pixel, so an island of 550 x
// 188 is stored as 1650 x 564. The two help pictures and the icon are not scaled, and rectangles
// for them must not go through scaled().
constexpr int Scale = 3;

QString appFile(const QString &name)
{
    // Only joins the name to the application folder; whether the file exists is left to the caller
    // to check.
    return QDir(nivra::test::shippedAppDir()).filePath(name);
}

// A missing or unreadable file comes back as a null image, with no error of its own; pictureFiles
// is the test that reports it by name. The common 32-bit format lets every test read pixels the
// same way, whether the file was a JPEG or a PNG.
QImage picture(const QString &name)
{
    QImage image(appFile(QStringLiteral("pics/") + name));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Rectangles in layout pixels, scaled to the rendered picture.
QRect scaled(const QRect &layout)
{
    // Corner and size are both multiplied: the first cloud's (12, 78, 128, 100) becomes (36, 234,
    // 384, 300).
    return QRect(layout.topLeft() * Scale, layout.size() * Scale);
}

// QRect's right() and bottom() are the last pixels inside the area, hence the <= in the loops. The
// area must lie inside the image and must not be empty, since its size is the divisor.
double meanGrey(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(area.width()) * area.height());
}

// One dark pixel decides the result, where meanGrey would average it away. An empty area gives
// 255, the starting value.
int minGrey(const QImage &image, const QRect &area)
{
    int lowest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lowest = std::min(lowest, qGray(image.pixel(x, y)));
    return lowest;
}

// The three states of one cloud share a single place: the top left corner on the island, in layout
// pixels.
struct CloudFiles
{
    const char *normal, *hover, *pressed;
    QPoint at;
};

// Clouds stand 134 px apart and are 128 wide, which leaves 6 px between neighbours; the last ends
// at 542 of the island's 550. cloudStates picks an entry by its index, so the order here must
// match its rows.
const CloudFiles Clouds[] = {
    {"start.jpg", "start2.jpg", "start3.jpg", {12, 78}},
    {"library.jpg", "library2.jpg", "lib3.jpg", {146, 78}},
    {"edit.jpg", "edit2.jpg", "edit3.jpg", {280, 78}},
    {"name.jpg", "name2.jpg", "name3.jpg", {414, 78}},
};
const QSize CloudSize(128, 100);

// The top of a cloud's plum outline in its middle columns: dark where the island is not.
int cloudTop(const QImage &cloud, const QImage &islandCrop)
{
    // Rows are tried from the top down, so the first one with enough outline in it is the answer,
    // in rendered pixels.
    for (int y = 0; y < cloud.height(); ++y) {
        int dark = 0;
        // Columns 40 to 87 of the layout are 144 rendered columns. The island's own dark pixels
        // are left out, or the background would be taken for outline.
        for (int x = 40 * Scale; x < 88 * Scale; ++x)
            if (qGray(cloud.pixel(x, y)) < 90 && qGray(islandCrop.pixel(x, y)) >= 90)
                ++dark;
        // More than 60 of the 144 columns must be dark, so a few stray pixels do not pass for the
        // outline.
        if (dark > 20 * Scale)
            return y;
    }
    // No row qualified; cloudStates rejects this value for the normal picture before it measures
    // from it.
    return -1;
}

} // namespace

// Qt Test calls a slot ending in _data first, then runs the slot it is named after once for each
// row. Column names and types must agree with the QFETCH lines.
class tst_pics : public QObject
{
    Q_OBJECT

private slots:
    void pictureFiles_data();
    void pictureFiles();
    void cloudBlendsIntoIsland_data();
    void cloudBlendsIntoIsland();
    void cloudStates_data();
    void cloudStates();
    void islandLeavesPlainPanels_data();
    void islandLeavesPlainPanels();
    void padWellsAreLight();
    void helpPicturesSitOnThePage_data();
    void helpPicturesSitOnThePage();
    void helpPadShowsItsDigits();
    void iconIsTransparentAroundTheBadge();
    void popIsShortSoftMonoPcm();
    void helpLinksResolve();
    void helpNamesEveryCommand_data();
    void helpNamesEveryCommand();
};

void tst_pics::pictureFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("island") << u"island.jpg"_s << QSize(550, 188) * Scale;
    // Four clouds in three states give twelve rows, each named after its file, so a failure points
    // at the picture.
    for (const CloudFiles &c : Clouds)
        for (const char *file : {c.normal, c.hover, c.pressed})
            QTest::newRow(file) << QString::fromLatin1(file) << CloudSize * Scale;
    QTest::newRow("pad") << u"pad.jpg"_s << QSize(420, 44) * Scale;
    QTest::newRow("about1") << u"about1.jpg"_s << QSize(96, 96) * Scale;
    QTest::newRow("about2") << u"about2.jpg"_s << QSize(360, 24) * Scale;
    QTest::newRow("about3") << u"about3.jpg"_s << QSize(360, 24) * Scale;
    QTest::newRow("icon") << u"nivra.png"_s << QSize(256, 256);
    QTest::newRow("help island") << u"help-island.jpg"_s << QSize(550, 188);
    QTest::newRow("help pad") << u"help-pad.jpg"_s << QSize(420, 44);
}

void tst_pics::pictureFiles()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image = picture(name);
    // Checked before the size, so that a file which did not load is reported by name and not as a
    // wrong size.
    QVERIFY2(!image.isNull(), qPrintable(name + u" is missing or unreadable"_s));
    QCOMPARE(image.size(), size);
}

void tst_pics::cloudBlendsIntoIsland_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    for (const CloudFiles &c : Clouds)
        for (const char *file : {c.normal, c.hover, c.pressed})
            QTest::newRow(file) << QString::fromLatin1(file) << c.at;
}

// The window lays each cloud over the island; its edge must not show a seam.
void tst_pics::cloudBlendsIntoIsland()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    const QImage cloud = picture(name);
    // Cuts out the part of the island that the cloud covers. Both pictures must have the same
    // size, because one block rectangle is used to read both.
    const QImage crop = picture(u"island.jpg"_s).copy(scaled(QRect(at, CloudSize)));
    QCOMPARE(cloud.size(), crop.size());
    // Compared a layout pixel (3 x 3 rendered pixels) at a time, so that the two pictures'
    // own JPEG noise does not count; a seam would.
    int worst = 0;
    double total = 0;
    int count = 0;
    const int w = cloud.width() / Scale, h = cloud.height() / Scale;
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx) {
            // Only the outermost ring of blocks is compared: of 128 x 100 blocks, 452 remain.
            // Inside it the cloud is meant to differ from the island.
            if (bx > 0 && bx < w - 1 && by > 0 && by < h - 1)
                continue;
            const QRect block(bx * Scale, by * Scale, Scale, Scale);
            const int d = qRound(std::abs(meanGrey(cloud, block) - meanGrey(crop, block)));
            worst = std::max(worst, d);
            total += d;
            ++count;
        }
    // The mean finds a slight shift of tone along the whole edge; the worst block finds a short
    // break that the mean would hide.
    QVERIFY2(total / count < 3, qPrintable(u"mean edge difference %1"_s.arg(total / count)));
    QVERIFY2(worst < 16, qPrintable(u"worst edge difference %1"_s.arg(worst)));
}

void tst_pics::cloudStates_data()
{
    QTest::addColumn<int>("cloud");
    QTest::newRow("start") << 0;
    QTest::newRow("library") << 1;
    QTest::newRow("edit") << 2;
    QTest::newRow("name") << 3;
}

// Hover lifts the cloud and brightens it; pressed sinks it 2 px and darkens it.
void tst_pics::cloudStates()
{
    QFETCH(int, cloud);
    const CloudFiles &c = Clouds[cloud];
    const QImage crop = picture(u"island.jpg"_s).copy(scaled(QRect(c.at, CloudSize)));
    const QImage normal = picture(QString::fromLatin1(c.normal));
    const QImage hover = picture(QString::fromLatin1(c.hover));
    const QImage pressed = picture(QString::fromLatin1(c.pressed));

    const int top = cloudTop(normal, crop);
    // Rules out both -1, no outline found, and 0, an outline that touches the upper edge.
    QVERIFY(top > 0);
    // A lift of 3 layout pixels is 9 rendered ones, give or take 2: with a normal top at row 30,
    // hover must start between rows 19 and 23.
    QVERIFY(qAbs(top - cloudTop(hover, crop) - 3 * Scale) <= 2);
    QVERIFY(qAbs(cloudTop(pressed, crop) - top - 2 * Scale) <= 2);

    const QRect all = normal.rect();
    // The means must differ by more than 2 grey levels, so that tiny compression differences
    // cannot pass for a change of state.
    QVERIFY(meanGrey(hover, all) > meanGrey(normal, all) + 2);
    QVERIFY(meanGrey(pressed, all) < meanGrey(normal, all) - 2);
}

void tst_pics::islandLeavesPlainPanels_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("lightest");
    QTest::newRow("lblChapter") << QRect(14, 8, 260, 28) << 235;
    const char *counters[] = {"txtRight", "txtWrong", "txtTotal", "txtScore"};
    // The counters repeat every 66 px: the text areas start at x = 289, 355, 421 and 487, and the
    // last ends at 535, inside the island.
    for (int i = 0; i < 4; ++i)
        QTest::newRow(counters[i]) << QRect(282 + 66 * i + 7, 6 + 30, 48, 28) << 245;
}

// The program draws text over these places: they must be calm and light.
void tst_pics::islandLeavesPlainPanels()
{
    QFETCH(QRect, area);
    QFETCH(int, lightest);
    const QImage island = picture(u"island.jpg"_s);
    // One layout pixel is trimmed from each side, so the panel's blurred rim does not count.
    const QRect inner = scaled(area).adjusted(Scale, Scale, -Scale, -Scale);
    QVERIFY2(minGrey(island, inner) >= lightest,
             qPrintable(QString::number(minGrey(island, inner))));
}

void tst_pics::padWellsAreLight()
{
    const QImage pad = picture(u"pad.jpg"_s);
    for (int i = 0; i < 10; ++i) {
        // Keys are 41 px apart and 40 wide, so the tenth starts at 373 and ends at 413 of 420.
        // Trimming 3 px from each side leaves 34 x 30 layout pixels of the well.
        const QRect key = scaled(QRect(4 + 41 * i, 4, 40, 36))
                              .adjusted(3 * Scale, 3 * Scale, -3 * Scale, -3 * Scale);
        QVERIFY2(minGrey(pad, key) > 220, qPrintable(QString::number(i)));
    }
    // the board around the wells is darker, so the keys stand out
    QVERIFY(meanGrey(pad, QRect(30, 123, 1200, 2)) < 160);
}

void tst_pics::helpPicturesSitOnThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("help island") << u"help-island.jpg"_s;
    QTest::newRow("help pad") << u"help-pad.jpg"_s;
}

// The help page is light: its pictures keep no dark corners from the window's black.
void tst_pics::helpPicturesSitOnThePage()
{
    QFETCH(QString, name);
    const QImage image = picture(name);
    const int w = image.width(), h = image.height();
    // The help pictures are not scaled, so these are 3 x 3 squares of the file's own pixels.
    for (const QRect corner : {QRect(0, 0, 3, 3), QRect(w - 3, 0, 3, 3), QRect(0, h - 3, 3, 3),
                               QRect(w - 3, h - 3, 3, 3)})
        QVERIFY2(minGrey(image, corner) > 230, qPrintable(QString::number(minGrey(image, corner))));
}

// The help's pad shows what the learner sees: a digit on every key.
void tst_pics::helpPadShowsItsDigits()
{
    const QImage pad = picture(u"help-pad.jpg"_s);
    for (int i = 0; i < 10; ++i) {
        // The 12 px box is centred in the 40 px key, with 14 px on either side; for the first key
        // it covers x 18 to 29.
        const QRect middle(4 + 41 * i + 14, 14, 12, 14);
        // A single dark pixel is enough: the check shows that there is ink on the key, not which
        // digit it is.
        QVERIFY2(minGrey(pad, middle) < 100, qPrintable(QString::number(i)));
    }
}

void tst_pics::iconIsTransparentAroundTheBadge()
{
    const QImage icon = picture(u"nivra.png"_s);
    QVERIFY(icon.hasAlphaChannel());
    // The probes lie 2 px in from opposite corners of the 256 x 256 icon, and then in its centre.
    QCOMPARE(qAlpha(icon.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(icon.pixel(253, 253)), 0);
    QCOMPARE(qAlpha(icon.pixel(128, 128)), 255);
}

void tst_pics::popIsShortSoftMonoPcm()
{
    QFile file(appFile(u"pop.wav"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The reads below use fixed offsets without a bounds check, so the file must be longer than
    // its 44-byte header.
    QVERIFY(wav.size() > 44);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    QCOMPARE(u32(4), quint32(wav.size() - 8));
    QCOMPARE(u16(20), quint16(1));     // PCM
    QCOMPARE(u16(22), quint16(1));     // mono
    QCOMPARE(u32(24), quint32(22050)); // Hz
    QCOMPARE(u16(34), quint16(16));    // bits
    // The samples must follow the plain header directly: any extra chunk would move them away from
    // byte 44, where the loop below starts.
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(40), quint32(wav.size() - 44));

    // Two bytes for each mono sample. The limits of 0.1 and 0.15 s allow 2205 to 3307 samples.
    const int count = (wav.size() - 44) / 2;
    const double seconds = count / 22050.0;
    QVERIFY2(seconds >= 0.1 && seconds <= 0.15, qPrintable(QString::number(seconds)));
    double peak = 0, sum = 0;
    for (int i = 0; i < count; ++i) {
        // The cast restores the sign, so the samples run from -1 to just under 1.
        const double v = qint16(u16(44 + 2 * i)) / 32768.0;
        peak = std::max(peak, std::abs(v));
        sum += v;
    }
    QVERIFY2(peak > 0.3 && peak < 0.8, qPrintable(QString::number(peak))); // audible, never harsh
    QVERIFY(std::abs(sum / count) < 0.01);                                 // no offset to thump
    // starts and ends in silence, so it never clicks
    QVERIFY(std::abs(qint16(u16(44))) < 100);
    QVERIFY(std::abs(qint16(u16(44 + 2 * (count - 1)))) < 100);
}

void tst_pics::helpLinksResolve()
{
    QFile file(appFile(u"MATH.HLP"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QSet<QString> anchors;
    // A set, so a name used twice counts once.
    for (auto it = QRegularExpression(u"<a name=\"([^\"]+)\""_s).globalMatch(html); it.hasNext();)
        anchors.insert(it.next().captured(1));
    QVERIFY(anchors.contains(u"contents"_s));
    // the help viewer drops an anchor that holds no text, and a link to it goes nowhere
    QVERIFY(!html.contains(QRegularExpression(u"<a name=\"[^\"]*\">\\s*</a>"_s)));
    int links = 0;
    for (auto it = QRegularExpression(u"href=\"#([^\"]+)\""_s).globalMatch(html); it.hasNext();
         ++links) {
        // The pattern takes only links within the page and captures the name after the #, ready to
        // compare with the anchors.
        const QString target = it.next().captured(1);
        QVERIFY2(anchors.contains(target), qPrintable(target));
    }
    // There must be more links than distinct anchors. As "contents" is among the anchors, this
    // also fails for a page on which no link was matched.
    QVERIFY(links > anchors.size());
    for (auto it = QRegularExpression(u"<img src=\"([^\"]+)\""_s).globalMatch(html);
         it.hasNext();) {
        const QString source = it.next().captured(1);
        QVERIFY2(QFile::exists(appFile(source)), qPrintable(source));
    }
}

void tst_pics::helpNamesEveryCommand_data()
{
    QTest::addColumn<QString>("caption");
    // Captions are spelled as in the page's HTML source, which is why the Back and Next buttons
    // appear with escaped angle brackets.
    const char *captions[] = {
        // the island and the main window's buttons
        "Start Test", "Library", "Edit", "Name", "Right", "Wrong", "Total", "Score", "Tell Nivra",
        "I Give Up", "Ask Nivra To Repeat Problem", "Exit",
        // the main window's menus
        "Open A Problem Library", "Print Test Results",
        "Print List Of Currently Displayed Test Problems", "Print Test Sheets", "Print Flashcards",
        "Print Side One Of Flashcards", "Print Side Two Of Flash Cards", "Open Nivra Speaks Window",
        "Take The Big Test", "End", "Select Library", "Edit Math Problem Libraries",
        "Change Nivra's Appearance", "Hide Nivra", "Show Nivra",
        "Review Problems Missed In This Test", "Change Friend's Name", "Contents", "About",
        // the other windows
        "Select All Problems In Library And Leave", "Choose Size Of Test And Leave",
        "All Math Problems And Exit", "Select Size Of Test From All Libraries",
        "Create Times Tables", "5 Seconds", "45 Seconds", "Pause", "Continue", "Check Answers",
        "Save", "Open", "Print", "Save File Before Exit??", "First", "&lt;Back&lt;", "&gt;Next&gt;",
        "Last", "New", "Cancel", "Lock", "Delete", "Show All Problems",
        "Create New Problem Library", "Delete Problem Library", "Delete Library And All Contents",
        "Nivra Speak", "Update And Leave", "OK"};
    for (const char *caption : captions)
        QTest::newRow(caption) << QString::fromUtf8(caption);
}

void tst_pics::helpNamesEveryCommand()
{
    QFETCH(QString, caption);
    QFile file(appFile(u"MATH.HLP"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and runs of spaces into one space, so a caption wrapped in
    // the source still matches. The whole bold or quoted text must match: "Print" is not found in
    // a bold "Print Flashcards".
    const QString html = QString::fromUtf8(file.readAll()).simplified();
    // a command is named in bold, a message in quotes, as the window shows it
    QVERIFY(html.contains(u"<b>"_s + caption + u"</b>"_s) || html.contains(u'"' + caption + u'"'));
}

// QImage needs no window or screen, so the core application object is enough here.
QTEST_GUILESS_MAIN(tst_pics)
#include "tst_pics.moc"
