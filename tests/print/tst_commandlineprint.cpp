// nivra-math --print, run as a teacher runs it: the PDFs it writes read back with pdftotext,
// the flashcards' answer boxes against their problem boxes, and the one-line refusals.
#include "commandline.h"
#include "database.h"
#include "printtestutil.h"
#include "random.h"
#include "testsupport.h"

#include <qplatformdefs.h>
#include <QProcess>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The outcome of one run of the program. status stays -1 when the run did not finish or crashed,
// so it matches neither the 0 nor the 2 that the tests expect.
struct Run
{
    int status = -1;
    QStringList errorLines;
};

// A word of pdftotext -bbox, in points from the page's top-left corner.
struct Word
{
    QString text;
    QRectF box;
};

struct BoxPage
{
    QSizeF size;
    QList<Word> words;
};

// Picks the page sizes and word boxes out of the markup with regular expressions. An empty list
// means that pdftotext did not start, took over a minute or failed; the caller notices it by
// comparing the page count.
QList<BoxPage> boxes(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(uR"re(<page width="([\d.]+)" height="([\d.]+)">)re"_s);
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<BoxPage> pages;
    // Splitting on the page tag leaves the text before the first page in front, which mid(1)
    // drops. The split also eats the start of the tag, so it is put back before the page
    // expression is matched.
    for (const QString &chunk : html.split(u"<page "_s).mid(1)) {
        const auto m = page.match(u"<page "_s + chunk);
        BoxPage b{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}};
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto w = it.next();
            b.words << Word{w.captured(5),
                            QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                   QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))};
        }
        pages << b;
    }
    return pages;
}

// The words of each printed line (cut lines left out), as one box per line.
QList<QRectF> lineBoxes(const BoxPage &page)
{
    QList<QRectF> lines;
    for (const Word &w : page.words) {
        if (w.text == u"-")
            continue;
        bool joined = false;
        for (QRectF &line : lines) {
            // Tops less than 2 points apart count as one printed line: 100 and 101.5 join, 100 and
            // 102 do not. Words side by side at one height merge however far apart they stand, so
            // this suits pages with one card to a row.
            if (qAbs(line.top() - w.box.top()) < 2) {
                line = line.united(w.box);
                joined = true;
            }
        }
        if (!joined)
            lines << w.box;
    }
    return lines;
}

} // namespace

// Runs the built program as a separate process and checks its exit status, its stderr and the PDFs
// it leaves. initTestCase prepares one application folder that the tests share through m_app; each
// test then calls run, and a _data slot feeds the test slot of the same name row by row. Files
// left in that folder by one row are still there for the next, which is why documents deletes its
// PDF first.
class TestCommandLinePrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void documents_data();
    void documents();
    void refusals_data();
    void refusals();
    void flashcardAnswersStandBehindTheirProblems_data();
    void flashcardAnswersStandBehindTheirProblems();
    void oneSeedOneSetOfProblems_data();
    void oneSeedOneSetOfProblems();
    void pdfTargets_data();
    void pdfTargets();

private:
    Run run(const QStringList &arguments, const QStringList &environment = {});

    std::unique_ptr<nivra::test::TempAppDir> m_app;
};

void TestCommandLinePrint::initTestCase()
{
    m_app = std::make_unique<nivra::test::TempAppDir>();
    QVERIFY(m_app->isValid());
    // Five problems in a library of their own beside the shipped ones.
    nivra::Random random;
    QString error;
    auto db = nivra::Database::open(m_app->dbPath(), random, &error);
    QVERIFY2(db, qPrintable(error));
    // The answers are the true results of the problems and have to stay so, because
    // oneSeedOneSetOfProblems works them out again. The number of rows matters too: documents and
    // the flashcard test count on exactly five in this library.
    QVERIFY(db->exec(
        u"UPDATE Table1 SET Name = 'Sam'; INSERT INTO Table2 (type, num1, num2, answer, week, Cap)"
        " VALUES ('add', '7', '5', '12', 'Fixture', 0), ('sub', '9', '3', '6', 'Fixture', 0),"
        " ('time', '4', '6', '24', 'Fixture', 0), ('div', '8', '2', '4', 'Fixture', 0),"
        " ('add', '100', '200', '300', 'Fixture', 0)"_s));
}

