// The Big Test's reading on a manual clock with the real character service (silent) and the
// real preview window: whole sequences of the learner's clicks and the clock, with what the
// character was asked after each step; and the window's controls in every state.
#include "bigtest.h"
#include "clock.h"
#include "documentfixture.h"
#include "documentprinting.h"
#include "frmprint.h"
#include "frmtest.h"
#include "screensmain.h"
#include "tutortrace.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

// Each entry gives a type, the two numbers and the answer. The character reads "time 7 8 56" as "7
// times 8", and the answer sheet prints its 56. One problem of each type lets a test see every
// word.
const QString kMixed = u"time 7 8 56; add 9 3 12; sub 10 4 6; div 8 2 4"_s;

// Records which window the preview asks to bring back and opens nothing, so a test can compare the
// list.
struct Host final : PreviewHost
{
    QList<PreviewOpener> shown;
    void showOpener(PreviewOpener opener) override { shown << opener; }
};

// The main window's side: its TestSet and fields, its genie, the preview and the documents.
struct Fixture : test::DocumentFixture
{
    // Time stands still until a test calls advance(). Members are destroyed in reverse order, so
    // bigTest goes before the connection, the documents and the clock it was built from; keep that
    // in mind when moving one.
    ManualClock clock;
    test::ScriptedDialogs dialogs;
    Host host;
    std::unique_ptr<test::CharacterTrace> trace;
    // Stays null until something is printed, so a test can tell from it whether a preview was ever
    // asked for.
    std::unique_ptr<frmPrint> preview;
    std::unique_ptr<DocumentPrinting> documents;
    std::unique_ptr<AgentConnection> agent1;
    std::unique_ptr<BigTest> bigTest;
    // How many of the trace's requests newRequests() has already handed out.
    qsizetype seen = 0;

    // Returns an empty string on success and the reason otherwise. The pointers above are filled
    // only here, so it must succeed before a test uses them; SET_UP sees to that.
    QString setUpBigTest(const QString &problems)
    {
        const QString failure = setUp(problems);
        if (!failure.isEmpty())
            return failure;
        // The library name that turns up in the titles and first lines of the printed documents.
        state->set(F::lblChapter, u"Fixture"_s);
        trace = std::make_unique<test::CharacterTrace>(clock);
        if (trace->handle.isNull())
            return u"genie did not load"_s;
        // The documents get a way to fetch the preview, not the preview itself, so the window is
        // built at the first print.
        documents = std::make_unique<DocumentPrinting>(
            *state, [this]() -> PreviewWindow & { return previewWindow(); },
            PrintSurface::LetterTwips);
        documents->setCharacter(trace->handle);
        agent1 = std::make_unique<AgentConnection>(trace->service);
        bigTest = std::make_unique<BigTest>(*state, *agent1, clock, *documents);
        return {};
    }

    frmPrint &previewWindow()
    {
        if (!preview)
            preview = std::make_unique<frmPrint>(*state, dialogs, host);
        return *preview;
    }

    // Runs every tick due up to ms from now, as the window's timer would wake for them.
    void wait(qint64 ms)
    {
        // The end is fixed before the loop, because the clock moves inside it. A tick due exactly
        // at the end still runs.
        const qint64 until = clock.elapsedMs() + ms;
        // nextDue() is asked again after each tick, since running one sets the next. A long wait
        // thus meets every reading and end check at its own moment, not all at once at the end.
        for (qint64 due = bigTest->nextDue(); due <= until; due = bigTest->nextDue()) {
            // A tick that is already overdue runs at the present time; the clock is never turned
            // back.
            clock.advance(qMax<qint64>(0, due - clock.elapsedMs()));
            bigTest->runDue();
            trace->service.process();
        }
        // Covers what remains after the last tick. With a reading due in 10000 ms, a wait of 9999
        // skips the loop and only moves the clock.
        clock.advance(until - clock.elapsedMs());
        trace->service.process();
    }

    // Each call uses up what it returns: the next one starts after it. Tests also call it just to
    // discard earlier requests. An empty result is written as "-", so that a step's expectation is
    // never blank.
    QString newRequests()
    {
        const QStringList fresh = trace->requests.mid(seen);
        seen = trace->requests.size();
        return fresh.isEmpty() ? u"-"_s : fresh.join(u" / ");
    }

    QString buttons() const
    {
        // The words must stand in the order of BigTest's button values, which index them. The
        // result follows the same order, whatever was shown first.
        static const char *const words[BigTest::ButtonCount] = {"Start", "Pause", "Continue",
                                                                "Print", "Check", "Exit"};
        QStringList shown;
        for (int b = 0; b < BigTest::ButtonCount; ++b)
            if (bigTest->isShown(BigTest::Button(b)))
                shown << QString::fromLatin1(words[b]);
        return shown.join(u' ');
    }

