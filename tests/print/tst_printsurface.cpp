/*
 * Checks the print surface from composing to output: where lines land on pages, how the page size
 * is chosen, how pages are painted, and how documents are saved, loaded and exported to PDF. Most
 * layout tests build a document through composed(), which wraps the drawing calls in beginDocument
 * and endDocument, and then examine its items in twips. The golden cases instead replay a script
 * from disk and compare a text dump of the result. The file tests share one temporary directory
 * and also check that a failed load or save leaves the earlier document or file as it was.
 */
#include "printsurface.h"
#include "printtestutil.h"
#include "testsupport.h"
#include "zptformat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// The test data root comes from the environment. With the variable unset the path becomes
// "/print", and goldenLayout_data() fails if it finds no case directories there.
QString dataDir()
{
    return QString::fromLocal8Bit(qgetenv("NIVRA_TEST_DATA")) + QStringLiteral("/print");
}

// Works in one pass, so a character produced by an escape is not read again: two backslashes
// followed by n give one backslash and the letter n. A backslash at the very end is kept, and one
// before an unlisted character is dropped.
QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\' || i + 1 == text.size()) {
            out += text.at(i);
            continue;
        }
        const QChar c = text.at(++i);
        out += c == u'f'   ? QChar(0x0c)
               : c == u'n' ? QChar(u'\n')
               : c == u'r' ? QChar(u'\r')
               : c == u's' ? QChar(u' ')
                           : c;
    }
    return out;
}

// Runs a case's compose.txt: one surface operation a line ("para TEXT", "align 2", "pos X Y",
// "repeat N para Line %n", ...); \f, \n, \r and \s stand for a form feed, the two line-break
// characters and a blank.
bool runScript(PrintSurface &surface, const QString &path, QString *error)
{
    QFile f(path);
    // Text mode turns CRLF into a plain newline, so a script saved with either line ending is read
    // alike.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        if (raw.isEmpty() || raw.startsWith(u'#'))
            continue;
        int repeat = 1;
        QString line = raw;
        if (line.startsWith(QStringLiteral("repeat "))) {
            const qsizetype sp = line.indexOf(u' ', 7);
            repeat = line.mid(7, sp - 7).toInt();
            line = line.mid(sp + 1);
        }
        // An operation without an argument has no blank: sp is -1, left(-1) returns the whole line
        // and arg stays empty. A bare "para" therefore adds an empty paragraph, which an empty
        // script line cannot do because it is skipped above.
        const qsizetype sp = line.indexOf(u' ');
        const QString op = line.left(sp);
        const QString arg = sp < 0 ? QString() : line.mid(sp + 1);
        // Numbers are taken from the raw argument, so %n has an effect in text operations but not
        // in page, align, font or pos.
        const QStringList nums = arg.split(u' ');
        for (int n = 1; n <= repeat; ++n) {
            // %n is replaced before the escapes are resolved. Without a repeat prefix n is 1, so
            // %n then becomes 1.
            const QString text =
                unescape(QString(arg).replace(QStringLiteral("%n"), QString::number(n)));
            if (op == u"page")
                surface.setPageSize(QSize(nums.value(0).toInt(), nums.value(1).toInt()));
            else if (op == u"begin")
                surface.beginDocument();
            else if (op == u"end")
                surface.endDocument();
            else if (op == u"header")
                surface.setHeader(text);
            else if (op == u"footer")
                surface.setFooter(text);
            else if (op == u"para")
                surface.addParagraph(text);
            else if (op == u"text")
                surface.addText(text);
            else if (op == u"align")
                surface.setAlignment(arg.toInt());
            else if (op == u"font")
                surface.setFontSize(arg.toDouble());
            else if (op == u"pos")
                surface.setPosition(nums.value(0).toInt(), nums.value(1).toInt());
            else {
                *error = QStringLiteral("unknown operation: ") + raw;
                // Stopping here makes a misspelt operation fail its case instead of quietly
                // dropping a step from the layout.
                return false;
            }
        }
    }
    return true;
}

// Writes one line per item, such as "720 720 100 276 a200 f240 bold|ok": left, top, width, height,
// ascent, font size and text, all lengths in twips. Pages are counted from 1 here but from 0 in
// the document. Any change to this format makes the stored layout.txt files differ.
QString dump(const PrintDocument &doc)
{
    QString out =
        QStringLiteral("size %1 %2\n").arg(doc.pageSize().width()).arg(doc.pageSize().height());
    for (int p = 0; p < doc.pageCount(); ++p) {
        out += QStringLiteral("page %1\n").arg(p + 1);
        for (const PrintItem &i : doc.page(p).items)
            out += QStringLiteral("%1 %2 %3 %4 a%5 f%6%7|%8\n")
                       .arg(i.rect.x())
                       .arg(i.rect.y())
                       .arg(i.rect.width())
                       .arg(i.rect.height())
                       .arg(i.ascent)
                       .arg(i.fontTwips)
                       .arg(i.bold ? QStringLiteral(" bold") : QString())
                       .arg(i.text);
    }
    return out;
}

