// The openers of the documents on the real preview window and the real character service
// (silent): their first steps, the preview's txtShow and title, and where the main window's
// character goes.
#include "documentfixture.h"
#include "documentprinting.h"
#include "frmprint.h"
#include "tutortrace.h"

#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

// The cases below never leave the preview, so the call that brings an opener back has nothing to
// do.
struct Host final : PreviewHost
{
    void showOpener(PreviewOpener) override {}
};

// Both speeches are spelled as the trace records them, with the request's verb in front. The rows
// join them to other requests with " / " and compare the whole string, so a change of punctuation
// or spacing here fails the rows that use them.
const QString Oops = u"speak Oops, In the way again. Pardon me."_s;
const QString Goodness = u"speak Goodness!, Look At Me, I'm blocking the print preview box."_s;

} // namespace

class TestDocumentPrinting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openers_data();
    void openers();
    void flashcardPreviewIsSizedFromTheMainPage();
};

void TestDocumentPrinting::openers_data()
{
    // The opener, position and txtShowBefore set the scene; requests, positionAfter, txtShow and
    // title are what must be found afterwards.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("txtShowBefore");
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("positionAfter");
    QTest::addColumn<QString>("txtShow");
    QTest::addColumn<QString>("title");
    const QString results = u"Math Test Results:     Fixture"_s;
    const QString list = u"Math Problems From Library:     Fixture"_s;
    // From "Cal" the opener sends the character aside and txtPosition becomes Position3; from the
    // value "txtPosition" it becomes Position2 and the other speech is used. Where the character
    // goes depends on the opener as well: at home, the results send it to 520,50 and the list to
    // 250,150.
    QTest::newRow("results, at home") << u"results"_s << u"Cal"_s << u"Test"_s
                                      << u"stop / play Surprised / "_s + Oops + u" / moveTo 520,50"
                                      << u"Position3"_s << u"Main"_s << results;
    QTest::newRow("results, never moved")
        << u"results"_s << u"txtPosition"_s << u"txtShow"_s
        << u"stop / play Surprised / "_s + Goodness + u" / moveTo 250,150" << u"Position2"_s
        << u"Main"_s << results;
    QTest::newRow("list, at home") << u"list"_s << u"Cal"_s << u"txtShow"_s
                                   << u"stop / play Surprised / "_s + Oops + u" / moveTo 250,150"
                                   << u"Position3"_s << u"Main"_s << list;
    // With Position2 already held there is no play, speech or move: the lone "stop" is the whole
    // trace.
    QTest::newRow("list, already aside") << u"list"_s << u"Position2"_s << u"txtShow"_s << u"stop"_s
                                         << u"Position2"_s << u"Main"_s << list;
    // The main window's test sheet leaves txtShow as it is and does not stop the character.
    QTest::newRow("sheets, at home")
        << u"sheets"_s << u"Cal"_s << u"Test"_s << u"play Surprised / moveTo 250,150"_s
        << u"Position3"_s << u"Test"_s << u"Print Test Sheets"_s;
    QTest::newRow("sheets, never moved")
        << u"sheets"_s << u"txtPosition"_s << u"txtShow"_s
        << u"play Surprised / "_s + Goodness + u" / moveTo 520,50" << u"Position2"_s << u"txtShow"_s
        << u"Print Test Sheets"_s;
    // The flashcards move the character whatever txtPosition holds, and leave it unchanged.
    QTest::newRow("side one") << u"side1"_s << u"Cal"_s << u"Speaks"_s << u"moveTo 250,150"_s
                              << u"Cal"_s << u"Speaks"_s
                              << u"Printing Problem Side Of Flashcards"_s;
    QTest::newRow("side two") << u"side2"_s << u"Position2"_s << u"txtShow"_s << u"moveTo 250,150"_s
                              << u"Position2"_s << u"txtShow"_s
                              << u"Printing Answer Side Of Flashcards"_s;
}