// Starts the program with --app-dir ahead of the given arguments and waits up to a minute. Each
// environment entry is written NAME=value and is laid over the inherited environment; only the
// first equals sign separates, later ones stay in the value. A run that does not finish returns
// the untouched Run, with status -1 and no error lines.
Run TestCommandLinePrint::run(const QStringList &arguments, const QStringList &environment)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform chosen for the test must not reach the program. The removal comes before the
    // loop, so a caller could still set the variable through environment.
    env.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NIVRA_EXE), QStringList{u"--app-dir"_s, m_app->path()} + arguments);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    // exitCode() means nothing after a crash, so a crash is reported as -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errorLines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return r;
}

void TestCommandLinePrint::documents_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Lines of the first page, compared without blanks as pdftotext reads them back.
    QTest::addColumn<QStringList>("firstLines");
    // Counts, over all pages, the lines that start with digits and a closing bracket. The
    // flashcards carry no such numbers and expect 0; their empty firstLines checks nothing, since
    // a slice of length zero equals an empty list.
    QTest::addColumn<int>("numberedLines");
    QTest::addColumn<int>("pages");
    const QString line = QString(33, u'_');
    QTest::newRow("test sheet of a library, named in any case")
        << QStringList{u"--print"_s, u"sheet"_s, u"--library"_s, u"fixture"_s}
        << QStringList{u"Sam'sTestSheetForLibrary:Fixture"_s, u"1)"_s + line, u"2)"_s + line} << 5
        << 1;
    QTest::newRow("answer key of a sample")
        << QStringList{u"--print"_s, u"answers"_s, u"--library"_s,
                       u"Fixture"_s, u"--count"_s, u"2"_s}
        << QStringList{u"TheseAreTheAnswersForLibrary:Fixture"_s} << 2 << 1;
    QTest::newRow("a count larger than the library takes it whole")
        << QStringList{u"--print"_s, u"list"_s, u"--library"_s, u"Fixture"_s, u"--count"_s, u"50"_s}
        << QStringList{u"TheseAreTheMathProblemsFromLibrary:Fixture"_s} << 5 << 1;
    QTest::newRow("results of every problem")
        << QStringList{u"--print"_s, u"results"_s, u"--count"_s, u"3"_s}
        << QStringList{u"TheseAreTheMathTestResultsForSamForLibrary:AllMathProblems"_s} << 3 << 1;
    // Every count above the largest a test takes is the whole library.
    for (const char *count : {"1073741825", "99999999999", "99999999999999999999"})
        QTest::addRow("count %s takes the whole library", count)
            << QStringList{u"--print"_s, u"list"_s,    u"--library"_s,
                           u"Fixture"_s, u"--count"_s, QString::fromLatin1(count)}
            << QStringList{u"TheseAreTheMathProblemsFromLibrary:Fixture"_s} << 5 << 1;
    QTest::newRow("flashcards, five problems on two pages")
        << QStringList{u"--print"_s, u"flash1"_s, u"--library"_s, u"Fixture"_s} << QStringList{}
        << 0 << 2;
    QTest::newRow("flashcard answers, five on two pages")
        << QStringList{u"--print"_s, u"flash2"_s, u"--library"_s, u"Fixture"_s} << QStringList{}
        << 0 << 2;
}

void TestCommandLinePrint::documents()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, firstLines);
    QFETCH(int, numberedLines);
    QFETCH(int, pages);
    const QString pdf = m_app->filePath(u"out.pdf"_s);
    // Without this a run that wrote nothing could pass on the PDF of the row before.
    QFile::remove(pdf);
    const Run r = run(arguments + QStringList{u"--pdf"_s, pdf});
    QCOMPARE(r.errorLines, QStringList());
    QCOMPARE(r.status, 0);
    const QList<QStringList> text = nivra::test::pdfPageTexts(pdf);
    // Has to come before first() below: pdfPageTexts returns an empty list on failure, and a
    // failed QCOMPARE leaves the slot here.
    QCOMPARE(text.size(), pages);
    QCOMPARE(text.first().mid(0, firstLines.size()), firstLines);
    int numbered = 0;
    static const QRegularExpression number(uR"(^\d+\))"_s);
    for (const QStringList &page : text)
        for (const QString &l : page)
            numbered += number.match(l).hasMatch();
    QCOMPARE(numbered, numberedLines);
}