// Returns the document by value, so it outlives the local surface it was composed on. The callback
// runs after beginDocument, which resets the font size and header, so settings made inside it hold
// for this document.
PrintDocument composed(const std::function<void(PrintSurface &)> &compose,
                       QSize page = PrintSurface::LetterTwips)
{
    PrintSurface s(page);
    s.setPreview(true);
    s.beginDocument();
    compose(s);
    s.endDocument();
    return s.document();
}

PrintDocument sampleDocument()
{
    return composed([](PrintSurface &s) {
        s.setAlignment(1);
        s.setHeader(QStringLiteral("These Are The Answers For Library:    Division"));
        s.setAlignment(2);
        for (int n = 1; n <= 90; ++n)
            s.addParagraph(QStringLiteral("%1)     %2 \u00f7 3 = %3").arg(n).arg(3 * n).arg(n));
        s.addText(QStringLiteral("\f"));
        s.setFontSize(30);
        s.setPosition(1440, 1440);
        s.addParagraph(QStringLiteral("7 + 5 = "));
    });
}

// Lowest byte first: 720, which is 0x2D0, gives D0 02 00 00. The explicit length keeps the zero
// bytes, and the array has no terminator to stop at.
QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// Hands back its input, not what reached the disk, so a caller can write a file and keep the
// expected content in one expression.
QByteArray writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return bytes;
}

} // namespace

// Qt Test calls each _data slot before the slot it is named after, and QFETCH then reads the
// current row by column name, so names and types must match on both sides.
class TestPrintSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void goldenLayout_data();
    void goldenLayout();
    void headerOnEveryPageAndBodyInsideMargins();
    void alignmentAndPositions_data();
    void alignmentAndPositions();
    void formFeedStartsPage();
    void emptyAndBlankParagraphsTakeALine();
    void designSettings();
    void pageSizeFromLocale_data();
    void pageSizeFromLocale();
    void pageSizeFromEnvironment_data();
    void pageSizeFromEnvironment();
    void paragraphGroupStandsOnOnePage_data();
    void paragraphGroupStandsOnOnePage();
    void showPageAnyNumber();
    void paintedPageHasInk();

    void saveLoadRoundTrip_data();
    void saveLoadRoundTrip();
    void badFilesRefused_data();
    void badFilesRefused();
    void failedSaveKeepsExistingFile();
    void pdfTextEqualsDocument();

private:
    // Shared by the tests and removed with this object. Each test uses its own file names, and the
    // rows of one test overwrite each other's file. failedSaveKeepsExistingFile() lists "kept*"
    // here, so other tests must not create names with that start.
    QTemporaryDir m_tmp;
};

// Qt Test runs this first and skips the tests if it fails. QFontInfo reports the font actually
// found, not the one asked for; another font would have other widths and heights, and the golden
// layouts would differ for that reason alone.
void TestPrintSurface::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // The layout is measured in Liberation Serif, which stands in for Times New Roman.
    QCOMPARE(QFontInfo(PrintDocument::font(240, false)).family(),
             QStringLiteral("Liberation Serif"));
}

void TestPrintSurface::goldenLayout_data()
{
    QTest::addColumn<QString>("dir");
    const QDir root(dataDir());
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A wrong data directory has to fail here rather than pass with no rows.
    QVERIFY(!cases.isEmpty());
    // Directories without a compose.txt are passed over, so the folder can hold other data too.
    for (const QString &c : cases)
        if (QFile::exists(root.filePath(c + QStringLiteral("/compose.txt"))))
            QTest::newRow(qPrintable(c)) << root.filePath(c);
}

void TestPrintSurface::goldenLayout()
{
    QFETCH(QString, dir);
    PrintSurface surface(PrintSurface::LetterTwips);
    QString error;
    QVERIFY2(runScript(surface, dir + QStringLiteral("/compose.txt"), &error), qPrintable(error));
    const QString actual = dump(surface.document());
    const QString expectedPath = dir + QStringLiteral("/layout.txt");
    // With this variable set, the current layout replaces the expected one before it is read back,
    // so the comparison passes and the change has to be judged by looking at the rewritten
    // layout.txt.
    if (qEnvironmentVariableIsSet("NIVRA_UPDATE_GOLDEN"))
        writeFile(expectedPath, actual.toUtf8());
    QFile f(expectedPath);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(expectedPath));
    const QStringList expected = QString::fromUtf8(f.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    // Comparing line by line makes a failure show the first line that differs. The loop ends with
    // the shorter list, so the size check after it catches missing or extra lines at the end.
    for (qsizetype i = 0; i < qMin(expected.size(), got.size()); ++i)
        QCOMPARE(got.at(i), expected.at(i));
    QCOMPARE(got.size(), expected.size());
}

