// The four test documents and the two flashcard sides as composed on the print surface, line
// by line, on a TestSet in a copy of the shipped database.
#include "documentfixture.h"
#include "flashcards.h"
#include "printsurface.h"
#include "testdocuments.h"

#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

// QTest::addColumn and QFETCH carry values by their meta type; the "side" column of
// flashcardPages_data() holds a FlashcardSide this way.
Q_DECLARE_METATYPE(nivra::FlashcardSide)
Q_DECLARE_METATYPE(nivra::TestDocument)

namespace {

// Every outcome, a division, a record of an unknown type ("mod") and an outcome no window
// writes ("Maybe").
const QString kFixture =
    u"add 7 5 12 Yes; sub 9 3 6 No; time 4 6 24 Unanswered; div 8 2 4 -; mod 5 5 0 Yes;"
    " add 1 1 2 Maybe"_s;
// A set of one record that has no problem text but does have an outcome and a stored answer, 7. It
// shows which documents number such a record and which pass over it.
const QString kUnknownOnly = u"mod 3 4 7 No"_s;
// The leading space adds to the one after the bracket, so an expected line reads "1)", two spaces,
// then 33 underscores.
const QString kSheetLine = u" "_s + QString(33, u'_');

// This has to be a macro: QVERIFY2 returns from the function it stands in, so inside a helper
// function a failed setup would end the helper and let the test run on. The do-while makes it one
// statement and keeps "failure" in a scope of its own.
#define SET_UP(fixture, problems)                                                                  \
    do {                                                                                           \
        const QString failure = (fixture).setUp(problems);                                         \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

// The texts are fixed and do not follow from the records. kFixture holds two "Yes" outcomes while
// txtRight says 3, so a results header that reads 3 took it from the field and not from a count of
// the set.
void fillState(TutorState &state)
{
    state.set(F::lblChapter, u"Fixture"_s);
    state.set(F::Date1, u"January 5, 2026"_s);
    state.set(F::Time1, u"09:00:50"_s);
    state.set(F::txtRight, u"3"_s);
    state.set(F::txtWrong, u"1"_s);
    state.set(F::txtTotal, u"4"_s);
    state.set(F::txtScore, u"75"_s);
}

// Right or centred, as the items of a page stand.
bool rightAligned(const PrintItem &item, int pageWidth)
{
    // QRect::right() is left + width - 1, so 1 is added to get the true edge. Two twips of slack
    // absorb the rounding of text widths.
    return qAbs(item.rect.right() + 1 - (pageWidth - PrintSurface::Margin)) <= 2;
}

bool centred(const PrintItem &item, int left, int right)
{
    // Both middles are whole numbers and may each lose half a twip, which the slack of 2 covers.
    return qAbs(item.rect.center().x() - (left + right) / 2) <= 2;
}

} // namespace

// The slots for the four documents differ in their data tables and share check(), which composes
// one document and compares its lines, alignment and title. The other slots compose on their own
// and look at numbering across documents, page breaks, the record the set is left on, and the
// geometry of the cards. Each run builds its own fixture, so no database or state passes from one
// row to the next.
class TestTestDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void results_data();
    void results() { check(TestDocument::Results); }
    void problemList_data();
    void problemList() { check(TestDocument::ProblemList); }
    void testSheet_data();
    void testSheet() { check(TestDocument::TestSheet); }
    void answerKey_data();
    void answerKey() { check(TestDocument::AnswerKey); }

    void sheetAndKeyNumberAlike();
    void longSetBreaksPages();
    void resultsKeepEachProblemWithItsStatus_data();
    void resultsKeepEachProblemWithItsStatus();
    void leavesTheSetOnItsFirstRecord_data();
    void leavesTheSetOnItsFirstRecord();