    // The first word selects the call and the rest is its argument, so "wait 9999" runs 9999 ms.
    // An unknown word marks the test as failed, but returns only from here, not from the calling
    // test.
    void act(const QString &action)
    {
        const QString verb = action.section(u' ', 0, 0);
        const QString arg = action.section(u' ', 1);
        if (verb == u"load")
            bigTest->load();
        else if (verb == u"start")
            bigTest->start();
        else if (verb == u"pause")
            bigTest->pause();
        else if (verb == u"continue")
            bigTest->resume();
        else if (verb == u"wait")
            wait(arg.toLongLong());
        else if (verb == u"pace")
            bigTest->setPace(arg.toInt());
        else if (verb == u"sheets")
            bigTest->printTestSheets();
        else if (verb == u"answers")
            bigTest->checkAnswers();
        else if (verb == u"exit")
            bigTest->closed();
        else if (verb == u"break") {
            // The next problem's row cannot be stored: leaving it fails until mended.
            state->txtElephant.setText(u"No"_s);
            db->exec(u"PRAGMA query_only = 1"_s);
        } else if (verb == u"mend")
            db->exec(u"PRAGMA query_only = 0"_s);
        else
            QFAIL(qPrintable(u"unknown action "_s + action));
    }
};

// A macro, because QVERIFY2 returns from the function it stands in: in a helper function it would
// leave the helper, and the test would run on with null pointers.
#define SET_UP(fixture, problems)                                                                  \
    do {                                                                                           \
        const QString failure = (fixture).setUpBigTest(problems);                                  \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

// The expected speech comes from BigTest itself, so these tests check when it is said and to whom,
// not its wording.
const QString kGreeting = u"speak "_s + BigTest::greeting(u"Sam"_s);
// Built from kGreeting, so it must stay below it: objects at this level are initialised in the
// order in which they stand in the file.
const QString kOpening = u"show / moveTo 250,200 / "_s + kGreeting;
const QString kEnd = u"speak "_s + BigTest::endAnnouncement();

QString read(const QString &problem)
{
    return u"speak What is "_s + problem;
}

} // namespace

// The tests down to peedyReadsWithoutABalloon drive BigTest directly through the fixture; from
// windowControls on they drive a frmTest, which has a BigTest of its own behind logic().
class TestBigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void paces_data();
    void paces();
    void printingFromTheBigTest();
    void nothingToRead();
    void peedyReadsWithoutABalloon();
    void windowControls();
    void nothingClipsOnTheScreens_data();
    void nothingClipsOnTheScreens();
    void windowFollowsTheState();
    void escapeClosesInEveryState_data();
    void escapeClosesInEveryState();
    void idleWindowSetsNoTimer();
    void focusAfterEachStep_data();
    void focusAfterEachStep();
};