void TestPrintSurface::headerOnEveryPageAndBodyInsideMargins()
{
    const QString header = QStringLiteral("Sam's Test Sheet For Library: Addition");
    const PrintDocument doc = composed([&](PrintSurface &s) {
        s.setAlignment(2);
        s.setHeader(header);
        for (int n = 1; n <= 200; ++n)
            s.addParagraph(QStringLiteral("%1)  _________________________________").arg(n));
    });
    QVERIFY(doc.pageCount() >= 4);
    const int bottom = PrintSurface::LetterTwips.height() - PrintSurface::Margin;
    int lines = 0;
    int lastY = 0;
    for (const PrintPage &page : doc.pages()) {
        QVERIFY(!page.items.isEmpty());
        const PrintItem &top = page.items.first();
        QCOMPARE(top.text, header);
        QVERIFY(top.bold);
        QCOMPARE(top.rect.y(), PrintSurface::Margin);
        // The header is the first item of each page, so the body starts at index 1.
        for (const PrintItem &item : page.items.mid(1)) {
            QVERIFY(!item.bold);
            // QRect::bottom() is top + height - 1, so being greater than it means the line starts
            // at or below the header's lower edge. The next check adds y and height itself to get
            // the true edge.
            QVERIFY(item.rect.top() > top.rect.bottom());
            QVERIFY2(item.rect.y() + item.rect.height() <= bottom, qPrintable(item.text));
            // Kept after the loop to show where the page's last line ends. The last page is exempt
            // from the fullness check because it may be partly empty.
            lastY = item.rect.y() + item.rect.height();
            ++lines;
        }
        // A page is full: one more line would have crossed the bottom margin.
        if (&page != &doc.pages().last())
            QVERIFY(lastY + page.items.last().rect.height() > bottom);
    }
    // Catches a line lost or repeated at a page break, which the checks on single pages would
    // miss.
    QCOMPARE(lines, 200);
}

void TestPrintSurface::alignmentAndPositions_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expectLeft");   // -1: not checked
    QTest::addColumn<int>("expectRight");  // -1: not checked
    QTest::addColumn<int>("expectCentre"); // -1: not checked
    const int right = PrintSurface::LetterTwips.width() - PrintSurface::Margin;
    // An x of -1 means that setPosition is not called, so the paragraph starts at the default
    // place.
    QTest::newRow("left at margin") << 0 << -1 << -1 << PrintSurface::Margin << -1 << -1;
    QTest::newRow("right at margin") << 1 << -1 << -1 << -1 << right << -1;
    QTest::newRow("centred on page")
        << 2 << -1 << -1 << -1 << -1 << PrintSurface::LetterTwips.width() / 2;
    QTest::newRow("left at position") << 0 << 1440 << 5040 << 1440 << -1 << -1;
    // A position narrows the space to what lies between x and the right margin, and centring uses
    // the middle of that, not of the page.
    QTest::newRow("centred after position") << 2 << 1440 << 8640 << -1 << -1 << (1440 + right) / 2;
    // 14400 lies beyond the 12240 twips of the page width, yet the line must still end at the
    // right margin.
    QTest::newRow("right past the page") << 1 << 14400 << 1080 << -1 << right << -1;
    QTest::newRow("unknown code is left") << 7 << -1 << -1 << PrintSurface::Margin << -1 << -1;
}

void TestPrintSurface::alignmentAndPositions()
{
    QFETCH(int, alignment);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expectLeft);
    QFETCH(int, expectRight);
    QFETCH(int, expectCentre);
    const PrintDocument doc = composed([&](PrintSurface &s) {
        s.setAlignment(alignment);
        if (x >= 0)
            s.setPosition(x, y);
        s.addParagraph(QStringLiteral("12 x 12 = "));
        s.addParagraph(QStringLiteral("next"));
    });
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.page(0).items.size(), 2);
    const QRect r = doc.page(0).items.first().rect;
    // The text was added with a blank at its end, and the item holds it without one.
    QCOMPARE(doc.page(0).items.first().text, QStringLiteral("12 x 12 ="));
    if (y >= 0)
        QCOMPARE(r.y(), y);
    if (expectLeft >= 0)
        QCOMPARE(r.x(), expectLeft);
    // One twip of slack allows for rounding of the measured width, and for the halving in the
    // centre check below.
    if (expectRight >= 0)
        QVERIFY2(qAbs(r.x() + r.width() - expectRight) <= 1, qPrintable(QString::number(r.x())));
    if (expectCentre >= 0)
        QVERIFY2(qAbs(r.x() + r.width() / 2 - expectCentre) <= 1,
                 qPrintable(QString::number(r.x())));
    // The place applies to the next paragraph only; the one after flows below it.
    const QRect next = doc.page(0).items.at(1).rect;
    QCOMPARE(next.y(), r.y() + r.height());
}