void TestDocumentPrinting::openers()
{
    QFETCH(QString, opener);
    QFETCH(QString, position);
    QFETCH(QString, txtShowBefore);
    QFETCH(QString, requests);
    QFETCH(QString, positionAfter);
    QFETCH(QString, txtShow);
    QFETCH(QString, title);

    // The order of these locals matters. They are destroyed in reverse, so the documents go first,
    // then the preview, and only then the host, the dialogs and the fixture's state that the
    // preview was built on.
    test::DocumentFixture f;
    const QString failure = f.setUp(u"add 7 5 12 Yes; sub 9 3 6 No"_s);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    ManualClock clock;
    test::CharacterTrace trace(clock);
    test::ScriptedDialogs dialogs;
    Host host;
    std::unique_ptr<frmPrint> preview;
    // The window is built at the first call and the same one is handed back afterwards. Until an
    // opener asks for it the pointer stays null, which is why a non-null preview below proves that
    // the opener used it.
    DocumentPrinting documents(
        *f.state,
        [&]() -> PreviewWindow & {
            if (!preview)
                preview = std::make_unique<frmPrint>(*f.state, dialogs, host);
            return *preview;
        },
        PrintSurface::LetterTwips);
    documents.setCharacter(trace.handle);
    f.state->set(F::lblChapter, u"Fixture"_s);
    f.state->set(F::txtPosition, position);
    // A value other than 0, so that the 0 checked at the end has to come from the code under test.
    f.state->setFxlabWordEffect(1);
    // A new preview already holds "txtShow", so those rows start with no window at all. For other
    // values one must exist first: without the answer key the pointer would still be null at
    // setTxtShow.
    if (txtShowBefore != u"txtShow") {
        documents.printAnswerKey(); // loads the preview
        preview->setTxtShow(txtShowBefore);
    }
    // Data2 is stepped on before the opener runs, so that position 0 at the end shows it was
    // brought back to the first record.
    f.data2->moveNext();
    // Drops whatever setting the scene asked of the character, so that the trace holds the
    // requests of the opener under test and no others.
    trace.requests.clear();

    bool shown = false;
    if (opener == u"results")
        shown = documents.printTestResults();
    else if (opener == u"list")
        shown = documents.printProblemList();
    else if (opener == u"sheets")
        shown = documents.printTestSheets();
    else
        shown = documents.printFlashcards(opener == u"side1" ? FlashcardSide::Problems
                                                             : FlashcardSide::Answers);
    QVERIFY(shown);
    QVERIFY(preview);
    QCOMPARE(trace.requests.join(u" / "), requests);
    QCOMPARE(f.state->get(F::txtPosition), positionAfter);
    QCOMPARE(preview->txtShowText(), txtShow);
    QCOMPARE(preview->title(), title);
    QVERIFY(preview->isVisible());
    QCOMPARE(f.state->fxlabWordEffect(), 0);
    QCOMPARE(f.data2->position(), 0);
    QVERIFY(preview->surface().document().pageCount() >= 1);
    // A wait cursor set while composing must have been taken off again; one left on the stack
    // would show here.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

// The preview exists from the start here and no character is set, so only the surface's measures
// are at stake.
void TestDocumentPrinting::flashcardPreviewIsSizedFromTheMainPage()
{
    test::DocumentFixture f;
    const QString failure = f.setUp(u"add 7 5 12"_s);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    test::ScriptedDialogs dialogs;
    Host host;
    frmPrint preview(*f.state, dialogs, host);
    DocumentPrinting documents(
        *f.state, [&]() -> PreviewWindow & { return preview; }, PrintSurface::LetterTwips);
    QVERIFY(documents.printFlashcards(FlashcardSide::Answers));
    // Both extents keep the proportions of letter paper: 4896 / 6336 is the same as 8.5 / 11.
    QCOMPARE(preview.surface().displaySize(), QSize(4896, 6336));
    QCOMPARE(preview.surface().scrollExtent(), QSize(4896, 6336));
    QCOMPARE(preview.surface().backBandWidth(), 9000);
    QCOMPARE(preview.surface().indentLeft(), 0);
}

QTEST_MAIN(TestDocumentPrinting)
#include "tst_documentprinting.moc"