    void flashcardPages_data();
    void flashcardPages();
    void flashcardPreviewSize_data();
    void flashcardPreviewSize();
    void answersStandBehindTheirProblems_data();
    void answersStandBehindTheirProblems();

private:
    // Declared outside the slots section, as QtTest would otherwise run these two helpers as
    // tests.
    void check(TestDocument document);
    void columns();
};

void TestTestDocuments::columns()
{
    // The column names must match the variable names in check(), because QFETCH looks a column up
    // by the name of its variable.
    QTest::addColumn<QString>("problems");
    QTest::addColumn<QStringList>("lines");
}

void TestTestDocuments::results_data()
{
    columns();
    // Nine lines open the document whatever the set holds; the counts and the score are the texts
    // from fillState().
    const QStringList head = {u"These Are The Math Test Results For Sam For Library: Fixture"_s,
                              QString(),
                              u"Date: January 5, 2026"_s,
                              u"Time: 09:00:50"_s,
                              QString(),
                              u"Problems Answered Correctly: 3"_s,
                              u"Problems Answered Incorrectly: 1"_s,
                              u"Total Math Problems: 4"_s,
                              u"Score: 75"_s};
    // A problem takes its text, a blank line, its status and another blank line. Problem 4 has the
    // outcome "-", so two blank lines follow it with no status between them, and the "Correct."
    // after those belongs to record 5. "Maybe" on record 6 gives no status either.
    QTest::newRow("every outcome and type")
        << kFixture
        << head + QStringList{QString(), QString(), u"1)     7 + 5 = 12"_s, QString(),
                              u"Correct."_s, QString(), u"2)     9 - 3 = 6"_s, QString(),
                              u"Incorrect"_s, QString(), u"3)     4 x 6 = 24"_s, QString(),
                              u"Unanswered"_s, QString(), u"4)     8 \u00F7 2 = 4"_s, QString(),
                              QString(),
                              // The unknown type shows its status alone, and takes number 5.
                              u"Correct."_s, QString(), u"6)     1 + 1 = 2"_s};
    QTest::newRow("unknown type only")
        << kUnknownOnly << head + QStringList{QString(), QString(), u"Incorrect"_s};
    // With no records the two blank lines between header and problems are not expected either.
    QTest::newRow("empty set") << QString() << head;
}

void TestTestDocuments::problemList_data()
{
    columns();
    const QString head = u"These Are The Math Problems From Library:    Fixture"_s;
    // The list leaves out answers and outcomes: a problem is its text with a blank to fill in,
    // then two empty lines. The numbers count records and not printed problems, hence the step
    // from 4 to 6.
    QTest::newRow("every outcome and type")
        << kFixture
        << QStringList{head, u"1)     7 + 5 =  _______"_s, QString(), QString(),
                       u"2)     9 - 3 =  _______"_s, QString(), QString(),
                       u"3)     4 x 6 =  _______"_s, QString(), QString(),
                       u"4)     8 \u00F7 2 =  _______"_s, QString(), QString(),
                       // The unknown type: one empty line, and number 5 is gone.
                       QString(), u"6)     1 + 1 =  _______"_s};
    QTest::newRow("unknown type only") << kUnknownOnly << QStringList{head};
    QTest::newRow("empty set") << QString() << QStringList{head};
}

void TestTestDocuments::testSheet_data()
{
    columns();
    const QString head = u"Sam's Test Sheet For Library: Fixture"_s;
    QStringList lines{head, QString()};
    // The sheet shows no problem text, so the type of a record makes no difference: record 5, the
    // "mod" one, gets a numbered line like its neighbours.
    for (int n = 1; n <= 6; ++n)
        lines << QString::number(n) + u") " + kSheetLine << QString() << QString();
    // The loop adds two blank lines after problem 6 as well, but the expected lines of a page end
    // with its last text.
    lines.removeLast();
    lines.removeLast();
    QTest::newRow("every outcome and type") << kFixture << lines;
    QTest::newRow("unknown type only")
        << kUnknownOnly << QStringList{head, QString(), u"1) "_s + kSheetLine};
    QTest::newRow("empty set") << QString() << QStringList{head};
}