// Text added in pieces continues the same line, and a form feed may stand alone or inside a text:
// "halves" closes page two and "three" opens page three. The header comes back on each page. The
// expected line is "twohalves", although the first piece ends in a blank.
void TestPrintSurface::formFeedStartsPage()
{
    const PrintDocument doc = composed([](PrintSurface &s) {
        s.setHeader(QStringLiteral("Cards"));
        s.addParagraph(QStringLiteral("one"));
        s.addText(QStringLiteral("\f"));
        s.addText(QStringLiteral("two "));
        s.addText(QStringLiteral("halves\fthree"));
    });
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(test::documentPageTexts(doc),
             (QList<QStringList>{{QStringLiteral("Cards"), QStringLiteral("one")},
                                 {QStringLiteral("Cards"), QStringLiteral("twohalves")},
                                 {QStringLiteral("Cards"), QStringLiteral("three")}}));
}

void TestPrintSurface::emptyAndBlankParagraphsTakeALine()
{
    const PrintDocument doc = composed([](PrintSurface &s) {
        s.addParagraph(QStringLiteral("a"));
        s.addParagraph(QStringLiteral(" "));
        s.addParagraph(QString());
        s.addParagraph(QStringLiteral("b"));
    });
    const QList<PrintItem> &items = doc.page(0).items;
    // Blank and empty paragraphs leave no item, so "b" is at index 1. They still take their
    // height: "a" is on the first line, the two gaps fill the second and third, and "b" starts
    // three line heights below "a".
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(1).rect.y() - items.at(0).rect.y(), 3 * items.at(0).rect.height());
}

void TestPrintSurface::designSettings()
{
    PrintSurface s(PrintSurface::LetterTwips);
    // Twips are 1/1440 inch, so 12240 by 15840 is 8.5 by 11 inches.
    QCOMPARE(s.pageWidth(), 12240);
    QCOMPARE(s.pageHeight(), 15840);
    QCOMPARE(s.fontSize(), 12.0);
    QCOMPARE(s.displaySize(), QSize(4095, 5295));
    QCOMPARE(s.shownPage(), 0);
    // Both are set before the document begins to tell apart what beginDocument resets and what it
    // keeps.
    s.setFontSize(30);
    s.setAlignment(2);
    s.beginDocument();
    // Font size and header belong to a document; the alignment is the surface's.
    QCOMPARE(s.fontSize(), 12.0);
    QCOMPARE(s.alignment(), 2);
    s.addParagraph(QStringLiteral("x"));
    // A point is 20 twips, so the default 12 points give 240; had the 30 points survived, this
    // would be 600.
    QCOMPARE(s.document().page(0).items.first().fontTwips, 240);
    QCOMPARE(s.document().page(0).items.first().rect.y(), PrintSurface::Margin);
}

void TestPrintSurface::pageSizeFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSize>("page");
    QTest::newRow("C") << QStringLiteral("C") << PrintSurface::LetterTwips;
    QTest::newRow("en_US") << QStringLiteral("en_US") << PrintSurface::LetterTwips;
    QTest::newRow("fr_CA") << QStringLiteral("fr_CA") << PrintSurface::LetterTwips;
    QTest::newRow("es_MX") << QStringLiteral("es_MX") << PrintSurface::LetterTwips;
    QTest::newRow("en_GB") << QStringLiteral("en_GB") << PrintSurface::A4Twips;
    QTest::newRow("de_DE") << QStringLiteral("de_DE") << PrintSurface::A4Twips;
    QTest::newRow("ja_JP") << QStringLiteral("ja_JP") << PrintSurface::A4Twips;
}

// The locale is passed in, so the settings of the machine running the test play no part.
void TestPrintSurface::pageSizeFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QSize, page);
    QCOMPARE(PrintSurface::localePageSize(QLocale(locale)), page);
}