// says: what the one line on stderr says; usage: whether the usage lines follow it (a command
// line that was not understood).
void TestCommandLinePrint::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("usage");
    const QString out = u"refused.pdf"_s;
    QTest::newRow("unknown library")
        << QStringList{u"--print"_s, u"sheet"_s, u"--library"_s, u"Geography"_s, u"--pdf"_s, out}
        << u"no library called \"Geography\""_s << false;
    QTest::newRow("library of an apostrophe")
        << QStringList{u"--print"_s, u"sheet"_s, u"--library"_s, u"Sam's'"_s, u"--pdf"_s, out}
        << u"no library called"_s << false;
    // Below 1, with trailing letters, empty or fractional. Size alone is no reason to refuse:
    // 9999999999x fails on its letter, while documents expects 99999999999 to be accepted.
    for (const char *count : {"0", "-3", "2x", "", "1.5", "9999999999x"})
        QTest::addRow("count \"%s\"", count)
            << QStringList{u"--print"_s, u"sheet"_s, u"--count"_s, QString::fromLatin1(count),
                           u"--pdf"_s,   out}
            << u"--count must be a whole number of at least 1"_s << true;
    // 4294967296 is 2 to the power 32, one above the highest seed allowed. Unlike a count, a seed
    // that is too large is refused.
    for (const char *seed : {"-1", "4294967296", "99999999999", "x", "", "1.5"})
        QTest::addRow("seed \"%s\"", seed)
            << QStringList{u"--print"_s, u"sheet"_s, u"--seed"_s, QString::fromLatin1(seed),
                           u"--pdf"_s,   out}
            << u"--seed must be a whole number from 0 to 4294967295"_s << true;
    QTest::newRow("folder that does not exist")
        << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s, u"no/such/folder/out.pdf"_s}
        << u"does not exist"_s << false;
    QTest::newRow("a folder in place of the file")
        << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s, u"."_s} << u"it is a folder"_s << false;
    QTest::newRow("unknown document") << QStringList{u"--print"_s, u"poster"_s, u"--pdf"_s, out}
                                      << u"no document called \"poster\""_s << true;
    QTest::newRow("no file named")
        << QStringList{u"--print"_s, u"sheet"_s} << u"--pdf needs the name"_s << true;
    // The word after --pdf looks like an option and is expected not to be taken as a file name;
    // refusals also checks that no file called --help appears.
    QTest::newRow("a file named like an option")
        << QStringList{u"--print"_s, u"sheet"_s, u"--pdf"_s, u"--help"_s}
        << u"--pdf needs a value"_s << true;
    QTest::newRow("unknown option")
        << QStringList{u"--print"_s, u"sheet"_s, u"--colour"_s, u"--pdf"_s, out}
        << u"unknown option --colour"_s << true;
    QTest::newRow("an option of the tutor")
        << QStringList{u"--print"_s, u"sheet"_s, u"--trace"_s, u"t.txt"_s, u"--pdf"_s, out}
        << u"--trace cannot be used with --print"_s << true;
}

void TestCommandLinePrint::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QFETCH(bool, usage);
    // The started program inherits this current folder, so a PDF written under the relative name
    // refused.pdf would land exactly where the checks at the end look for it.
    QDir::setCurrent(m_app->path());
    const Run r = run(arguments);
    QCOMPARE(r.status, 2);
    QVERIFY(!r.errorLines.isEmpty());
    QVERIFY2(r.errorLines.first().startsWith(u"nivra-math: "_s), qPrintable(r.errorLines.first()));
    QVERIFY2(r.errorLines.first().contains(says), qPrintable(r.errorLines.first()));
    // Both sides of the comparison below are split without empty parts, so blank lines in the
    // usage text make no difference.
    const QStringList rest = r.errorLines.mid(1);
    QCOMPARE(rest,
             usage ? QString::fromLatin1(nivra::CommandLineUsage).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList());
    QVERIFY(!QFile::exists(m_app->filePath(u"refused.pdf"_s)));
    QVERIFY(!QFile::exists(m_app->filePath(u"--help"_s)));
}