void TestTestDocuments::answerKey_data()
{
    columns();
    const QString head = u"These Are The Answers For Library:    Fixture"_s;
    // The key prints the stored answer and needs no known type, so "mod 5 5 0" appears as number 5
    // with 0. Its numbers therefore have no gap, unlike those of the problem list.
    QTest::newRow("every outcome and type")
        << kFixture << QStringList{head,      u"1)     12"_s, QString(), u"2)     6"_s,
                                   QString(), u"3)     24"_s, QString(), u"4)     4"_s,
                                   QString(), u"5)     0"_s,  QString(), u"6)     2"_s};
    QTest::newRow("unknown type only") << kUnknownOnly << QStringList{head, u"1)     7"_s};
    QTest::newRow("empty set") << QString() << QStringList{head};
}

void TestTestDocuments::check(TestDocument document)
{
    QFETCH(QString, problems);
    QFETCH(QStringList, lines);
    test::DocumentFixture f;
    SET_UP(f, problems);
    fillState(*f.state);
    PrintSurface surface(PrintSurface::LetterTwips);
    QVERIFY(composeTestDocument(document, surface, *f.state));

    const QList<QStringList> pages = test::documentLines(surface.document());
    // The size is checked before first() is called, which must not be used on an empty list.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first(), lines);

    // Headers right-aligned but the test sheet's, centred; every line centred on the page.
    const int width = surface.pageWidth();
    // Bold marks the header items. The alignment is checked item by item, since the comparison of
    // lines above sees the text alone.
    for (const PrintItem &item : surface.document().page(0).items) {
        if (item.bold && document != TestDocument::TestSheet)
            QVERIFY2(rightAligned(item, width), qPrintable(item.text));
        else
            QVERIFY2(centred(item, PrintSurface::Margin, width - PrintSurface::Margin),
                     qPrintable(item.text));
    }
    QCOMPARE(surface.preview(), true);
    // Composing walks through the set and must return to record 0; an empty set has no current
    // record and stays at -1.
    QCOMPARE(f.data2->position(), problems.isEmpty() ? -1 : 0);

    const QString title = testDocumentTitle(document, *f.state);
    // The results have a title of their own, the test sheet's names no library, and the problem
    // list and the answer key share the default one.
    switch (document) {
    case TestDocument::Results:
        QCOMPARE(title, u"Math Test Results:     Fixture"_s);
        break;
    case TestDocument::TestSheet:
        QCOMPARE(title, u"Print Test Sheets"_s);
        break;
    default:
        QCOMPARE(title, u"Math Problems From Library:     Fixture"_s);
    }
}

// The sheet is answered on paper and marked from the key, so number n must mean the same record in
// both, even in shuffled order.
void TestTestDocuments::sheetAndKeyNumberAlike()
{
    test::DocumentFixture f;
    SET_UP(f, kFixture + u"; sub 12 5 7; time 3 3 9"_s);
    fillState(*f.state);
    // The set is shuffled once here. Nothing queries it again before both documents are composed,
    // so they read the same order.
    QVERIFY(f.data2->requery(Query::libraryShuffled(u"fixture"_s)));
    // The shuffled order as the set holds it: what the key must list, number by number.
    QStringList expected;
    // txtWord follows the current record and gives its answer. The loop leaves the set past its
    // end, so composing the sheet below also shows that it starts from the first record by itself.
    for (int n = 1; !f.data2->atEnd(); ++n, f.data2->moveNext())
        expected << QString::number(n) + u")     " + f.state->txtWord.text();

    PrintSurface sheet(PrintSurface::LetterTwips), key(PrintSurface::LetterTwips);
    QVERIFY(composeTestDocument(TestDocument::TestSheet, sheet, *f.state));
    QVERIFY(composeTestDocument(TestDocument::AnswerKey, key, *f.state));
    QStringList sheetNumbers, keyLines;
    // mid(1) drops the header. The section before the first bracket is the number: "3)     24"
    // gives "3".
    for (const QString &line : test::documentLines(sheet.document()).first().mid(1))
        if (!line.isEmpty())
            sheetNumbers << line.section(u')', 0, 0);
    for (const QString &line : test::documentLines(key.document()).first().mid(1))
        if (!line.isEmpty())
            keyLines << line;
    // The key is compared with the set's own order first; the sheet, which shows no answers, can
    // then be compared with the key by number alone.
    QCOMPARE(keyLines, expected);
    QStringList keyNumbers;
    for (const QString &line : keyLines)
        keyNumbers << line.section(u')', 0, 0);
    QCOMPARE(sheetNumbers, keyNumbers);
}