// The rows fix the order of lookup: LC_ALL, then LC_PAPER, then LANG. The first one with a value
// decides alone, and the encoding after the dot does not matter.
void TestPrintSurface::pageSizeFromEnvironment_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QSize>("page");
    const QSize letter = PrintSurface::LetterTwips, a4 = PrintSurface::A4Twips;
    QTest::newRow("LC_PAPER US, LANG German")
        << QStringList{u"LC_PAPER=en_US.UTF-8"_s, u"LANG=de_DE.UTF-8"_s} << letter;
    QTest::newRow("LC_PAPER German, LANG US")
        << QStringList{u"LC_PAPER=de_DE"_s, u"LANG=en_US"_s} << a4;
    QTest::newRow("LC_ALL overrides LC_PAPER")
        << QStringList{u"LC_ALL=de_DE.UTF-8"_s, u"LC_PAPER=en_US.UTF-8"_s, u"LANG=en_US"_s} << a4;
    QTest::newRow("LC_ALL US over German paper")
        << QStringList{u"LC_ALL=en_US.UTF-8"_s, u"LC_PAPER=de_DE.UTF-8"_s} << letter;
    QTest::newRow("empty LC_ALL is unset")
        << QStringList{u"LC_ALL="_s, u"LC_PAPER=en_GB.UTF-8"_s, u"LANG=en_US"_s} << a4;
    QTest::newRow("LANG only, German") << QStringList{u"LANG=de_DE.UTF-8"_s} << a4;
    QTest::newRow("LANG only, Canada") << QStringList{u"LANG=fr_CA.UTF-8"_s} << letter;
    // C.UTF-8 counts as a value and means Letter, so the German LANG behind it is not consulted.
    QTest::newRow("C.UTF-8 paper") << QStringList{u"LC_PAPER=C.UTF-8"_s, u"LANG=de_DE"_s} << letter;
    QTest::newRow("POSIX") << QStringList{u"LC_ALL=POSIX"_s, u"LC_PAPER=de_DE"_s} << letter;
    QTest::newRow("none set") << QStringList{} << letter;
}

void TestPrintSurface::pageSizeFromEnvironment()
{
    QFETCH(QStringList, variables);
    QFETCH(QSize, page);
    // Starts empty, so no variable of the running process gets in.
    QProcessEnvironment env;
    // Splits at the first equals sign. "LC_ALL=" inserts the name with an empty value, which is
    // how the row for an empty variable differs from one that leaves it out.
    for (const QString &v : variables)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    QCOMPARE(PrintSurface::environmentPageSize(env), page);
}

void TestPrintSurface::paragraphGroupStandsOnOnePage_data()
{
    QTest::addColumn<int>("before"); // lines left free on the first page before the group
    QTest::addColumn<int>("group");  // lines in the group, as a share of a page: -1 a page more
    QTest::addColumn<int>("firstPageLines"); // group lines on the first page
    QTest::newRow("fits") << 5 << 3 << 3;
    QTest::newRow("just fits") << 3 << 3 << 3;
    // Three lines do not fit in the two left, so the whole group moves and none of it stays on the
    // first page.
    QTest::newRow("one short: the next page") << 2 << 3 << 0;
    // A group of one line more than a page fits nowhere whole, so it starts at once and uses the
    // two free lines.
    QTest::newRow("taller than a page flows on") << 2 << -1 << 2;
}

void TestPrintSurface::paragraphGroupStandsOnOnePage()
{
    QFETCH(int, before);
    QFETCH(int, group);
    QFETCH(int, firstPageLines);
    PrintSurface s(PrintSurface::LetterTwips);
    s.setPreview(true);
    s.beginDocument();
    // The probe supplies the real line height and also counts as the first line on the page.
    s.addParagraph(u"probe"_s);
    const int lineHeight = s.document().page(0).items.first().rect.height();
    const int perPage =
        (PrintSurface::LetterTwips.height() - 2 * PrintSurface::Margin) / lineHeight;
    // Starting at 1 counts the probe. If a page held 50 lines and 2 were to stay free, the loop
    // would add 47 fillers, making 48 lines.
    for (int i = 1; i < perPage - before; ++i)
        s.addParagraph(u"filler"_s);
    // Makes sure that the fillers have not spilled over, since the free lines are counted on the
    // first page.
    QCOMPARE(s.document().pageCount(), 1);
    const int lines = group < 0 ? perPage + 1 : group;
    QStringList paragraphs;
    for (int i = 0; i < lines; ++i)
        paragraphs << u"group %1"_s.arg(i);
    s.addParagraphGroup(paragraphs);
    s.endDocument();
    int onFirst = 0, total = 0;
    for (int p = 0; p < s.document().pageCount(); ++p)
        for (const PrintItem &item : s.document().page(p).items)
            if (item.text.startsWith(u"group")) {
                ++total;
                onFirst += p == 0;
            }
    // The total shows that moving or splitting the group lost no line; the count on the first page
    // alone could not.
    QCOMPARE(total, lines);
    QCOMPARE(onFirst, firstPageLines);
}

void TestPrintSurface::showPageAnyNumber()
{
    PrintSurface s;
    QSignalSpy shown(&s, &PrintSurface::pageShown);
    // Values outside the document, even negative ones, are stored as given. The first value, 0, is
    // the page already shown and still raises the signal, hence six signals for six calls.
    for (int n : {0, 1, 5, 99, -3, 100000}) {
        s.showPage(n);
        QCOMPARE(s.shownPage(), n);
    }
    QCOMPARE(shown.size(), 6);
    // A new document does not move the page shown.
    s.beginDocument();
    s.endDocument();
    QCOMPARE(s.shownPage(), 100000);
}