// Each step: action | what the character was asked (" / " between; "-" nothing) | txtStart |
// txtTimeOver | the buttons shown. The clock starts when the window loads.
void TestBigTest::sequences_data()
{
    QTest::addColumn<QString>("problems");
    QTest::addColumn<QStringList>("steps");
    // Before a start both fields still hold their own names as text. These four strings are the
    // last three parts of a step, for the states the reading passes through.
    const QString ready = u"txtStart | txtTimeOver | Start Print Exit"_s;
    const QString reading = u"Yes | txtTimeOver | Pause Print Exit"_s;
    // The last problem has been read but its end is not yet announced: Over is set, and Print is
    // still offered. The announcement then swaps Print for Check.
    const QString readThrough = u"No | Over | Pause Print Exit"_s;
    const QString finished = u"No | txtTimeOver | Pause Check Exit"_s;

    // Started at 0, the readings fall at 1, 10001, 20001 and 30001 ms. The waits of 9999 and 1 pin
    // a reading to the millisecond: nothing at 10000, the next problem at 10001.
    QTest::newRow("every problem at the design pace, each with its word")
        << kMixed
        << QStringList{u"load | "_s + kOpening + u" | " + ready, u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"wait 9999 | - | "_s + reading,
                       u"wait 1 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"10 minus 4"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"8 divided by 2"_s) + u" | " + readThrough,
                       // Read at 30.001 s; the check every 20 s from the opening finds it at 40.
                       u"wait 9998 | - | "_s + readThrough,
                       u"wait 1 | "_s + kEnd + u" | " + finished,
                       u"wait 60000 | - | "_s + finished};
    // Pace 0 is 5 seconds, but the reading already set for 10001 keeps its time; the one after it
    // comes at 15001. Pace 5, chosen then, likewise leaves the reading at 20001 alone.
    QTest::newRow("pace changed while reading")
        << kMixed
        << QStringList{u"load | "_s + kOpening + u" | " + ready, u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       // The pace found at a reading holds until the next one.
                       u"pace 0 | - | "_s + reading, u"wait 9999 | - | "_s + reading,
                       u"wait 1 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"wait 4999 | - | "_s + reading,
                       u"wait 1 | "_s + read(u"10 minus 4"_s) + u" | " + reading,
                       u"pace 5 | - | "_s + reading,
                       u"wait 5000 | "_s + read(u"8 divided by 2"_s) + u" | " + readThrough};
    // The pause starts at 12001 ms and ends at 72001. The beat still counts from the first reading
    // at 1, so the next tick is at 80001, and it reads the problem that was next before the pause.
    QTest::newRow("a pause of a minute skips nothing")
        << kMixed
        << QStringList{u"load | "_s + kOpening + u" | " + ready, u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"wait 2000 | - | "_s + reading,
                       u"pause | - | Pause | txtTimeOver | Continue Print Exit"_s,
                       u"wait 60000 | - | Pause | txtTimeOver | Continue Print Exit"_s,
                       u"continue | - | "_s + reading,
                       // The next tick of the 10-second beat after the continue, at 80.001 s.
                       u"wait 7999 | - | "_s + reading,
                       u"wait 1 | "_s + read(u"10 minus 4"_s) + u" | " + reading};
    // The start comes 5 s after loading, and the reading at 5001. The end is announced at 20000,
    // not at 25000, because the checks count from the load and not from the start.
    QTest::newRow("one problem: read at once, announced at the next check")
        << u"add 9 3 12"_s
        << QStringList{u"load | "_s + kOpening + u" | " + ready,
                       u"wait 5000 | - | "_s + ready,
                       u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"9 plus 3"_s) + u" | " + readThrough,
                       u"wait 14998 | - | "_s + readThrough,
                       u"wait 1 | "_s + kEnd + u" | " + finished};
    // Continue sets txtStart back to Yes although nothing is left to read. By the end of the next
    // 30 s it is No again, without a second announcement, and Check stays on offer throughout.
    QTest::newRow("pause and continue once every problem is read")
        << u"add 9 3 12"_s
        << QStringList{u"load | "_s + kOpening + u" | " + ready,
                       u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"9 plus 3"_s) + u" | " + readThrough,
                       u"wait 20000 | "_s + kEnd + u" | " + finished,
                       u"pause | - | Pause | txtTimeOver | Continue Check Exit"_s,
                       u"continue | - | Yes | txtTimeOver | Pause Check Exit"_s,
                       u"wait 30000 | - | "_s + finished,
                       u"wait 60000 | - | "_s + finished};
    // Printing puts the problems back on the first record, so the next tick reads 7 times 8 again.
    // The beat itself is kept: that tick comes at 20001, 10 s after the last reading.
    QTest::newRow("Print Test Sheets while reading starts again from the first problem")
        << kMixed
        << QStringList{u"load | "_s + kOpening + u" | " + ready,
                       u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"sheets | stop | "_s + reading,
                       u"wait 10000 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"9 plus 3"_s) + u" | " + reading};
    // The failing tick still reads 9 plus 3 but cannot move on from its row. The beat continues,
    // so after the mend the same problem is read once more, and then the next.
    QTest::newRow("a tick that fails is passed over")
        << kMixed
        << QStringList{u"load | "_s + kOpening + u" | " + ready,
                       u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"break | - | "_s + reading,
                       u"wait 10000 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"mend | - | "_s + reading,
                       u"wait 10000 | "_s + read(u"9 plus 3"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"10 minus 4"_s) + u" | " + reading};
    // The first problem has no earlier word to keep, so the field's initial text, txtType, is
    // spoken. The last one takes over "times" from the problem before it.
    QTest::newRow("an unknown type keeps the word before it")
        << u"mod 5 5 0; time 7 8 56; mod 2 2 1"_s
        << QStringList{u"load | "_s + kOpening + u" | " + ready, u"start | stop | "_s + reading,
                       u"wait 1 | "_s + read(u"5 txtType 5"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"7 times 8"_s) + u" | " + reading,
                       u"wait 10000 | "_s + read(u"2 times 2"_s) + u" | " + readThrough};
}