void TestTestDocuments::longSetBreaksPages()
{
    test::DocumentFixture f;
    QString problems;
    // Sixty records, "add 0 1 1" to "add 59 1 60". An answer and the blank line after it take two
    // lines, which is more than one page holds.
    for (int n = 0; n < 60; ++n)
        problems += u"add %1 1 %2;"_s.arg(n).arg(n + 1);
    SET_UP(f, problems);
    fillState(*f.state);
    PrintSurface surface(PrintSurface::LetterTwips);
    QVERIFY(composeTestDocument(TestDocument::AnswerKey, surface, *f.state));
    const QList<QStringList> pages = test::documentLines(surface.document());
    QVERIFY(pages.size() >= 2);
    // Every page repeats the header; the numbers run on across the pages.
    QStringList numbers;
    for (const QStringList &page : pages) {
        QCOMPARE(page.first(), u"These Are The Answers For Library:    Fixture"_s);
        for (const QString &line : page.mid(1))
            if (!line.isEmpty())
                numbers << line.section(u')', 0, 0);
    }
    // Together these two show that no record is lost at a break and that the count does not start
    // again: numbers restarting on page 2 would end below 60.
    QCOMPARE(numbers.size(), 60);
    QCOMPARE(numbers.last(), u"60"_s);
}

void TestTestDocuments::resultsKeepEachProblemWithItsStatus_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<int>("every"); // every n-th problem has no status line
    // Page breaks fall after a problem's line in each, with lines kept apart.
    QTest::newRow("all answered") << u"Fixture"_s << 0;
    // Ninety wide letters wrap the header onto a second line, so the problems start lower and the
    // page breaks fall at other places than in the first row.
    QTest::newRow("two-line header") << QString(90, u'W') << 0;
    QTest::newRow("some without status") << u"Fixture"_s << 3;
    QTest::newRow("two-line header, some without status") << QString(90, u'W') << 5;
}