void TestCommandLinePrint::flashcardAnswersStandBehindTheirProblems_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSizeF>("page");
    // Sizes are in points, 72 to the inch: letter is 8.5 by 11 inches, so 612 by 792, and A4 is
    // 210 by 297 mm, about 595.3 by 841.9.
    QTest::newRow("letter") << u"en_US.UTF-8"_s << QSizeF(612, 792);
    QTest::newRow("A4") << u"de_DE.UTF-8"_s << QSizeF(595.3, 841.9);
}

// Side two printed on the back of side one, turned over on the long edge: every answer's box
// stands behind a problem's box, in the same card.
void TestCommandLinePrint::flashcardAnswersStandBehindTheirProblems()
{
    QFETCH(QString, locale);
    QFETCH(QSizeF, page);
    const QString front = m_app->filePath(u"front.pdf"_s), back = m_app->filePath(u"back.pdf"_s);
    // With no printer installed the paper is the locale's.
    const QStringList env{u"LC_ALL="_s + locale, u"LANG="_s + locale};
    // No seed is given to either run: only where the boxes stand is checked here, and
    // oneSeedOneSetOfProblems checks which answer belongs to which problem.
    QCOMPARE(run({u"--print"_s, u"flash1"_s, u"--library"_s, u"Fixture"_s, u"--pdf"_s, front}, env)
                 .status,
             0);
    QCOMPARE(run({u"--print"_s, u"flash2"_s, u"--library"_s, u"Fixture"_s, u"--pdf"_s, back}, env)
                 .status,
             0);
    const QList<BoxPage> problems = boxes(front), answers = boxes(back);
    QCOMPARE(problems.size(), 2);
    QCOMPARE(answers.size(), 2);
    // Up to a point of rounding is allowed: 595 passes for 595.3, while letter paper of 612 in the
    // A4 row is 16.7 off and skips it.
    if (qAbs(problems.first().size.width() - page.width()) > 1)
        QSKIP("a printer is installed: its paper, not the locale's, is used");
    for (int p = 0; p < 2; ++p) {
        const QList<QRectF> problemLines = lineBoxes(problems.at(p));
        const QList<QRectF> answerLines = lineBoxes(answers.at(p));
        QCOMPARE(answerLines.size(), problemLines.size());
        // Five problems at four cards to a page leave 4 lines on the first page and 1 on the
        // second.
        QCOMPARE(answerLines.size(), p == 0 ? 4 : 1);
        const qreal width = answers.at(p).size.width();
        for (const QRectF &a : answerLines) {
            // Turning the sheet over its long edge mirrors left and right and leaves the heights
            // alone. On a page 612 points wide an answer from 100 to 140 lands at 612 - 140 = 472
            // and ends at 512.
            const QRectF flipped(width - a.right(), a.top(), a.width(), a.height());
            // One and the same problem box has to meet all three conditions. A quarter inch is 18
            // points, so a height difference between 12 and 24 passes as the same card.
            bool behind = false;
            for (const QRectF &q : problemLines) {
                // Same card: an answer stands a quarter inch above its problem's line.
                const bool sameCard = qAbs((q.top() - a.top()) - 18) < 6;
                const bool covered =
                    flipped.left() >= q.left() - 1 && flipped.right() <= q.right() + 1;
                const bool middle = qAbs(flipped.center().x() - q.center().x()) < 3;
                behind = behind || (sameCard && covered && middle);
            }
            QVERIFY2(behind,
                     qPrintable(u"answer at %1,%2 on page %3"_s.arg(a.left()).arg(a.top()).arg(p)));
        }
    }
}

// The lines of a document after its header, every page in turn.
static QStringList bodyLines(const QString &pdf, bool header)
{
    QStringList lines;
    // With header set, one line goes from every page and not just from the first.
    for (const QStringList &page : nivra::test::pdfPageTexts(pdf))
        lines << page.mid(header ? 1 : 0);
    return lines;
}

// What each line of the documents says of its problem: "7+5" for a problem, "12" for an answer.
static QStringList captured(const QStringList &lines, const QString &pattern, int group = 1)
{
    const QRegularExpression re(pattern);
    QStringList found;
    for (const QString &line : lines) {
        const auto m = re.match(line);
        if (m.hasMatch())
            found << m.captured(group);
    }
    return found;
}