void TestBigTest::sequences()
{
    QFETCH(QString, problems);
    QFETCH(QStringList, steps);
    // Each row gets a fresh fixture, so its clock starts at 0 and no request is left over from
    // another row.
    Fixture f;
    SET_UP(f, problems);
    for (const QString &step : steps) {
        // Splits at " | " into action, requests, txtStart, txtTimeOver and buttons. Requests are
        // joined with " / ", so they cannot break the split. The size check that follows keeps the
        // at() calls within range.
        const QStringList part = step.split(u" | "_s);
        QCOMPARE(part.size(), 5);
        f.act(part.at(0));
        const QString where = u" after \""_s + part.at(0) + u'"';
        // newRequests() may be called only once in a step, since it uses up its result; the
        // message therefore prints the trace's full list.
        QVERIFY2(f.newRequests() == part.at(1),
                 qPrintable(u"asked "_s + f.trace->requests.join(u" / ") + where));
        QVERIFY2(f.bigTest->txtStart() == part.at(2), qPrintable(f.bigTest->txtStart() + where));
        QVERIFY2(f.bigTest->txtTimeOver() == part.at(3),
                 qPrintable(f.bigTest->txtTimeOver() + where));
        QVERIFY2(f.buttons() == part.at(4), qPrintable(f.buttons() + where));
    }
}

void TestBigTest::paces_data()
{
    QTest::addColumn<int>("pace");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("seconds");
    // The number in an option's name is not its seconds: opt10 reads every 5 seconds and opt60
    // every 45. setPace() takes the index from 0 to 5.
    QTest::newRow("opt10") << 0 << u"opt10"_s << u"5 Seconds"_s << 5;
    QTest::newRow("opt15") << 1 << u"opt15"_s << u"10 Seconds"_s << 10;
    QTest::newRow("opt20") << 2 << u"opt20"_s << u"15 Seconds"_s << 15;
    QTest::newRow("opt30") << 3 << u"opt30"_s << u"20 Seconds"_s << 20;
    QTest::newRow("opt45") << 4 << u"opt45"_s << u"30 Seconds"_s << 30;
    QTest::newRow("opt60") << 5 << u"opt60"_s << u"45 Seconds"_s << 45;
}

// Each option reads at the seconds its label names.
void TestBigTest::paces()
{
    QFETCH(int, pace);
    QFETCH(QString, option);
    QFETCH(QString, label);
    QFETCH(int, seconds);
    QCOMPARE(BigTest::optionName(pace), option);
    QCOMPARE(BigTest::paceLabel(pace), label);
    Fixture f;
    SET_UP(f, kMixed);
    f.bigTest->load();
    // Set before the start, because a pace takes effect at a reading: the first reading then
    // already plans the second one with it.
    f.bigTest->setPace(pace);
    f.bigTest->start();
    f.wait(1);
    QCOMPARE(f.trace->lastSpoken(), u"What is 7 times 8"_s);
    QCOMPARE(f.bigTest->readingInterval(), qint64(seconds) * 1000);
    // Checks both sides of the moment: at 5 seconds the first problem is still the last one spoken
    // at 5000 ms, and the second follows at 5001.
    f.wait(seconds * 1000 - 1);
    QCOMPARE(f.trace->lastSpoken(), u"What is 7 times 8"_s);
    f.wait(1);
    QCOMPARE(f.trace->lastSpoken(), u"What is 9 plus 3"_s);
}

void TestBigTest::printingFromTheBigTest()
{
    Fixture f;
    SET_UP(f, kMixed);
    f.bigTest->load();
    f.bigTest->start();
    f.wait(1);
    // Drops the opening, the stop and the first reading, so that only what printing asks for is
    // compared below.
    f.newRequests();
    f.bigTest->printTestSheets();
    QVERIFY(f.preview);
    QCOMPARE(f.preview->txtShowText(), u"Test"_s);
    QCOMPARE(f.preview->title(), u"Print Test Sheets"_s);
    QCOMPARE(f.state->data2().position(), 0);
    // Only the Big Test's character is stopped; nobody is moved out of the way.
    QCOMPARE(f.newRequests(), u"stop"_s);
    QCOMPARE(f.state->get(F::txtPosition), u"txtPosition"_s);
    const QList<QStringList> sheet = test::documentLines(f.preview->surface().document());
    QCOMPARE(sheet.first().first(), u"Sam's Test Sheet For Library: Fixture"_s);

    // Printing at 1 ms went back to the first problem, so the four readings fall at 10001 to
    // 40001. The end check at 40000 is too early to find the end; the one at 60000 does, just
    // inside this wait.
    f.wait(40000 + 20000);
    QVERIFY(f.bigTest->isShown(BigTest::cmdList));
    f.newRequests();
    f.bigTest->checkAnswers();
    QCOMPARE(f.newRequests(), u"-"_s);
    QCOMPARE(f.preview->txtShowText(), u"Test"_s);
    QCOMPARE(f.preview->title(), u"Math Problems From Library:     Fixture"_s);
    // The answers follow the order of kMixed, with an empty line between two of them.
    QCOMPARE(
        test::documentLines(f.preview->surface().document()).first(),
        (QStringList{u"These Are The Answers For Library:    Fixture"_s, u"1)     56"_s, QString(),
                     u"2)     12"_s, QString(), u"3)     6"_s, QString(), u"4)     4"_s}));
    QCOMPARE(f.state->data2().position(), 0);

    // Leaving the preview brings the Big Test back.
    f.preview->setTxtShow(u"Test"_s);
    f.dialogs.answers = {Dialogs::Answer::No};
    f.preview->exitPreview();
    QCOMPARE(f.host.shown, QList<PreviewOpener>{PreviewOpener::Test});
}