void TestPrintSurface::paintedPageHasInk()
{
    const PrintDocument doc = sampleDocument();
    // Counts the dark pixels of one page painted on white. The image is Letter at 72 dots an inch,
    // so the scale is 612 / 12240 = 0.05 pixels a twip. The painter must end before the pixels are
    // read.
    const auto ink = [&](int page) {
        QImage img(612, 792, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        doc.paintPage(p, page, 612.0 / 12240);
        p.end();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    QVERIFY(ink(0) > 1000);
    // The last page holds a single short line, so far less ink is enough there.
    QVERIFY(ink(doc.pageCount() - 1) > 50);
    // Page numbers just past either end must paint nothing.
    QCOMPARE(ink(doc.pageCount()), 0);
    QCOMPARE(ink(-1), 0);
}

void TestPrintSurface::saveLoadRoundTrip_data()
{
    QTest::addColumn<PrintDocument>("doc");
    QTest::newRow("answers and a card") << sampleDocument();
    // A document without any content still has to survive the trip.
    QTest::newRow("one empty page") << composed([](PrintSurface &) {});
    QTest::newRow("picture between lines") << composed([](PrintSurface &s) {
        QImage chart(40, 20, QImage::Format_ARGB32);
        chart.fill(QColor(0x7D, 0x5B, 0xA6));
        // One transparent pixel in an opaque picture gives the alpha channel something to carry.
        chart.setPixelColor(3, 4, Qt::transparent);
        s.addParagraph(QStringLiteral("Above"));
        s.setPosition(2000, 3000);
        s.addPicture(chart, 4000, 2000);
        s.addParagraph(QStringLiteral("Below"));
    });
    QTest::newRow("story with breaks") << composed([](PrintSurface &s) {
        s.setAlignment(1);
        s.setHeader(QStringLiteral(" A Story Written By Zoë"));
        s.addParagraph(QStringLiteral(" "));
        // Mixes both kinds of line break, an empty line and a character outside the basic Unicode
        // plane, which takes two QChars in memory and four bytes in UTF-8.
        s.addParagraph(QStringLiteral("Once upon a time\r\nthere was a 🦜 parrot.\n\nThe end."));
    });
    QTest::newRow("A4 pages") << composed(
        [](PrintSurface &s) {
            for (int n = 0; n < 300; ++n)
                s.addParagraph(QStringLiteral("line %1").arg(n));
        },
        PrintSurface::A4Twips);
}

void TestPrintSurface::saveLoadRoundTrip()
{
    QFETCH(PrintDocument, doc);
    const QString path = m_tmp.filePath(QStringLiteral("roundtrip"));
    const QByteArray bytes = zpt::write(doc);
    QString error;
    // The bytes are first read back in memory, so a fault in the format shows up apart from one in
    // file handling.
    const std::optional<PrintDocument> back = zpt::read(bytes, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, doc);

    // Starts as A4 although other rows hold Letter pages, so the loaded document must come out
    // equal whatever size the surface was made with.
    PrintSurface loaded(PrintSurface::A4Twips);
    writeFile(path, bytes);
    QSignalSpy changed(&loaded, &PrintSurface::documentChanged);
    QVERIFY2(loaded.loadDocument(path), qPrintable(loaded.lastError()));
    QCOMPARE(loaded.document(), doc);
    // A load announces itself once, not once per page or line.
    QCOMPARE(changed.size(), 1);
    // Saving what was loaded writes the same bytes: nothing is lost or added on the way.
    const QString again = m_tmp.filePath(QStringLiteral("again.zpt"));
    QVERIFY2(loaded.saveDocument(again), qPrintable(loaded.lastError()));
    QCOMPARE(test::fileBytes(again), bytes);
}

void TestPrintSurface::badFilesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The rows damage either this complete file or a small one built by hand. After the 12 opening
    // bytes come version, page width, page height and page count, then for each page a line count
    // and its lines, with the numbers in little-endian order.
    const QByteArray good = zpt::write(sampleDocument());
    const QByteArray head = good.left(12);
    const QByteArray letter = le32(12240) + le32(15840);
    // One line of 29 bytes: five 32-bit numbers (0 to 19), the font size in two bytes (20 and 21),
    // a flags byte (22), the text length (23 to 26) and the text. The faults below are patched in
    // at these offsets, so a change to the order here means changing them too.
    QByteArray item = le32(720) + le32(720) + le32(100) + le32(276) + le32(200) +
                      QByteArray("\xf0\x00\x00", 3) + le32(2) + QByteArray("ok");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("not a Nivra Math document");
    QTest::newRow("foreign") << QByteArray("\x89PNG\r\n\x1a\n0000000000", 18)
                             << QStringLiteral("not a Nivra Math document");
    // Shortening CRLF pairs, as a text-mode copy would, must already fail the check of the opening
    // bytes.
    QTest::newRow("text-mode mangled")
        << QByteArray(good).replace("\r\n", "\n") << QStringLiteral("not a Nivra Math document");
    QTest::newRow("cut after magic") << head << QStringLiteral("ends too early");
    QTest::newRow("cut in a page")
        << good.left(good.size() / 2) << QStringLiteral("ends too early");
    QTest::newRow("cut last byte") << good.chopped(1) << QStringLiteral("ends too early");
    QTest::newRow("trailing data") << good + "x" << QStringLiteral("after the end");
    QTest::newRow("newer version")
        << head + le32(3) + letter + le32(0) << QStringLiteral("newer version");
    QTest::newRow("version zero") << head + le32(0) + letter + le32(0)
                                  << QStringLiteral("newer version");
    QTest::newRow("page size zero")
        << head + le32(1) + le32(0) + le32(0) + le32(0) << QStringLiteral("page size");
    QTest::newRow("too many pages")
        << head + le32(1) + letter + le32(0xffffffff) << QStringLiteral("too many pages");
    // 10000 passes the limit on the count that stops the row above, so the reader must notice that
    // no pages follow. The two rows on lines make the same pair.
    QTest::newRow("pages beyond the file")
        << head + le32(1) + letter + le32(10000) << QStringLiteral("ends too early");
    QTest::newRow("too many lines")
        << head + le32(1) + letter + le32(1) + le32(0x7fffffff) << QStringLiteral("too many lines");
    QTest::newRow("lines beyond the file")
        << head + le32(1) + letter + le32(1) + le32(4000) << QStringLiteral("ends too early");
    QByteArray longText = item;
    // The last six bytes are the length and the two letters, so this replaces the length alone.
    longText.replace(longText.size() - 6, 4, le32(0x7fffffff));
    QTest::newRow("huge text length")
        << head + le32(1) + letter + le32(1) + le32(1) + longText << QStringLiteral("too long");
    QByteArray badUtf8 = item;
    // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue one. The length stays 2, so
    // the encoding is the sole fault.
    badUtf8.replace(badUtf8.size() - 2, 2, "\xc3\x28");
    QTest::newRow("broken text") << head + le32(1) + letter + le32(1) + le32(1) + badUtf8
                                 << QStringLiteral("not readable text");
    QByteArray flags = item;
    flags[22] = '\x80';
    QTest::newRow("unknown flags") << head + le32(1) + letter + le32(1) + le32(1) + flags
                                   << QStringLiteral("unknown settings");
    QByteArray font = item;
    font[20] = 0;
    font[21] = 0;
    QTest::newRow("font size zero")
        << head + le32(1) + letter + le32(1) + le32(1) + font << QStringLiteral("font size");
    QByteArray far = item;
    far.replace(0, 4, le32(0x7fffffff));
    QTest::newRow("far off the page")
        << head + le32(1) + letter + le32(1) + le32(1) + far << QStringLiteral("outside the page");
    QByteArray negative = item;
    // Offset 8 is the width, and all bits set reads as -1 in a signed number.
    negative.replace(8, 4, le32(0xffffffff));
    QTest::newRow("negative width") << head + le32(1) + letter + le32(1) + le32(1) + negative
                                    << QStringLiteral("outside the page");
    QByteArray picture = item;
    // This flag marks a line with a picture, whose byte count and data follow the text. Version 1
    // does not know the flag and refuses it; version 2 goes on to read the picture.
    picture[22] = '\x02';
    QTest::newRow("picture in format 1")
        << head + le32(1) + letter + le32(1) + le32(1) + picture + le32(4) + QByteArray("abcd")
        << QStringLiteral("unknown settings");
    QTest::newRow("damaged picture")
        << head + le32(2) + letter + le32(1) + le32(1) + picture + le32(4) + QByteArray("abcd")
        << QStringLiteral("picture cannot be read");
    // No data follows, yet the expected reason is the size, so the length has to be judged before
    // the bytes are looked for.
    QTest::newRow("huge picture") << head + le32(2) + letter + le32(1) + le32(1) + picture +
                                         le32(0x7fffffff)
                                  << QStringLiteral("picture is too large");
    QTest::newRow("picture cut short")
        << head + le32(2) + letter + le32(1) + le32(1) + picture + le32(100) + QByteArray("abcd")
        << QStringLiteral("ends too early");
    // Small files whose pictures would take far more memory once decoded than any document
    // of ours: three blank 4,000-pixel squares.
    QByteArray blank;
    {
        QBuffer buffer(&blank);
        buffer.open(QIODevice::WriteOnly);
        // One bit a pixel and a single colour compress to a small PNG, while each square still
        // counts 16 million pixels and the three together 48 million.
        QImage square(4000, 4000, QImage::Format_Mono);
        square.fill(0);
        square.save(&buffer, "png");
    }
    QByteArray three = head + le32(2) + letter + le32(1) + le32(3);
    for (int i = 0; i < 3; ++i)
        three += picture + le32(quint32(blank.size())) + blank;
    QTest::newRow("pictures past the pixel budget")
        << three << QStringLiteral("picture cannot be read");
    // The hand-made line itself is valid: only the faults above are refused.
    QTest::newRow("control: valid")
        << head + le32(1) + letter + le32(1) + le32(1) + item << QString();
}

void TestPrintSurface::badFilesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_tmp.filePath(QStringLiteral("bad.zpt"));
    writeFile(path, bytes);

    PrintSurface s;
    s.beginDocument();
    // Gives the surface a document of its own, so a refused load can be shown to leave it in
    // place.
    s.addParagraph(QStringLiteral("kept"));
    s.endDocument();
    const PrintDocument before = s.document();
    QSignalSpy changed(&s, &PrintSurface::documentChanged);
    const bool loaded = s.loadDocument(path);
    // The control row ends here: its load must succeed and bring in the hand-made line.
    if (reason.isEmpty()) {
        QVERIFY2(loaded, qPrintable(s.lastError()));
        QCOMPARE(s.document().page(0).items.first().text, QStringLiteral("ok"));
        return;
    }
    QVERIFY(!loaded);
    QVERIFY2(s.lastError().contains(reason), qPrintable(s.lastError()));
    // A refusal must neither replace the document in part nor announce a change.
    QCOMPARE(s.document(), before);
    QCOMPARE(changed.size(), 0);
}