// Works out the answer to a problem as printed, so "7+5" gives "12". The pattern takes two whole
// numbers without signs and one of four operators, where F7 is the code of the division sign;
// anything else gives "?" in place of a number.
static QString workedOut(const QString &problem)
{
    static const QRegularExpression re(uR"(^(\d+)([+\-x\x{F7}])(\d+)$)"_s);
    const auto m = re.match(problem);
    if (!m.hasMatch())
        return u"?"_s;
    const qint64 a = m.captured(1).toLongLong(), b = m.captured(3).toLongLong();
    const QChar op = m.captured(2).front();
    // Division is on integers and drops the remainder, so 7 by 2 gives 3; a zero divisor gives 0
    // instead of a crash.
    const qint64 v = op == u'+' ? a + b : op == u'-' ? a - b : op == u'x' ? a * b : b ? a / b : 0;
    return QString::number(v);
}

// With one seed, library and count every document holds the same problems in the same order: the
// key answers the list's problems, the results repeat them, side two of the flashcards answers
// side one card for card, and the sheet has a blank for each.
void TestCommandLinePrint::oneSeedOneSetOfProblems_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("size");
    QTest::newRow("a sample of a library")
        << QStringList{u"--library"_s, u"Multiplication"_s, u"--count"_s, u"12"_s} << 12;
    QTest::newRow("a sample of every problem") << QStringList{u"--count"_s, u"10"_s} << 10;
    QTest::newRow("a whole library, shuffled") << QStringList{u"--library"_s, u"Fixture"_s} << 5;
}

// Prints all six kinds of document with one seed and compares what they say of each problem. lines
// is keyed by document name and seed run together, so flash1 with seed 4242 is found under
// flash14242.
void TestCommandLinePrint::oneSeedOneSetOfProblems()
{
    QFETCH(QStringList, selection);
    QFETCH(int, size);
    QHash<QString, QStringList> lines;
    // A failed QCOMPARE in here returns from the lambda alone, so the slot goes on to the next
    // document.
    auto print = [&](const QString &document, const QString &seed) {
        const QString pdf = m_app->filePath(document + seed + u".pdf"_s);
        const Run r = run(QStringList{u"--print"_s, document, u"--seed"_s, seed} + selection +
                          QStringList{u"--pdf"_s, pdf});
        QCOMPARE(r.errorLines, QStringList());
        QCOMPARE(r.status, 0);
        lines[document + seed] = bodyLines(pdf, !document.startsWith(u"flash"));
    };
    for (const char *document : {"list", "answers", "results", "sheet", "flash1", "flash2"})
        print(QString::fromLatin1(document), u"4242"_s);
    print(u"list"_s, u"4243"_s);
    print(u"list"_s, u"4242"_s); // twice: the same seed again gives the same again

    // A line such as "3)7+5=____" gives "7+5": the group runs up to the equals sign that stands
    // before the closing underscores.
    const QStringList problems = captured(lines[u"list4242"_s], uR"(^\d+\)(.+)=_+$)"_s);
    QCOMPARE(problems.size(), size);
    QCOMPARE(captured(lines[u"list4242"_s], uR"(^\d+\)(.+)=_+$)"_s), problems);
    QCOMPARE(captured(lines[u"flash14242"_s], uR"(^(.+)=$)"_s), problems);
    // Group 1 is the problem and group 2, compared with the key below, is what follows the equals
    // sign. Group 2 allows no underscore, so a line with an unfilled blank drops out and the lists
    // differ.
    QCOMPARE(captured(lines[u"results4242"_s], uR"(^\d+\)(.+)=([^_=]+)$)"_s), problems);
    const QStringList answers = captured(lines[u"answers4242"_s], uR"(^\d+\)(.+)$)"_s);
    QCOMPARE(captured(lines[u"results4242"_s], uR"(^\d+\)(.+)=([^_=]+)$)"_s, 2), answers);
    // The cut lines between the cards are no answers.
    QCOMPARE(captured(lines[u"flash24242"_s], uR"(^(-?\d[\d.]*)$)"_s), answers);
    // The documents could agree with each other and still be wrong, so the answers are also worked
    // out from the printed problems.
    QStringList worked;
    for (const QString &problem : problems)
        worked << workedOut(problem);
    QCOMPARE(answers, worked);
    QCOMPARE(captured(lines[u"sheet4242"_s], uR"(^(\d+)\)_+$)"_s).size(), size);
    // Another seed, another order.
    const QStringList other = captured(lines[u"list4243"_s], uR"(^\d+\)(.+)=_+$)"_s);
    QCOMPARE(other.size(), size);
    // The seeds are fixed because five problems have only 120 orders: with random seeds two lists
    // would now and then come out the same.
    QVERIFY(other != problems);
}