void TestBigTest::nothingToRead()
{
    Fixture f;
    // An empty problem text gives a library without problems. Loading then says a different speech
    // and offers nothing but Exit.
    SET_UP(f, QString());
    f.bigTest->load();
    QVERIFY(f.bigTest->nothingToRead());
    QCOMPARE(f.newRequests(),
             u"show / moveTo 250,200 / speak "_s + BigTest::nothingToReadSpeech(u"Sam"_s));
    QCOMPARE(f.buttons(), u"Exit"_s);
    // The start must have no effect: two minutes would cover six end checks, yet nothing is asked
    // of the character, and txtStart keeps its initial text.
    f.bigTest->start();
    f.wait(120000);
    QCOMPARE(f.newRequests(), u"-"_s);
    QCOMPARE(f.bigTest->txtStart(), u"txtStart"_s);
    QCOMPARE(f.bigTest->nextDue(), BigTest::NeverDue);
    f.bigTest->closed();
    QCOMPARE(f.state->get(F::txtPosition), u"PositionTest"_s);
}

void TestBigTest::peedyReadsWithoutABalloon()
{
    Fixture f;
    SET_UP(f, kMixed);
    QVERIFY(f.db->exec(u"UPDATE Table1 SET Agent = 'peedy'"_s));
    // The update goes straight to the database, so the profile must be queried again before load()
    // reads the character's name from it.
    QVERIFY(f.data1->requery(Query::profileSource()));
    f.bigTest->load();
    QCOMPARE(f.bigTest->txtAgent(), u"peedy"_s);
    QCOMPARE(f.bigTest->character().name(), u"peedy"_s);
    QVERIFY(!f.bigTest->character().balloonVisible());
}

void TestBigTest::windowControls()
{
    Fixture f;
    SET_UP(f, kMixed);
    // The window is given the fixture's state, character service, clock and documents, so a test
    // can move its time by hand and see what it asks for.
    frmTest w(*f.state, f.trace->service, f.clock, *f.documents);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), u"The Big Test"_s);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.size(), frmTest::kDesignSize);

    // Twips at 15 to the pixel, at the scale of 1 the tests' screen mapping has.
    const struct
    {
        // The object name to look for, the geometry within the window, and the name a screen
        // reader is given.
        const char *name;
        QRect rect;
        const char *accessible;
    } places[] = {
        {"Mh3dFrame1", {8, 40, 121, 177}, "Pace"},
        {"opt10", {24, 56, 17, 22}, "5 Seconds"},
        {"opt60", {24, 176, 17, 22}, "45 Seconds"},
        // Wider than the design (975 twips), for the paces in a parent's type.
        {"FXLabel1", {48, 58, 77, 17}, "5 Seconds"},
        {"FXLabel6", {48, 178, 77, 17}, "45 Seconds"},
        // The command row spans the window, its buttons 32 px tall, so that every caption fits.
        {"Command2", {8, 240, 88, 32}, "Start Test"},
        {"cmdPause", {8, 240, 88, 32}, "Pause"},
        {"cmdRestart", {8, 240, 88, 32}, "Continue"},
        {"Command3", {102, 240, 142, 32}, "Print Test Sheets"},
        {"cmdList", {102, 240, 142, 32}, "Check Answers"},
        {"Command1", {250, 240, 62, 32}, "Exit"},
        {"FXImage1", {256, 48, 45, 56}, ""},
        {"FXImage2", {-8, 280, 339, 31}, ""},
    };
    // The lookup is by object name, so renaming a control breaks this test. Start, Pause and
    // Continue share one rectangle, as do Print and Check: each replaces the other in place.
    for (const auto &p : places) {
        auto *widget = w.findChild<QWidget *>(QString::fromLatin1(p.name));
        QVERIFY2(widget, p.name);
        QCOMPARE(widget->geometry(), p.rect);
        QCOMPARE(widget->accessibleName(), QString::fromLatin1(p.accessible));
    }
    // In the order of BigTest's button values. The letters after & are all different (S, P, T, R,
    // K, X), so each Alt key reaches one button.
    const QStringList captions = {u"&Start Test"_s,        u"&Pause"_s,         u"Con&tinue"_s,
                                  u"P&rint Test Sheets"_s, u"Chec&k Answers"_s, u"E&xit"_s};
    for (int b = 0; b < BigTest::ButtonCount; ++b)
        QCOMPARE(w.button(BigTest::Button(b))->text(), captions.at(b));
    for (int i = 0; i < BigTest::PaceCount; ++i) {
        // The options carry no text of their own; the label beside each shows the pace, and the
        // accessible name repeats it.
        QCOMPARE(w.options[size_t(i)]->text(), QString());
        QCOMPARE(w.paceLabels[size_t(i)]->text(), BigTest::paceLabel(i));
    }
    // The design pace is index 1, opt15, which reads every 10 seconds.
    QVERIFY(w.findChild<QRadioButton *>(u"opt15"_s)->isChecked());
    // A label chooses the option on its row.
    QTest::mouseClick(w.paceLabels[4], Qt::LeftButton);
    QVERIFY(w.options[4]->isChecked());
    QCOMPARE(w.logic().pace(), 4);
}