void TestPrintSurface::failedSaveKeepsExistingFile()
{
    const QString path = m_tmp.filePath(QStringLiteral("kept.zpt"));
    const QByteArray old =
        writeFile(path, zpt::write(composed([](PrintSurface &s) {
                      s.addParagraph(QStringLiteral("the learner's earlier work"));
                  })));
    PrintSurface s;
    s.beginDocument();
    for (int n = 0; n < 2000; ++n)
        s.addParagraph(QStringLiteral("a line that makes the file larger than the disk allows"));
    s.endDocument();

    // A full disk: writes beyond 4 KiB fail, as they would on a full memory stick.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignoring it first
    // lets the write fail with an error that saveDocument can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1 = s.saveDocument(path);
    // The result and message are stored, and the limit and handler put back, before any check: a
    // failed QVERIFY returns at once and would leave the limit on for the tests that follow.
    const QString error = s.lastError();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(test::fileBytes(path), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("kept*")}, QDir::Files),
             QStringList{QStringLiteral("kept.zpt")});

    QVERIFY(!s.saveDocument(m_tmp.filePath(QStringLiteral("no/such/folder/x.zpt"))));
    QVERIFY(!s.lastError().isEmpty());
    // A surface on which no document was begun has nothing to save. It must report failure and not
    // overwrite the existing file with an empty one.
    PrintSurface blank;
    QVERIFY(!blank.saveDocument(path));
    QCOMPARE(test::fileBytes(path), old);
}