// Where --pdf may write: a new name is made and a plain file replaced; a named pipe, a folder or
// a link that leads nowhere is refused and left as it was.
void TestCommandLinePrint::pdfTargets_data()
{
    // The name of an entry that pdfTargets makes in a fresh folder, except "new", which is left
    // for the program to make. Rows with status 0 expect a PDF there, rows with status 2 a single
    // error line containing says.
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("a new name") << u"new"_s << 0 << QString();
    QTest::newRow("a plain file, replaced") << u"file"_s << 0 << QString();
    QTest::newRow("a link to a plain file") << u"link"_s << 0 << QString();
    QTest::newRow("a named pipe") << u"fifo"_s << 2 << u"it is a named pipe, not a file"_s;
    QTest::newRow("a folder") << u"folder"_s << 2 << u"it is a folder"_s;
    QTest::newRow("a link that leads nowhere")
        << u"dangling"_s << 2 << u"it is a link that leads nowhere"_s;
    QTest::newRow("a link to a named pipe")
        << u"pipelink"_s << 2 << u"it is a named pipe, not a file"_s;
}

void TestCommandLinePrint::pdfTargets()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString fifo = d.filePath(u"fifo"_s), file = d.filePath(u"file"_s);
    // mkfifo is a POSIX call, so this test needs a Unix-like platform. Opening a pipe for writing
    // blocks while nobody reads it, so a program that did not refuse it could hang until run gives
    // up and returns -1.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(d.mkdir(u"folder"_s));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the old key");
    }
    QVERIFY(QFile::link(file, d.filePath(u"link"_s)));
    QVERIFY(QFile::link(d.filePath(u"gone"_s), d.filePath(u"dangling"_s)));
    QVERIFY(QFile::link(fifo, d.filePath(u"pipelink"_s)));
    // System makes the listing include pipes and broken links, which AllEntries alone leaves out.
    // Hidden brings in names with a leading dot, so a leftover of that kind beside the target
    // would show as a difference.
    const QStringList before = d.entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    const QString path = d.filePath(target);
    const Run r = run({u"--print"_s, u"list"_s, u"--library"_s, u"Fixture"_s, u"--pdf"_s, path});
    QCOMPARE(r.status, status);
    QStringList after = d.entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
    if (status == 0) {
        QCOMPARE(r.errorLines, QStringList());
        QVERIFY(nivra::test::fileBytes(path).startsWith("%PDF"));
        // Only the "new" row adds an entry. removeOne does nothing when the name is absent, so the
        // other successful rows can pass through here too.
        after.removeOne(u"new"_s);
    } else {
        QCOMPARE(r.errorLines.size(), 1);
        QVERIFY2(r.errorLines.first().contains(says), qPrintable(r.errorLines.first()));
    }
    // Nothing else made, nothing replaced: the pipe is still a pipe, the old file whole unless
    // it was the target.
    QCOMPARE(after, before);
    // lstat looks at the entry itself and does not follow links, so a link put in the pipe's place
    // would be noticed.
    QT_STATBUF st;
    QCOMPARE(QT_LSTAT(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(QFileInfo(d.filePath(u"folder"_s)).isDir());
    // The old text does not begin with %PDF, so the left side is true just when the run wrote into
    // file, by its own name or through the link.
    QCOMPARE(nivra::test::fileBytes(file).startsWith("%PDF"),
             target == u"file" || target == u"link");
    QVERIFY(QFileInfo(d.filePath(u"dangling"_s)).isSymLink());
}

// The test itself needs only a QCoreApplication, so it starts without a display; the printing
// happens in the separate process.
QTEST_GUILESS_MAIN(TestCommandLinePrint)
#include "tst_commandlineprint.moc"