void TestBigTest::nothingClipsOnTheScreens_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &size : test::kScreenSizes)
        QTest::newRow(qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height()))) << size;
}

void TestBigTest::nothingClipsOnTheScreens()
{
    QFETCH(QSize, screen);
    // Without a screen of this size the row is skipped, not failed, as there is nothing to measure
    // on.
    const QScreen *on = test::screenOfSize(screen);
    if (!on)
        QSKIP("the platform has no screen of this size");
    Fixture f;
    SET_UP(f, kMixed);
    // The main window fills the screen, its design scaled to fit.
    const QRect room = on->availableGeometry();
    // The tighter direction decides. On a free area of 1024 x 768 the ratios are about 1.59 and
    // 1.73, so 1.59 is used and the whole design fits.
    const qreal scale = qMin(room.width() / 644.0, room.height() / 443.0);
    f.trace->service.setScreenMapping(QPointF(room.topLeft()), scale);
    frmTest w(*f.state, f.trace->service, f.clock, *f.documents);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The frame geometry includes the title bar and borders, so these must fit on the screen too.
    QVERIFY(room.contains(w.frameGeometry()));

    QList<QRect> row;
    for (int b = 0; b < BigTest::ButtonCount; ++b) {
        const QPushButton *button = w.button(BigTest::Button(b));
        // The & only marks the shortcut letter and is not drawn, so it must not add to the
        // measured width.
        const QString caption = button->text().remove(u'&');
        const QFontMetrics fm(button->font());
        // Inside the 2 px outline and the 4 px padding at each side.
        QVERIFY2(fm.horizontalAdvance(caption) + 2 * (2 + 4) <= button->width(),
                 qPrintable(caption));
        QVERIFY2(fm.height() + 2 * 2 <= button->height(), qPrintable(caption));
        QVERIFY2(button->height() >= 40, qPrintable(caption));
        QVERIFY2(button->font().pixelSize() >= 16, qPrintable(caption));
        QVERIFY(w.rect().contains(button->geometry()));
        // Buttons that replace each other have equal rectangles and are kept once; six buttons
        // thus leave three places.
        if (!row.contains(button->geometry()))
            row << button->geometry();
    }
    // Start, Print and Exit stand in one row with the buttons that replace them.
    QCOMPARE(row.size(), 3);
    for (qsizetype i = 0; i < row.size(); ++i)
        for (qsizetype j = i + 1; j < row.size(); ++j)
            QVERIFY(!row[i].intersects(row[j]));
    for (const QLabel *label : w.paceLabels) {
        const QFontMetrics fm(label->font());
        QVERIFY2(fm.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
        QVERIFY2(fm.height() <= label->height(), qPrintable(label->text()));
    }
}

void TestBigTest::windowFollowsTheState()
{
    Fixture f;
    SET_UP(f, u"add 9 3 12"_s);
    frmTest w(*f.state, f.trace->service, f.clock, *f.documents);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Asks the widgets themselves, not the logic behind them, so a window that missed a change of
    // state is caught.
    const auto visible = [&w] {
        QStringList names;
        for (int b = 0; b < BigTest::ButtonCount; ++b)
            if (w.button(BigTest::Button(b))->isVisible())
                names << BigTest::buttonName(BigTest::Button(b));
        return names.join(u' ');
    };
    QCOMPARE(visible(), u"Command2 Command3 Command1"_s);
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    QCOMPARE(visible(), u"cmdPause Command3 Command1"_s);
    QTest::mouseClick(w.cmdPause, Qt::LeftButton);
    QCOMPARE(visible(), u"cmdRestart Command3 Command1"_s);
    QTest::mouseClick(w.cmdRestart, Qt::LeftButton);
    // The manual clock does not wake the window's timer, so the test moves the time and runs the
    // due tick itself: the one problem is read at 1 ms.
    f.clock.advance(1);
    w.logic().runDue();
    // Now at 20001 ms, past the check at 20000 that announces the end and brings cmdList in place
    // of Command3.
    f.clock.advance(20000);
    w.logic().runDue();
    QCOMPARE(visible(), u"cmdPause cmdList Command1"_s);
}

void TestBigTest::escapeClosesInEveryState_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("ready") << QStringList{};
    QTest::newRow("reading") << QStringList{u"start"_s, u"wait 1"_s};
    QTest::newRow("paused") << QStringList{u"start"_s, u"wait 1"_s, u"pause"_s};
    QTest::newRow("read through") << QStringList{u"start"_s, u"wait 40001"_s};
    QTest::newRow("finished") << QStringList{u"start"_s, u"wait 60000"_s};
}