void TestPrintSurface::pdfTextEqualsDocument()
{
    PrintSurface s;
    s.beginDocument();
    s.setAlignment(1);
    s.setHeader(QStringLiteral("These Are The Math Test Results For Sam For Library: Division"));
    s.setAlignment(2);
    // Seventy lines do not fit on one page, and the form feed puts the score on another, so the
    // PDF has at least three pages to compare.
    for (int n = 1; n <= 70; ++n)
        s.addParagraph(QStringLiteral("%1)     %2 \u00f7 4 = %3").arg(n).arg(4 * n).arg(n));
    s.addText(QStringLiteral("\f"));
    s.addParagraph(QStringLiteral("Score: 100"));
    s.endDocument();
    QVERIFY(s.document().pageCount() >= 3);

    const QString pdf = m_tmp.filePath(QStringLiteral("results.pdf"));
    QVERIFY2(s.printToPdf(pdf), qPrintable(s.lastError()));
    // Text is extracted from the PDF page by page and compared with the document's, so a line on
    // the wrong page fails as well as a missing one.
    QCOMPARE(test::pdfPageTexts(pdf), test::documentPageTexts(s.document()));

    QVERIFY(!s.printToPdf(m_tmp.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    QVERIFY(!s.lastError().isEmpty());
    PrintSurface blank;
    // Without a document the export fails, and it must not leave an empty file behind.
    QVERIFY(!blank.printToPdf(m_tmp.filePath(QStringLiteral("blank.pdf"))));
    QVERIFY(!QFile::exists(m_tmp.filePath(QStringLiteral("blank.pdf"))));
}

QTEST_MAIN(TestPrintSurface)
#include "tst_printsurface.moc"