void TestTestDocuments::resultsKeepEachProblemWithItsStatus()
{
    QFETCH(QString, chapter);
    QFETCH(int, every);
    test::DocumentFixture f;
    QString problems;
    constexpr int count = 90;
    // Odd problems are right and even ones wrong, so a status next to the wrong problem is
    // noticed. With every = 3, problem 3 gets "-", 4 gets "No" and 5 gets "Yes". The test of
    // "every" comes first because n % 0 is undefined.
    for (int n = 1; n <= count; ++n)
        problems += u"add %1 1 %2 %3;"_s.arg(n).arg(n + 1).arg(
            every && n % every == 0 ? u"-"_s : (n % 2 ? u"Yes"_s : u"No"_s));
    SET_UP(f, problems);
    fillState(*f.state);
    // Set after fillState(), which writes "Fixture" into the same field.
    f.state->set(F::lblChapter, chapter);
    PrintSurface surface(PrintSurface::LetterTwips);
    QVERIFY(composeTestDocument(TestDocument::Results, surface, *f.state));
    const QList<QStringList> pages = test::documentLines(surface.document());
    // Three pages mean at least two breaks at which a problem could be parted from its status.
    QVERIFY(pages.size() >= 3);
    int numbered = 0, statuses = 0;
    for (int p = 0; p < pages.size(); ++p) {
        QStringList body;
        // Blank lines and the repeated header go, including its wrapped second line of W's. The
        // date, time and count lines stay in, but they are neither a status nor contain a bracket
        // and a space, so the loop below passes over them.
        for (const QString &line : pages.at(p))
            if (!line.isEmpty() && !line.startsWith(u"These Are") && !line.startsWith(u"WWW"))
                body << line;
        for (int i = 0; i < body.size(); ++i) {
            const bool status = body.at(i) == u"Correct." || body.at(i) == u"Incorrect";
            statuses += status;
            if (!body.at(i).contains(u") "))
                continue;
            const int n = body.at(i).section(u')', 0, 0).toInt();
            // The running count goes on from page to page, so a problem dropped or printed twice
            // at a break fails here.
            QCOMPARE(n, ++numbered);
            if (every && n % every == 0)
                continue;
            // Its status is the next line, on the same page.
            QVERIFY2(i + 1 < body.size(),
                     qPrintable(u"problem %1 ends page %2 without its status"_s.arg(n).arg(p)));
            QCOMPARE(body.at(i + 1), n % 2 ? u"Correct."_s : u"Incorrect"_s);
        }
    }
    QCOMPARE(numbered, count);
    // Counting all statuses also catches one printed for a problem without an outcome: every = 3
    // leaves 90 - 30 = 60, and every = 5 leaves 90 - 18 = 72.
    QCOMPARE(statuses, every ? count - count / every : count);
}

void TestTestDocuments::leavesTheSetOnItsFirstRecord_data()
{
    // Rows 0 to 3 are cast to TestDocument and so depend on the order of its enumerators; 4 and 5
    // stand for the two flashcard sides, which another function composes.
    QTest::addColumn<int>("document");
    QTest::newRow("results") << 0;
    QTest::newRow("list") << 1;
    QTest::newRow("sheet") << 2;
    QTest::newRow("key") << 3;
    QTest::newRow("flashcards side one") << 4;
    QTest::newRow("flashcards side two") << 5;
}

void TestTestDocuments::leavesTheSetOnItsFirstRecord()
{
    QFETCH(int, document);
    test::DocumentFixture f;
    SET_UP(f, kFixture);
    fillState(*f.state);
    // In the middle of a test run: on the third problem, with its outcome still pending.
    f.data2->moveNext();
    f.data2->moveNext();
    // The third record, 4 x 6, was stored as "Unanswered", so a "No" found in the file later can
    // only come from this edit.
    QVERIFY(f.state->txtElephant.setText(u"No"_s));
    PrintSurface surface(PrintSurface::LetterTwips);
    bool composed = false;
    if (document < 4)
        composed = composeTestDocument(TestDocument(document), surface, *f.state);
    else
        composed =
            composeFlashcards(document == 4 ? FlashcardSide::Problems : FlashcardSide::Answers,
                              surface, *f.state, PrintSurface::LetterTwips);
    QVERIFY(composed);
    QCOMPARE(f.data2->position(), 0);
    // The bound field is checked as well as the position: it must show the first record, 7 + 5,
    // again.
    QCOMPARE(f.state->Num1.text(), u"7"_s);
    // Leaving the problem stored what it held.
    QCOMPARE(test::storedValue(f.app.dbPath(), u"SELECT elephant FROM Table2 WHERE num1 = '4'"_s),
             u"No"_s);
}