void TestBigTest::escapeClosesInEveryState()
{
    QFETCH(QStringList, actions);
    Fixture f;
    SET_UP(f, kMixed);
    // On the heap, because closing is expected to delete the window; the QPointer turns null when
    // that happens.
    QPointer<frmTest> w = new frmTest(*f.state, f.trace->service, f.clock, *f.documents);
    // Leaves the window's own logic as the only reader of the shared state, so what the test sees
    // there comes from the window.
    f.bigTest.reset();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.data()));
    for (const QString &action : actions) {
        if (action == u"start")
            w->logic().start();
        else if (action == u"pause")
            w->logic().pause();
        else {
            // The same stepping as Fixture::wait, but on the window's logic; the fixture's own
            // BigTest is gone by now.
            const qint64 until = f.clock.elapsedMs() + action.section(u' ', 1).toLongLong();
            for (qint64 due = w->logic().nextDue(); due <= until; due = w->logic().nextDue()) {
                f.clock.advance(due - f.clock.elapsedMs());
                w->logic().runDue();
            }
            f.clock.advance(until - f.clock.elapsedMs());
        }
    }
    // Shows that the field is still untouched, so the value found after Escape was set by closing.
    QCOMPARE(f.state->get(F::txtPosition), u"txtPosition"_s);
    QTest::keyClick(w.data(), Qt::Key_Escape);
    // The deletion may come with a later turn of the event loop, so the test keeps processing
    // events until the pointer is null.
    QTRY_VERIFY(w.isNull());
    QCOMPARE(f.state->get(F::txtPosition), u"PositionTest"_s);
}

// An idle window asks for no wake-up at all: only a reading or an end still to announce does.
void TestBigTest::idleWindowSetsNoTimer()
{
    Fixture f;
    SET_UP(f, u"add 9 3 12"_s);
    frmTest w(*f.state, f.trace->service, f.clock, *f.documents);
    // Found by type as a child of the window; it is the timer that would wake it for the next
    // tick.
    auto *timer = w.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    w.logic().start();
    QVERIFY(timer->isActive());
    // A pause stops the timer outright: neither a reading nor an end check is due until Continue.
    w.logic().pause();
    QVERIFY(!timer->isActive());
    w.logic().resume();
    f.clock.advance(1);
    w.logic().runDue();
    // Read through: only the end check is due, at the 20-second mark.
    QVERIFY(timer->isActive());
    // The window loaded at 0, so the first check falls exactly at EndCheckMs on this clock,
    // although the reading itself began later.
    QCOMPARE(w.logic().nextDue(), BigTest::EndCheckMs);
    f.clock.advance(20000);
    w.logic().runDue();
    // With the end announced nothing is due any more, so the timer must rest while the window
    // stays open.
    QVERIFY(!timer->isActive());
}

