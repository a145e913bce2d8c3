// nivra-math --print, run as a teacher runs it: the PDFs it writes read back with pdftotext,
// the flashcards' answer boxes against their problem boxes, and the one-line refusals.
#include "database.h"
#include "printtestutil.h"
#include "random.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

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
    QVERIFY(db->exec(
        u"UPDATE Table1 SET Name = 'Sam'; INSERT INTO Table2 (type, num1, num2, answer, week, Cap)"
        " VALUES ('add', '7', '5', '12', 'Fixture', 0), ('sub', '9', '3', '6', 'Fixture', 0),"
        " ('time', '4', '6', '24', 'Fixture', 0), ('div', '8', '2', '4', 'Fixture', 0),"
        " ('add', '100', '200', '300', 'Fixture', 0)"_s));
}

Run TestCommandLinePrint::run(const QStringList &arguments, const QStringList &environment)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QT_QPA_PLATFORM"_s);
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NIVRA_EXE), QStringList{u"--app-dir"_s, m_app->path()} + arguments);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errorLines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return r;
}

void TestCommandLinePrint::documents_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Lines of the first page, compared without blanks as pdftotext reads them back.
    QTest::addColumn<QStringList>("firstLines");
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
    QFile::remove(pdf);
    const Run r = run(arguments + QStringList{u"--pdf"_s, pdf});
    QCOMPARE(r.errorLines, QStringList());
    QCOMPARE(r.status, 0);
    const QList<QStringList> text = nivra::test::pdfPageTexts(pdf);
    QCOMPARE(text.size(), pages);
    QCOMPARE(text.first().mid(0, firstLines.size()), firstLines);
    int numbered = 0;
    static const QRegularExpression number(uR"(^\d+\))"_s);
    for (const QStringList &page : text)
        for (const QString &l : page)
            numbered += number.match(l).hasMatch();
    QCOMPARE(numbered, numberedLines);
}

void TestCommandLinePrint::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QString out = u"refused.pdf"_s;
    QTest::newRow("unknown library")
        << QStringList{u"--print"_s, u"sheet"_s, u"--library"_s, u"Geography"_s, u"--pdf"_s, out}
        << u"no library called \"Geography\""_s;
    QTest::newRow("library of an apostrophe")
        << QStringList{u"--print"_s, u"sheet"_s, u"--library"_s, u"Sam's'"_s, u"--pdf"_s, out}
        << u"no library called"_s;
    for (const char *count : {"0", "-3", "2x", "", "1.5", "99999999999"})
        QTest::addRow("count \"%s\"", count)
            << QStringList{u"--print"_s, u"sheet"_s, u"--count"_s, QString::fromLatin1(count),
                           u"--pdf"_s,   out}
            << u"--count must be a whole number of at least 1"_s;
    QTest::newRow("folder that does not exist")
        << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s, u"no/such/folder/out.pdf"_s}
        << u"does not exist"_s;
    QTest::newRow("a folder in place of the file")
        << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s, u"."_s} << u"it is a folder"_s;
    QTest::newRow("unknown document") << QStringList{u"--print"_s, u"poster"_s, u"--pdf"_s, out}
                                      << u"no document called \"poster\""_s;
    QTest::newRow("no file named")
        << QStringList{u"--print"_s, u"sheet"_s} << u"--pdf needs the name"_s;
    QTest::newRow("unknown option")
        << QStringList{u"--print"_s, u"sheet"_s, u"--colour"_s, u"--pdf"_s, out}
        << u"unknown option --colour"_s;
}

void TestCommandLinePrint::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QDir::setCurrent(m_app->path());
    const Run r = run(arguments);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.errorLines.size(), 1);
    QVERIFY2(r.errorLines.first().startsWith(u"nivra-math: "_s), qPrintable(r.errorLines.first()));
    QVERIFY2(r.errorLines.first().contains(says), qPrintable(r.errorLines.first()));
    QVERIFY(!QFile::exists(m_app->filePath(u"refused.pdf"_s)));
}

void TestCommandLinePrint::flashcardAnswersStandBehindTheirProblems_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QSizeF>("page");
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
    QCOMPARE(run({u"--print"_s, u"flash1"_s, u"--library"_s, u"Fixture"_s, u"--pdf"_s, front}, env)
                 .status,
             0);
    QCOMPARE(run({u"--print"_s, u"flash2"_s, u"--library"_s, u"Fixture"_s, u"--pdf"_s, back}, env)
                 .status,
             0);
    const QList<BoxPage> problems = boxes(front), answers = boxes(back);
    QCOMPARE(problems.size(), 2);
    QCOMPARE(answers.size(), 2);
    if (qAbs(problems.first().size.width() - page.width()) > 1)
        QSKIP("a printer is installed: its paper, not the locale's, is used");
    for (int p = 0; p < 2; ++p) {
        const QList<QRectF> problemLines = lineBoxes(problems.at(p));
        const QList<QRectF> answerLines = lineBoxes(answers.at(p));
        QCOMPARE(answerLines.size(), problemLines.size());
        QCOMPARE(answerLines.size(), p == 0 ? 4 : 1);
        const qreal width = answers.at(p).size.width();
        for (const QRectF &a : answerLines) {
            const QRectF flipped(width - a.right(), a.top(), a.width(), a.height());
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

QTEST_GUILESS_MAIN(TestCommandLinePrint)
#include "tst_commandlineprint.moc"