void TestTestDocuments::flashcardPages_data()
{
    QTest::addColumn<FlashcardSide>("side");
    QTest::addColumn<QString>("problems");
    // Per page, the cards from the top: "y:text"; "" in place of a card left empty.
    QTest::addColumn<QList<QStringList>>("pages");
    const QString four = u"add 7 5 12; sub 9 3 6; time 4 6 24; div 8 2 4"_s;
    using S = FlashcardSide;
    // Cards are 3600 twips apart, four to a page: 1440, 5040, 8640 and 12240. An answer starts 360
    // higher than its problem, as in 1080 against 1440.
    QTest::newRow("four problems, one page")
        << S::Problems << four
        << QList<QStringList>{
               {u"1440:7 + 5 ="_s, u"5040:9 - 3 ="_s, u"8640:4 x 6 ="_s, u"12240:8 \u00F7 2 ="_s}};
    QTest::newRow("four answers, one page")
        << S::Answers << four
        << QList<QStringList>{{u"1080:12"_s, u"4680:6"_s, u"8280:24"_s, u"11880:4"_s}};
    QTest::newRow("five problems, two pages")
        << S::Problems << four + u"; add 1 1 2"_s
        << QList<QStringList>{
               {u"1440:7 + 5 ="_s, u"5040:9 - 3 ="_s, u"8640:4 x 6 ="_s, u"12240:8 \u00F7 2 ="_s},
               {u"1440:1 + 1 ="_s}};
    QTest::newRow("five answers, two pages")
        << S::Answers << four + u"; add 1 1 2"_s
        << QList<QStringList>{{u"1080:12"_s, u"4680:6"_s, u"8280:24"_s, u"11880:4"_s},
                              {u"1080:2"_s}};
    // The third record stays at 8640 and does not move up to 5040. Otherwise the cards after it
    // would no longer match the answers on the other side.
    QTest::newRow("unknown type leaves its problem card empty")
        << S::Problems << u"add 7 5 12; mod 3 3 9; sub 9 3 6"_s
        << QList<QStringList>{{u"1440:7 + 5 ="_s, u"8640:9 - 3 ="_s}};
    QTest::newRow("unknown type keeps its answer card")
        << S::Answers << u"add 7 5 12; mod 3 3 9; sub 9 3 6"_s
        << QList<QStringList>{{u"1080:12"_s, u"4680:9"_s, u"8280:6"_s}};
    // An empty set still gives one page, with no cards on it.
    QTest::newRow("empty set") << S::Problems << QString() << QList<QStringList>{{}};
}

void TestTestDocuments::flashcardPages()
{
    QFETCH(FlashcardSide, side);
    QFETCH(QString, problems);
    QFETCH(QList<QStringList>, pages);
    test::DocumentFixture f;
    SET_UP(f, problems);
    PrintSurface surface(PrintSurface::LetterTwips);
    QVERIFY(composeFlashcards(side, surface, *f.state, PrintSurface::LetterTwips));

    // A point is 20 twips. The size of the font tells card texts from the cut lines and anything
    // else on the page.
    const int cardTwips =
        (side == FlashcardSide::Problems ? flashcards::ProblemPoints : flashcards::AnswerPoints) *
        20;
    QList<QStringList> cards;
    for (const PrintPage &page : surface.document().pages()) {
        QStringList texts;
        int cutLines = 0;
        for (const PrintItem &item : page.items) {
            if (item.fontTwips == cardTwips)
                texts << QString::number(item.rect.y()) + u':' + item.text;
            else if (item.text.startsWith(u"-  -"))
                ++cutLines;
        }
        cards << texts;
        // A light cut line below every card but the last of a full page.
        if (!texts.isEmpty())
            QCOMPARE(cutLines, qMin(3, int(texts.size()) + (problems.contains(u"mod") ? 1 : 0)));
    }
    QCOMPARE(cards, pages);
    // The alignment and font size are those the surface is left with after composing.
    QCOMPARE(surface.alignment(),
             side == FlashcardSide::Problems ? PrintSurface::Centre : PrintSurface::Right);
    QCOMPARE(surface.fontSize(), double(side == FlashcardSide::Problems ? 30 : 24));
}