// Steps by the keyboard | the button that has the focus then | what a Space on it does: the
// reading state and the document the preview shows ("-" none). A Space the learner did not
// mean never starts the reading over, never closes the window.
void TestBigTest::focusAfterEachStep_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("afterSpace");
    // Before a start the focus is on the chosen pace. A Space there chooses it again, which
    // changes nothing and starts nothing.
    QTest::newRow("at the opening") << QStringList{} << u"opt15"_s << u"txtStart | -"_s;
    QTest::newRow("after Start") << QStringList{u"Command2"_s} << u"cmdPause"_s << u"Pause | -"_s;
    QTest::newRow("after Alt+S") << QStringList{u"alt S"_s} << u"cmdPause"_s << u"Pause | -"_s;
    QTest::newRow("after Alt+S, Alt+P")
        << QStringList{u"alt S"_s, u"alt P"_s} << u"cmdRestart"_s << u"Yes | -"_s;
    // The problems have been read by 30001 ms and the end is announced at 40000. The focus moves
    // to cmdList, so a Space opens the answers.
    QTest::newRow("at the end, started by Alt+S")
        << QStringList{u"alt S"_s, u"wait 40001"_s} << u"cmdList"_s
        << u"No | Math Problems From Library:     Fixture"_s;
    QTest::newRow("after Pause") << QStringList{u"Command2"_s, u"cmdPause"_s} << u"cmdRestart"_s
                                 << u"Yes | -"_s;
    QTest::newRow("after Continue") << QStringList{u"Command2"_s, u"cmdPause"_s, u"cmdRestart"_s}
                                    << u"cmdPause"_s << u"Pause | -"_s;
    QTest::newRow("at the end") << QStringList{u"Command2"_s, u"wait 40001"_s} << u"cmdList"_s
                                << u"No | Math Problems From Library:     Fixture"_s;
    // Here Command3 has been used and the preview left again before the start; the end must still
    // bring the focus to cmdList.
    QTest::newRow("at the end, having printed the sheets")
        << QStringList{u"Command3"_s, u"back"_s, u"Command2"_s, u"wait 40001"_s} << u"cmdList"_s
        << u"No | Math Problems From Library:     Fixture"_s;
}

void TestBigTest::focusAfterEachStep()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, focus);
    QFETCH(QString, afterSpace);
    Fixture f;
    SET_UP(f, kMixed);
    QPointer<frmTest> w = new frmTest(*f.state, f.trace->service, f.clock, *f.documents);
    f.bigTest.reset();
    w->show();
    w->activateWindow();
    // Focus and key presses depend on an active window; without this wait the first step could
    // come too early.
    QVERIFY(QTest::qWaitForWindowActive(w.data()));
    for (const QString &step : steps) {
        if (step == u"back") {
            // Leaving the preview brings the Big Test back.
            f.preview->hide();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.data()));
        } else if (step.startsWith(u"wait")) {
            const qint64 until = f.clock.elapsedMs() + step.section(u' ', 1).toLongLong();
            for (qint64 due = w->logic().nextDue(); due <= until; due = w->logic().nextDue()) {
                f.clock.advance(due - f.clock.elapsedMs());
                w->logic().runDue();
            }
        } else if (step.startsWith(u"alt")) {
            // The learner presses the button's mnemonic wherever the focus is.
            const QString before = w->logic().txtStart();
            // Turns the step's last letter into its key: S is 18 after A, so Key_A + 18 is Key_S.
            // The letter must be a capital.
            QTest::keyClick(w->focusWidget(), Qt::Key(Qt::Key_A + (step.back().unicode() - 'A')),
                            Qt::AltModifier);
            // The mnemonic clicks as a button is seen to go down and up.
            QTRY_VERIFY(w->logic().txtStart() != before);
        } else {
            // The learner tabs to the button and presses Space.
            auto *button = w->findChild<QPushButton *>(step);
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        }
    }
    QVERIFY(w);
    QWidget *focused = w->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->objectName(), focus);
    // A button that has just been replaced must not keep the focus, or the learner's next key
    // would go to something unseen.
    QVERIFY(focused->isVisible());

    const int position = f.state->data2().position();
    // A preview still open from an earlier step must not be taken for one that this Space opened.
    const bool sheetsBefore = f.preview && f.preview->isVisible();
    QTest::keyClick(focused, Qt::Key_Space);
    QVERIFY2(w && w->isVisible(), "the window closed");
    const QString shown =
        f.preview && f.preview->isVisible() && !sheetsBefore ? f.preview->title() : u"-"_s;
    QCOMPARE(w->logic().txtStart() + u" | " + shown, afterSpace);
    // While problems are left to read, a Space must not move to another record. After the end it
    // opens the answers, which may move the position, so that case is left out.
    if (w->logic().txtStart() != u"No")
        QCOMPARE(f.state->data2().position(), position);
    // The window was not closed and a QPointer does not own it, so it is deleted here, before the
    // fixture it was built from goes out of scope.
    delete w.data();
}

NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestBigTest)
#include "tst_bigtest.moc"