void TestTestDocuments::flashcardPreviewSize_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("display");
    // The preview shows a page at two fifths of its size: Letter is 12240 by 15840 twips, and
    // 12240 x 0.4 = 4896, 15840 x 0.4 = 6336.
    QTest::newRow("letter") << PrintSurface::LetterTwips << QSize(4896, 6336);
    QTest::newRow("A4") << PrintSurface::A4Twips << QSize(4762, 6735);
}

void TestTestDocuments::flashcardPreviewSize()
{
    QFETCH(QSize, page);
    QFETCH(QSize, display);
    test::DocumentFixture f;
    SET_UP(f, u"add 7 5 12"_s);
    PrintSurface surface(page);
    QVERIFY(composeFlashcards(FlashcardSide::Problems, surface, *f.state, page));
    QCOMPARE(surface.displaySize(), display);
    // One page is composed, so the extent to scroll is no larger than the page displayed.
    QCOMPARE(surface.scrollExtent(), display);
}

void TestTestDocuments::answersStandBehindTheirProblems_data()
{
    QTest::addColumn<QSize>("page");
    QTest::newRow("letter") << PrintSurface::LetterTwips;
    QTest::newRow("A4") << PrintSurface::A4Twips;
}

// Turned over on its long edge, a side-two sheet puts each answer behind its problem: the
// answer's middle where the problem's middle comes to lie, in the same card.
void TestTestDocuments::answersStandBehindTheirProblems()
{
    QFETCH(QSize, page);
    test::DocumentFixture f;
    // Operands and answers of one to three digits give texts of different widths, so agreement of
    // left or right edges would not pass for agreement of middles. Five records also bring in a
    // second page.
    SET_UP(f, u"add 7 5 12; sub 19 3 16; time 11 12 132; div 8 2 4; add 100 200 300"_s);
    PrintSurface front(page), back(page);
    QVERIFY(composeFlashcards(FlashcardSide::Problems, front, *f.state, page));
    QVERIFY(composeFlashcards(FlashcardSide::Answers, back, *f.state, page));
    QCOMPARE(front.document().pageCount(), back.document().pageCount());
    for (int p = 0; p < front.document().pageCount(); ++p) {
        QList<PrintItem> problems, answers;
        for (const PrintItem &item : front.document().page(p).items)
            if (item.fontTwips == flashcards::ProblemPoints * 20)
                problems << item;
        for (const PrintItem &item : back.document().page(p).items)
            if (item.fontTwips == flashcards::AnswerPoints * 20)
                answers << item;
        QCOMPARE(answers.size(), problems.size());
        // Pairing by index works because both sides walk the set in the same order and all the
        // types here are known, so no problem card is empty.
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QRect a = answers.at(i).rect, q = problems.at(i).rect;
            QVERIFY(a.left() >= PrintSurface::Margin && a.right() < page.width() - 720);
            // Turning the sheet on its long edge mirrors x and keeps y: on a page 12240 wide, a
            // middle at 5000 comes to lie at 7240.
            const int flippedMiddle = page.width() - q.center().x();
            QVERIFY2(qAbs(a.center().x() - flippedMiddle) <= 2,
                     qPrintable(u"%1 against %2"_s.arg(a.center().x()).arg(flippedMiddle)));
            QCOMPARE(q.top() - a.top(), 360);
            // Both in the card between the cut lines above and below.
            const int card = (q.top() - flashcards::CardsTop) / flashcards::CardPitch;
            QCOMPARE((a.top() - flashcards::CardsTop) / flashcards::CardPitch, card);
            QVERIFY(a.bottom() < flashcards::CardsTop + flashcards::CardPitch * (card + 1));
        }
    }
}

// Supplies main(). The class with Q_OBJECT is defined in this source file, so its moc code has to
// be included after it.
QTEST_MAIN(TestTestDocuments)
#include "tst_testdocuments.moc"
