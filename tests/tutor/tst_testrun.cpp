// The test run on the real store and the real character service (silent): sequences of
// answers with what reached the database after each step, the guards, the score, the
// summaries, the digit pad and the proper-case rewrite.
#include "database.h"
#include "datasource.h"
#include "maincommands.h"
#include "random.h"
#include "sound.h"
#include "testrun.h"
#include "testsupport.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sqlite3.h>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

// Each problem has its own sign and answer, so the text on the screen and the spoken question show
// which one is current: 56, 12 and 6 are the right answers in turn.
const QString kThreeProblems = u"time 7 8 56; add 9 3 12; sub 10 4 6"_s;

// A run over a TestSet made in a copy of the shipped database. Problems are written
// "code num1 num2 answer [Cap]", "-" for an empty answer, and asked in the order given.
struct Fixture
{
    // Members are destroyed in reverse order, and this order relies on it: the run goes before the
    // trace and the state it uses, the state before its data sources, those before the database,
    // and the folder with the file last. Keep a new member below whatever it refers to.
    test::TempAppDir app;
    Random random{11};
    ManualClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> data1, data2;
    std::unique_ptr<TutorState> state;
    SilentSound sound;
    std::unique_ptr<test::CharacterTrace> trace;
    std::unique_ptr<TestRun> run;
    // Both TestRun::storeFailed and the problem source's rowRemoved add to this list, so its size
    // tells how often the learner would be told of a loss, whichever object reported it.
    QStringList storeFailures;
    int focusRequests = 0;

    // An empty string means success; otherwise the text says what failed. The steps build on each
    // other: open the file, write the problems, load the data sources, then create the state, the
    // character and the run. Call it through SET_UP, which ends the test on failure.
    QString setUp(const QString &problems)
    {
        if (!app.isValid())
            return u"no temporary application folder"_s;
        // The seed is fixed before the generator is handed to open. answerRequests depends on it:
        // its own Random(11) has to draw the same first reply as the run.
        random.fixSeed(11);
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            return error;
        // The shipped problems are deleted, so a test meets only its own, in the order they are
        // inserted.
        QString sql = u"UPDATE Table1 SET Name = 'Sam', Agent = 'genie'; DELETE FROM Table2;"_s;
        for (const QString &problem : problems.split(u';', Qt::SkipEmptyParts)) {
            // simplified() removes the blank after a semicolon and joins repeated ones, so the
            // fields keep their places. Four fields are required, since at() does not accept an
            // index past the end; a missing fifth one gives Cap 0. As blanks separate the fields
            // and the values go into quoted SQL, a field can hold neither a blank nor an
            // apostrophe.
            const QStringList p = problem.simplified().split(u' ');
            sql += u"INSERT INTO Table2 (type, num1, num2, answer, Cap, week) VALUES ('%1', '%2', "
                   "'%3', '%4', %5, 'Fixture');"_s.arg(p.at(0), p.at(1), p.at(2),
                                                       p.at(3) == u"-" ? QString() : p.at(3),
                                                       p.value(4, u"0"_s));
        }
        if (!db->exec(sql))
            return db->lastError();
        // The sources are loaded only after the inserts, so the set starts out with the fixture's
        // problems and not the shipped ones.
        data1 = std::make_unique<DataSource>(*db);
        data2 = std::make_unique<DataSource>(*db);
        if (!data1->requery(Query::profileSource()) || !data2->requery(Query::wholeProblemTable()))
            return data2->lastError();
        state = std::make_unique<TutorState>(*data1, *data2);
        QObject::connect(state.get(), &TutorState::focusAnswerRequested, state.get(),
                         [this] { ++focusRequests; });
        trace = std::make_unique<test::CharacterTrace>(clock);
        if (trace->handle.isNull())
            return u"genie did not load"_s;
        run = std::make_unique<TestRun>(*state, trace->handle, random, clock, sound,
                                        app.filePath(u"pop.wav"_s));
        // The run itself is the context object of this connection, so the connection ends when the
        // run is destroyed.
        QObject::connect(run.get(), &TestRun::storeFailed, run.get(),
                         [this](const QString &message) { storeFailures << message; });
        QObject::connect(data2.get(), &DataSource::rowRemoved, run.get(),
                         [this](const QString &message) { storeFailures << message; });
        return {};
    }

    // Another copy of the program, on its own connection to the file, deletes problems: their
    // places in stored order, from 1.
    bool deleteElsewhere(const QStringList &places) const
    {
        // Places are counted from 1 in the steps and from 0 in the query, so "2 3" becomes "1,2".
        // They are worked out on the table as it stands at that moment: after "delete 1", place 2
        // is the problem that was third at first.
        QStringList offsets;
        for (const QString &place : places)
            offsets << QString::number(place.toInt() - 1);
        return deleteElsewhere(
            u"rowid IN (SELECT rowid FROM (SELECT rowid, row_number() OVER "
            "(ORDER BY rowid) - 1 AS place FROM Table2) WHERE place IN (%1))"_s.arg(
                offsets.join(u',')),
            int(places.size()));
    }
    bool deleteElsewhere(const QString &where, int rows) const
    {
        // A connection of its own changes the file without passing through the program's data
        // sources. That is the point of the helper: the loaded set does not hear of the deletion
        // and has to notice it when it reaches the row.
        sqlite3 *other = nullptr;
        bool ok = sqlite3_open(QFile::encodeName(app.dbPath()).constData(), &other) == SQLITE_OK;
        const QString sql = u"DELETE FROM Table2 WHERE "_s + where;
        // Success also requires that exactly the expected number of rows went. A condition that
        // matches too few or too many thus fails the test at once and not in some later check. The
        // connection is closed on failure as well.
        ok =
            ok &&
            sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_changes(other) == rows;
        sqlite3_close(other);
        return ok;
    }

    // Types the right answer and tells it.
    void answerRight()
    {
        // The answer is read from the problem current at the time of the call, so a loop can go on
        // answering without knowing what was asked. Typing comes first because checkAnswer takes
        // no argument and judges what answerEdited has left.
        run->answerEdited(state->txtWord.text());
        run->checkAnswer();
    }

    // How many problems of Table2, as stored, meet a condition.
    int count(const QString &where) const
    {
        // The condition is pasted in as SQL, so "1" counts the whole table. The file is read by
        // its path, so what counts is what has been stored, not what the data source has in
        // memory.
        return test::storedValue(app.dbPath(), u"SELECT count(*) FROM Table2 WHERE "_s + where)
            .toInt();
    }

    // The order is right/wrong/total/score. Before the first test all four fields are empty, which
    // gives "///"; Start Test turns that into "0/0/0/0".
    QString counters() const
    {
        return QStringList{state->get(F::txtRight), state->get(F::txtWrong),
                           state->get(F::txtTotal), state->get(F::txtScore)}
            .join(u'/');
    }

    // snoop, elephant and correct of every problem as stored, "-" where empty, read straight
    // from the file: what a program killed at this moment would leave behind.
    QString stored() const
    {
        // NULL and an empty text both read as "-". Rows are joined in stored order with a blank
        // between them, so a deleted problem shortens the list instead of leaving a gap, and an
        // empty table gives an empty string.
        return test::storedValue(
            app.dbPath(),
            u"SELECT group_concat(outcome, ' ') FROM (SELECT ifnull(nullif(snoop, ''), '-') || ','"
            " || ifnull(nullif(elephant, ''), '-') || ',' || ifnull(nullif(correct, ''), '-')"
            " AS outcome FROM Table2 ORDER BY rowid)"_s);
    }

    // "start", "tell 56", "enter 54", "giveup 5", "giveup", "repeat", "tell shown" (types what
    // the feedback label shows), "walk" (the cursor runs to the end, as the Big Test leaves it),
    // "next" (another window walking the set leaves its cursor on the next problem),
    // "delete 2 3" (another program deletes the second and third problems as stored).
    void act(const QString &action)
    {
        // The first word chooses the command and the rest is what gets typed. Deletion returns
        // early, since it neither types nor touches the run. A check that fails in here marks the
        // test as failed but leaves only this function.
        const QString verb = action.section(u' ', 0, 0);
        if (verb == u"delete") {
            QVERIFY(deleteElsewhere(action.section(u' ', 1).split(u' ')));
            return;
        }
        QString typed = action.section(u' ', 1);
        // The label is read before anything is typed, so "tell shown" answers with exactly the
        // text the learner sees after giving up.
        if (typed == u"shown")
            typed = state->get(F::fxlabWord);
        // Tell, enter and giveup replace the typed answer first, as a learner's typing would. A
        // bare "giveup" therefore gives up with an empty answer and not with what an earlier step
        // typed.
        if (verb != u"start" && verb != u"repeat" && verb != u"walk" && verb != u"next")
            run->answerEdited(typed);
        // Enter takes the path of a key press, with its key and its text, while tell calls
        // checkAnswer directly. The sequences can so show that both ways lead to the same result.
        if (verb == u"start")
            run->startTest();
        else if (verb == u"tell")
            run->checkAnswer();
        else if (verb == u"enter")
            run->keyPressed(Qt::Key_Return, u"\r"_s);
        else if (verb == u"giveup")
            run->giveUp();
        else if (verb == u"repeat")
            run->repeat();
        else if (verb == u"walk")
            while (!data2->atEnd())
                data2->moveNext();
        else if (verb == u"next")
            QVERIFY(data2->moveNext());
        else
            QFAIL(qPrintable(u"unknown action "_s + action));
    }
};

// This has to be a macro: the return inside QVERIFY2 must leave the test itself, which a function
// could not do. The do-while makes it a single statement and keeps the name failure out of the
// test's scope.
#define SET_UP(fixture, problems)                                                                  \
    do {                                                                                           \
        const QString failure = (fixture).setUp(problems);                                         \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

// The blank at the end is part of the speech and is compared with the rest.
const QString kGiveUpSpeech =
    u"Giving up so soon Sam?  Look at the answer and try to remember it next time I ask you this problem. "_s;

} // namespace

// Each test builds its own Fixture, and so does each row of a data-driven one. No counter, cursor
// or stored outcome passes from one to the next, and rows may be run alone or in another order.
class TestTestRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sequences_data();
    void sequences();
    void startTestRequests();
    void giveUpStoredAtOnce();
    void answerToADeletedProblem_data();
    void answerToADeletedProblem();
    void exitPastDeletedProblems_data();
    void exitPastDeletedProblems();
    void startTestKeepsReviewSpeech();
    void repeatAsksAgain();
    void answerRequests_data();
    void answerRequests();
    void guards_data();
    void guards();
    void storeFailureIsSaid();
    void score_data();
    void score();
    void summaries_data();
    void summaries();
    void counters();
    void problemText_data();
    void problemText();
    void properCase_data();
    void properCase();
    void capRewritesTheAnswer();
    void keyPressHidesFeedback_data();
    void keyPressHidesFeedback();
    void digitPad_data();
    void digitPad();
    void digitPadSpeaks();
};

// Each step: action | right/wrong/total/score | pod1 | stored snoop,elephant,correct per
// problem | the last text spoken by the step ("*": not checked).
void TestTestRun::sequences_data()
{
    // Fields are separated by a bar with one blank on each side. In "7  X  8  =   | " the first
    // two blanks after the equals sign therefore belong to pod1 and the third to the separator;
    // dropping one makes the step fail.
    QTest::addColumn<QString>("problems");
    QTest::addColumn<QStringList>("steps");

    const QString fresh = u"-,-,- -,-,- -,-,-"_s;
    const QString summaryEqual =
        u"This test is finished  Sam You answered an equal amount of math problems incorrectly as "
        "you answered correctly. I think with a little more practice you can do much better. You "
        "need to really learn these problems, and I am here to help. You answered 1 problems "
        "correctly, and 1 incorrectly out of the 2 problems asked. Your score for this test is "
        "50. Press Start Test if you would like to run this test again. "_s;

    // Only the first answer to a problem counts. After 54 the same problem is asked again, and 56
    // then moves on with the counters still at 0/1/1/0 and the stored outcome still No,No,No.
    QTest::newRow("wrong then right")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" |  What is 7 times 8",
               u"tell 54 | 0/1/1/0 | 7  X  8  =   | No,No,No -,-,- -,-,- |  What is 7 times 8"_s,
               u"tell 56 | 0/1/1/0 | 9  +  3  =   | No,No,No -,-,- -,-,- |  What is 9 plus 3"_s};
    // A right first answer stores Yes in snoop and elephant and leaves correct empty. Each step
    // writes its own problem only, so the third one keeps its dashes.
    QTest::newRow("right first time")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"tell 56 | 1/0/1/100 | 9  +  3  =   | Yes,Yes,- -,-,- -,-,- |  What is 9 plus 3"_s,
               u"tell 12 | 2/0/2/100 | 10  -  4  =   | Yes,Yes,- Yes,Yes,- -,-,- |  What is 10 minus 4"_s};
    // The typed answer is judged even when giving up: 56 counts as right, yet snoop becomes No.
    // The problem stays on the screen, and telling 56 afterwards only moves on, without a count or
    // a further change to the row.
    QTest::newRow("give up with the right answer typed")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"giveup 56 | 1/0/1/100 | 7  X  8  =   | No,-,- -,-,- -,-,- | "_s + kGiveUpSpeech,
               u"tell 56 | 1/0/1/100 | 9  +  3  =   | No,-,- -,-,- -,-,- |  What is 9 plus 3"_s};
    QTest::newRow("give up with another answer")
        << kThreeProblems
        << QStringList{u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
                       u"giveup 5 | 0/1/1/0 | 7  X  8  =   | No,-,- -,-,- -,-,- | "_s +
                           kGiveUpSpeech,
                       u"tell 56 | 0/1/1/0 | 9  +  3  =   | No,-,- -,-,- -,-,- | *"_s};
    // The second give-up repeats the speech but counts nothing, although 56 is typed this time.
    // The first verdict on a problem stands.
    QTest::newRow("give up twice")
        << kThreeProblems
        << QStringList{u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
                       u"giveup | 0/1/1/0 | 7  X  8  =   | No,-,- -,-,- -,-,- | "_s + kGiveUpSpeech,
                       u"giveup 56 | 0/1/1/0 | 7  X  8  =   | No,-,- -,-,- -,-,- | "_s +
                           kGiveUpSpeech,
                       u"tell 56 | 0/1/1/0 | 9  +  3  =   | No,-,- -,-,- -,-,- | *"_s};
    // Telling what the label shows is accepted and moves on uncounted. The next problem counts
    // normally again: 12 brings the counters to 1/1/2/50.
    QTest::newRow("the answer shown after giving up")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"giveup | 0/1/1/0 | 7  X  8  =   | No,-,- -,-,- -,-,- | *"_s,
               u"tell shown | 0/1/1/0 | 9  +  3  =   | No,-,- -,-,- -,-,- |  What is 9 plus 3"_s,
               u"tell 12 | 1/1/2/50 | 10  -  4  =   | No,-,- Yes,Yes,- -,-,- | *"_s};
    // A wrong try after giving up leaves the counters alone but is still written to the row, which
    // goes from No,-,- to No,No,No.
    QTest::newRow("a wrong try after giving up counts nothing")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"giveup | 0/1/1/0 | 7  X  8  =   | No,-,- -,-,- -,-,- | *"_s,
               u"tell 55 | 0/1/1/0 | 7  X  8  =   | No,No,No -,-,- -,-,- |  What is 7 times 8"_s,
               u"tell 56 | 0/1/1/0 | 9  +  3  =   | No,No,No -,-,- -,-,- | *"_s};
    // Start Test in the middle sets the counters to zero and returns to the first problem. The
    // outcomes already stored stay in the table.
    QTest::newRow("Start Test mid-test")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"tell 56 | 1/0/1/100 | 9  +  3  =   | Yes,Yes,- -,-,- -,-,- | *"_s,
               u"tell 5 | 1/1/2/50 | 9  +  3  =   | Yes,Yes,- No,No,No -,-,- | *"_s,
               u"start | 0/0/0/0 | 7  X  8  =   | Yes,Yes,- No,No,No -,-,- |  What is 7 times 8"_s};
    // Giving up leaves its problem open with the verdict already counted. Start Test has to clear
    // that state too, or 16 would move on without a count; the expected 1/0/1/100 shows that it
    // counts.
    QTest::newRow("give up, then Start Test")
        << u"add 9 7 16; add 1 6 7"_s
        << QStringList{
               u"start | 0/0/0/0 | 9  +  7  =   | -,-,- -,-,- | *"_s,
               u"tell 16 | 1/0/1/100 | 1  +  6  =   | Yes,Yes,- -,-,- |  What is 1 plus 6"_s,
               u"giveup | 1/1/2/50 | 1  +  6  =   | Yes,Yes,- No,-,- | "_s + kGiveUpSpeech,
               u"start | 0/0/0/0 | 9  +  7  =   | Yes,Yes,- No,-,- |  What is 9 plus 7"_s,
               u"tell 16 | 1/0/1/100 | 1  +  6  =   | Yes,Yes,- No,-,- |  What is 1 plus 6"_s};
    // "pow" has neither a sign nor a spoken word. pod1 keeps the text of the problem before, and
    // the question uses the word left from it, "times". The problem is asked all the same, and 32
    // counts as right.
    QTest::newRow("a set with an unknown code")
        << u"time 7 8 56; pow 2 5 32; add 1 1 2"_s
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"tell 56 | 1/0/1/100 | 7  X  8  =   | Yes,Yes,- -,-,- -,-,- |  What is 2 times 5"_s,
               u"tell 32 | 2/0/2/100 | 1  +  1  =   | Yes,Yes,- Yes,Yes,- -,-,- |  What is 1 plus 1"_s};
    // The division sign is followed by three blanks, where the other signs have two.
    QTest::newRow("division")
        << u"div 56 8 7"_s
        << QStringList{
               u"start | 0/0/0/0 | 56  \u00F7   8  =   | -,-,- |  What is 56 divided by 8"_s};
    // The first step comes before any test: the counters and pod1 are empty, and only the guard
    // speaks. From then on Enter gives the same counts, outcomes and questions as tell does.
    QTest::newRow("Enter works like Tell Nivra")
        << kThreeProblems
        << QStringList{
               u"enter 56 | /// |  | "_s + fresh +
                   u" | Hey Sam You must first click the Start Test Cloud to begin taking this "
                   u"test.",
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"enter 54 | 0/1/1/0 | 7  X  8  =   | No,No,No -,-,- -,-,- |  What is 7 times 8"_s,
               u"enter 56 | 0/1/1/0 | 9  +  3  =   | No,No,No -,-,- -,-,- |  What is 9 plus 3"_s};
    // The correction of the last problem ends the test and brings the summary for one right and
    // one wrong. Telling again after that says nothing, so the last field of the final step is
    // empty.
    QTest::newRow("the end of the set")
        << u"time 7 8 56; add 9 3 12"_s
        << QStringList{u"start | 0/0/0/0 | 7  X  8  =   | -,-,- -,-,- | *"_s,
                       u"tell 56 | 1/0/1/100 | 9  +  3  =   | Yes,Yes,- -,-,- | *"_s,
                       u"tell 13 | 1/1/2/50 | 9  +  3  =   | Yes,Yes,- No,No,No | *"_s,
                       u"tell 12 | 1/1/2/50 | This Test Is Completed | Yes,Yes,- No,No,No | "_s +
                           summaryEqual,
                       u"tell 12 | 1/1/2/50 | This Test Is Completed | Yes,Yes,- No,No,No | "_s};
    // The second problem has no answer, and the run stops there as if the set were over. The third
    // is never asked, and the summary speaks of one problem only.
    QTest::newRow("an empty answer ends the set")
        << u"time 7 8 56; add 9 3 -; sub 10 4 6"_s
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"tell 56 | 1/0/1/100 | This Test Is Completed | Yes,Yes,- -,-,- -,-,- | This test "
               "is completed  Sam You did very well. I am very pround of you. You answered 1 math "
               "problems correctly, and 0 incorrectly out of the 1 problems asked. Your score for "
               "this test is 100. Press Start Test to run this test again. "_s};
    // The cursor is already past the last row when 5 is told. The answer still counts as wrong and
    // the test ends with its summary, but there is no current row to write to, so both outcomes
    // stay empty.
    QTest::newRow("told with the set already at its end")
        << u"time 7 8 56; add 9 3 12"_s
        << QStringList{u"start | 0/0/0/0 | 7  X  8  =   | -,-,- -,-,- | *"_s,
                       u"walk | 0/0/0/0 | 7  X  8  =   | -,-,- -,-,- | *"_s,
                       u"tell 5 | 0/1/1/0 | This Test Is Completed | -,-,- -,-,- | This test is "
                       "finished  Sam I think with a little more practice you can do much better. "
                       "You need to really learn these math problems, and I am here to help. You "
                       "answered 0 problems correctly, and 1 incorrectly out of the 1 problems "
                       "asked. Your score for this test is 0. Press Start Test to run this test "
                       "again. "_s};
    // The set moved on under the problem on the screen (composed anew, or walked by another
    // window): the answer belongs to none of its problems, and nothing is stored on the one that
    // happens to be current.
    for (const char *answer : {"tell 56", "giveup"})
        QTest::newRow(qPrintable(u"%1 after the set moved on"_s.arg(QLatin1String(answer))))
            << kThreeProblems
            << QStringList{u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
                           u"next | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
                           QLatin1String(answer) + u" | 0/0/0/0 |  | "_s + fresh + u" | Hey Sam "_s +
                               (qstrcmp(answer, "giveup") == 0
                                    ? u"How Can you give up already, when I have not even asked "
                                      "you one single math problem yet.  Click on the start test "
                                      "cloud so we can begin this test."_s
                                    : u"You must first click the Start Test Cloud to begin "
                                      "taking this test."_s),
                           u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *"};
    // Problems deleted while the set is running are never asked.
    QTest::newRow("a problem deleted mid-test is passed")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"delete 2 | 0/0/0/0 | 7  X  8  =   | -,-,- -,-,- | *"_s,
               u"tell 56 | 1/0/1/100 | 10  -  4  =   | Yes,Yes,- -,-,- |  What is 10 minus 4"_s,
               u"tell 6 | 2/0/2/100 | This Test Is Completed | Yes,Yes,- Yes,Yes,- | *"_s};
    // The two deleted problems are passed in one step, and the right answer leads straight to the
    // summary. The total is 1: problems that were never asked do not count.
    QTest::newRow("every problem left deleted ends the test")
        << kThreeProblems
        << QStringList{
               u"start | 0/0/0/0 | 7  X  8  =   | "_s + fresh + u" | *",
               u"delete 2 3 | 0/0/0/0 | 7  X  8  =   | -,-,- | *"_s,
               u"tell 56 | 1/0/1/100 | This Test Is Completed | Yes,Yes,- | This test is "
               "completed  Sam You did very well. I am very pround of you. You answered 1 math "
               "problems correctly, and 0 incorrectly out of the 1 problems asked. Your score for "
               "this test is 100. Press Start Test to run this test again. "_s};
    // The second deletion counts places among the rows that are left, so "delete 2" takes 10 minus
    // 4. The set was loaded before the first deletion, yet Start Test begins with 9 plus 3.
    QTest::newRow("deleted before Start Test")
        << kThreeProblems
        << QStringList{u"delete 1 | /// |  | -,-,- -,-,- | *"_s,
                       u"start | 0/0/0/0 | 9  +  3  =   | -,-,- -,-,- |  What is 9 plus 3"_s,
                       u"giveup | 0/1/1/0 | 9  +  3  =   | No,-,- -,-,- | *"_s,
                       u"delete 2 | 0/1/1/0 | 9  +  3  =   | No,-,- | *"_s,
                       u"tell 12 | 0/1/1/0 | This Test Is Completed | No,-,- | *"_s};
    // With nothing left to ask, Start Test still sets the counters to zero and shows the completed
    // text, but it speaks a message of its own in place of a summary.
    QTest::newRow("a set deleted whole before Start Test")
        << kThreeProblems
        << QStringList{u"delete 1 2 3 | /// |  |  | *"_s,
                       u"start | 0/0/0/0 | This Test Is Completed |  | There are no math "
                       "problems in this test. Choose a library by clicking the library cloud."_s};
}

void TestTestRun::sequences()
{
    QFETCH(QString, problems);
    QFETCH(QStringList, steps);
    Fixture f;
    SET_UP(f, problems);
    for (const QString &line : steps) {
        const QStringList expected = line.split(u" | "_s);
        // Exactly five fields are required before at() is used on them. A text holding the
        // separator itself would be split further and stop here.
        QCOMPARE(expected.size(), 5);
        // The trace is emptied before the action, so the last spoken text belongs to this step; a
        // silent step gives an empty text and not the speech of the step before.
        f.trace->requests.clear();
        f.act(expected.at(0));
        QVERIFY2(f.counters() == expected.at(1),
                 qPrintable(u"%1: counters %2"_s.arg(expected.at(0), f.counters())));
        QVERIFY2(f.state->get(F::pod1) == expected.at(2),
                 qPrintable(u"%1: pod1 '%2'"_s.arg(expected.at(0), f.state->get(F::pod1))));
        QVERIFY2(f.stored() == expected.at(3),
                 qPrintable(u"%1: stored %2"_s.arg(expected.at(0), f.stored())));
        if (expected.at(4) != u"*")
            QVERIFY2(f.trace->lastSpoken() == expected.at(4),
                     qPrintable(u"%1: said '%2'"_s.arg(expected.at(0), f.trace->lastSpoken())));
    }
    // This covers the rows with deletions too: passing a deleted problem that was never on the
    // screen is not reported as a loss.
    QVERIFY(f.storeFailures.isEmpty());
}

// A give-up reaches the file at once with its attempt, as a wrong answer does: what a program
// killed before the next answer leaves is the problem up for review and the give-up in the
// history, whatever the problem read before.
void TestTestRun::giveUpStoredAtOnce()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    // All outcomes start as Yes, so the change is visible: giving up may set only snoop of the
    // first problem to No and must leave its elephant at Yes.
    QVERIFY(f.db->exec(u"UPDATE Table2 SET snoop = 'Yes', elephant = 'Yes'"_s));
    f.act(u"start"_s);
    f.act(u"giveup 5"_s);
    QCOMPARE(f.counters(), u"0/1/1/0"_s);
    QCOMPARE(f.stored(), u"No,Yes,- Yes,Yes,- Yes,Yes,-"_s);
    // The result reads as number 7, typed answer 5, not right, given up. A second attempt would be
    // joined on after a comma, so the comparison also proves that only one was stored.
    QCOMPARE(test::storedValue(f.app.dbPath(),
                               u"SELECT group_concat(num1 || ' ' || answer || ' ' || right || ' ' "
                               "|| gave_up) FROM Attempts"_s),
             u"7 5 0 1"_s);
    QVERIFY(f.storeFailures.isEmpty());
}

void TestTestRun::answerToADeletedProblem_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("counters");
    // The answer counts although its row is gone: 5 gives 0/1/1/0 and 56 gives 1/0/1/100. In both
    // cases the run moves on, even after the wrong answer, which on an existing row would ask the
    // same problem again.
    QTest::newRow("wrong") << QStringList{u"tell 5"_s} << u"0/1/1/0"_s;
    QTest::newRow("right") << QStringList{u"tell 56"_s} << u"1/0/1/100"_s;
    // The loss is met at the give-up already. Telling the shown answer afterwards must neither
    // report it a second time nor change the count.
    QTest::newRow("given up, then told")
        << QStringList{u"giveup"_s, u"tell shown"_s} << u"0/1/1/0"_s;
}

// The problem on the screen is deleted by another program before the learner answers: the
// answer's loss is said once, and the run goes on to the next problem instead of asking the
// deleted one again.
void TestTestRun::answerToADeletedProblem()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, counters);
    Fixture f;
    SET_UP(f, kThreeProblems);
    f.act(u"start"_s);
    // The deletion comes after the start, so the problem is on the screen and held by the set
    // while its row is already gone from the file.
    f.act(u"delete 1"_s);
    for (const QString &action : actions)
        f.act(action);
    QCOMPARE(f.counters(), counters);
    QCOMPARE(f.state->get(F::pod1), u"9  +  3  =  "_s);
    QCOMPARE(f.trace->lastSpoken(), u" What is 9 plus 3"_s);
    // Two rows are left and both are untouched: the lost answer must not be written to the problem
    // that follows.
    QCOMPARE(f.stored(), u"-,-,- -,-,-"_s);
    QCOMPARE(f.storeFailures.size(), 1);
    QVERIFY2(f.storeFailures.first().contains(u"problem was removed"_s),
             qPrintable(f.storeFailures.first()));
    // An answer to an existing problem works normally again; the list of failures stays at one.
    f.act(u"tell 12"_s);
    QCOMPARE(f.state->get(F::pod1), u"10  -  4  =  "_s);
    QCOMPARE(f.storeFailures.size(), 1);
}

void TestTestRun::exitPastDeletedProblems_data()
{
    // Two choices make four rows: how the set is read and who deletes. The editor works on the
    // program's own Database, the other copy on a second connection to the file.
    QTest::addColumn<bool>("wholeTable"); // else the start-up set, read by key as asked
    QTest::addColumn<bool>("editor");     // else another copy of the program
    QTest::newRow("the editor, the whole table") << true << true;
    QTest::newRow("the editor, the start-up set") << false << true;
    QTest::newRow("another program, the whole table") << true << false;
    QTest::newRow("another program, the start-up set") << false << false;
}

// Half of a 2,000-problem set is deleted mid-test, by the editor or by another copy of the
// program: the test asks only problems that are still there, and Exit passes the deleted ones
// without a word and without looking for them (one statement a problem), marking every problem
// left "Unanswered".
void TestTestRun::exitPastDeletedProblems()
{
    QFETCH(bool, wholeTable);
    QFETCH(bool, editor);
    constexpr int kProblems = 2000;
    QStringList problems;
    // The first number runs from 0 to 1999, so its parity splits the set into halves of 1000. The
    // deletion and the checks below use only that.
    for (int i = 0; i < kProblems; ++i)
        problems << u"add %1 1 %2"_s.arg(i).arg(i + 1);
    Fixture f;
    SET_UP(f, problems.join(u';'));
    if (!wholeTable)
        QVERIFY(f.data2->requery(Query::startupSet()));
    test::ScriptedDialogs dialogs;
    // The commands share the fixture's state, sound, clock, generator and character with the run,
    // so Exit works on the very set the test was walking.
    MainCommands commands(*f.state, dialogs, f.sound, f.clock, f.random, u"pop.wav"_s);
    commands.setCharacter(f.trace->handle);
    QObject::connect(&commands, &MainCommands::storeFailed, &commands,
                     [&f](const QString &message) { f.storeFailures << message; });

    // One problem is answered before the deletion, so the test is under way and past its first
    // problem when the rows vanish.
    f.run->startTest();
    f.answerRight();
    const QString even = u"CAST(num1 AS INTEGER) % 2 = 0"_s;
    if (editor) {
        DataSource deletion(*f.db);
        QVERIFY(deletion.requery(Query::libraryProblems(u"Fixture"_s)));
        // A deletion takes the place of moving on: the loop relies on deleteCurrent leaving the
        // cursor at the row that follows, so a moveNext after it would skip a problem.
        while (!deletion.atEnd()) {
            QVERIFY(deletion.value(u"num1"_s).toInt() % 2 == 0 ? deletion.deleteCurrent()
                                                               : deletion.moveNext());
        }
    } else {
        QVERIFY(f.deleteElsewhere(even, kProblems / 2));
    }
    for (int asked = 0; asked < 20; ++asked) {
        // On the first pass nothing is demanded of the problem that was on the screen at the
        // deletion. From the first answer after it, each problem asked must still exist and have
        // an odd first number.
        QVERIFY(f.data2->currentRowExists() || asked == 0);
        f.answerRight();
        QVERIFY(f.data2->currentRowExists());
        QCOMPARE(f.state->Num1.text().toInt() % 2, 1);
    }

    int statements = 0;
    int selects = 0;
    // SQLite takes a plain function pointer, to which only a lambda without captures converts. The
    // two counters therefore travel through the context pointer, as a pair of pointers.
    auto counting = [](unsigned, void *context, void *, void *sql) {
        auto *counts = static_cast<std::pair<int *, int *> *>(context);
        const char *text = static_cast<const char *>(sql);
        if (qstrncmp(text, "--", 2) == 0) // a trigger's own statements
            return 0;
        ++*counts->first;
        if (qstrnicmp(text, "SELECT", 6) == 0)
            ++*counts->second;
        return 0;
    };
    std::pair<int *, int *> counts{&statements, &selects};
    // Tracing is switched on just before Exit, so the statements of the setup and the answers are
    // not counted. It is switched off right after, since the callback uses local variables of this
    // test.
    sqlite3_trace_v2(f.db->handle(), SQLITE_TRACE_STMT, counting, &counts);
    commands.exitProgram();
    sqlite3_trace_v2(f.db->handle(), 0, nullptr, nullptr);

    QVERIFY2(f.storeFailures.isEmpty(), qPrintable(f.storeFailures.join(u'\n')));
    QVERIFY(dialogs.asked.isEmpty());
    // The number marked equals the number of rows left, so the problems answered during the run
    // are marked "Unanswered" as well.
    QCOMPARE(f.count(u"elephant = 'Unanswered'"_s), kProblems / 2);
    QCOMPARE(f.count(u"1"_s), kProblems / 2);
    // One update a problem of the set, deleted or not, and the profile; nothing looked up.
    QVERIFY2(statements <= kProblems + 10, qPrintable(QString::number(statements)));
    // At most two SELECTs for 2000 problems prove that Exit does not look each row up. The limit
    // of 2010 statements above leaves ten for work other than the one update per problem.
    QVERIFY2(selects <= 2, qPrintable(QString::number(selects)));
}

void TestTestRun::startTestRequests()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    // The label and the answer field are filled beforehand, so finding them empty afterwards
    // proves that Start Test clears them.
    f.state->set(F::fxlabWord, u"Wrong!"_s);
    f.state->set(F::txtSpell, u"12"_s);
    f.run->startTest();
    // The order matters: old speech is stopped first, then the character moves, greets, plays Read
    // and asks. A stop placed later would cut off the run's own greeting.
    QCOMPARE(f.trace->requests,
             (QStringList{u"stopAll"_s, u"moveTo 10,200"_s,
                          u"speak Okay   Here we go with our first math problem. Are You ready?"_s,
                          u"play Read"_s, u"speak  What is 7 times 8"_s}));
    QCOMPARE(f.sound.count(), 1);
    QCOMPARE(f.sound.last(), f.app.filePath(u"pop.wav"_s));
    QCOMPARE(f.state->get(F::txtSpell), QString());
    QCOMPARE(f.state->get(F::fxlabWord), QString());
    QCOMPARE(f.state->get(F::txtPosition), u"Cal"_s);
    QCOMPARE(f.state->get(F::txtType), u"times"_s);
    QCOMPARE(f.state->get(F::txtReview), u"txtReview"_s);
    QCOMPARE(f.focusRequests, 1);
}

void TestTestRun::startTestKeepsReviewSpeech()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    // "Yes" in txtReview makes Start Test leave out stopAll, so speech already queued plays to its
    // end and the move is the first request. The field is then reset to "txtReview", so the
    // exception does not outlast this start.
    f.state->set(F::txtReview, u"Yes"_s);
    f.run->startTest();
    QVERIFY(!f.trace->requests.contains(u"stopAll"_s));
    QCOMPARE(f.trace->requests.first(), u"moveTo 10,200"_s);
    QCOMPARE(f.state->get(F::txtReview), u"txtReview"_s);
}

void TestTestRun::repeatAsksAgain()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    f.act(u"start"_s);
    f.act(u"tell 56"_s);
    f.trace->requests.clear();
    // Start Test has already asked for the focus, so the check below compares with the number so
    // far and not with 1.
    const int focus = f.focusRequests;
    f.act(u"repeat"_s);
    // Repeat stops the speech and says "The problem is" where a first question says "What is". It
    // neither moves on nor counts.
    QCOMPARE(f.trace->requests, (QStringList{u"stopAll"_s, u"speak  The problem is 9 plus 3"_s}));
    QCOMPARE(f.focusRequests, focus + 1);
    QCOMPARE(f.counters(), u"1/0/1/100"_s);
}

// The reply is drawn from the run's one generator and queued between the stop and the next
// question.
void TestTestRun::answerRequests_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Replies::Outcome>("outcome");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("feedback");
    QTest::newRow("wrong") << u"54"_s << Replies::Outcome::Wrong << u" What is 7 times 8"_s
                           << u"Wrong!"_s;
    QTest::newRow("right") << u"56"_s << Replies::Outcome::Right << u" What is 9 plus 3"_s
                           << u"7  X  8  =  56"_s;
}

void TestTestRun::answerRequests()
{
    QFETCH(QString, typed);
    QFETCH(Replies::Outcome, outcome);
    QFETCH(QString, question);
    QFETCH(QString, feedback);
    Fixture f;
    SET_UP(f, kThreeProblems);
    f.run->startTest();
    // The twin has the seed set by the fixture, so its first draw equals the run's first. This
    // holds only while the setup and Start Test take nothing from the generator; a new draw there
    // changes the reply expected here.
    Random twin(11);
    const ReplyValues values{u"Sam"_s, u"7"_s, u"8"_s, u"times"_s, u"56"_s, typed, u"genie"_s};
    // One plain stop, the steps of the reply, then the question. After a wrong answer the question
    // is the same problem, after a right one the next. The reply is built from the old problem, 7
    // times 8, in both cases.
    const QStringList expected =
        QStringList{u"stop"_s} +
        test::requestsOf(Replies::script(outcome, Replies::draw(outcome, twin), values)) +
        QStringList{u"speak "_s + question};

    f.trace->requests.clear();
    // The label is hidden first so that the answer itself has to make it visible.
    f.state->setFxlabWordVisible(false);
    f.run->answerEdited(typed);
    f.run->checkAnswer();
    QCOMPARE(f.trace->requests, expected);
    QCOMPARE(f.state->get(F::fxlabWord), feedback);
    QVERIFY(f.state->fxlabWordVisible());
    QCOMPARE(f.state->fxlabWordEffect(), 1);
    QCOMPARE(f.run->feedback(), outcome == Replies::Outcome::Right ? TestRun::Feedback::Right
                                                                   : TestRun::Feedback::Wrong);
    QCOMPARE(f.state->get(F::txtSpell), QString());
}

// Before a test and after its end every command answers with its guard and changes nothing.
void TestTestRun::guards_data()
{
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("said");

    QTest::newRow("tell before a test")
        << false << u"tell 56"_s
        << u"Hey Sam You must first click the Start Test Cloud to begin taking this test."_s;
    QTest::newRow("enter before a test")
        << false << u"enter 56"_s
        << u"Hey Sam You must first click the Start Test Cloud to begin taking this test."_s;
    QTest::newRow("give up before a test")
        << false << u"giveup"_s
        << u"Hey Sam How Can you give up already, when I have not even asked you one single math "
           "problem yet.  Click on the start test cloud so we can begin this test."_s;
    QTest::newRow("repeat before a test")
        << false << u"repeat"_s
        << u"Hey Sam You have to click on the start test button to get this test going."_s;
    // An empty text means that nothing may be spoken. After the end, tell and Enter stay silent,
    // while giving up and repeating each have a reply of their own.
    QTest::newRow("tell after the end") << true << u"tell 56"_s << QString();
    QTest::newRow("enter after the end") << true << u"enter 56"_s << QString();
    QTest::newRow("give up after the end")
        << true << u"giveup"_s
        << u"You can't give up, if the test has already reached its conclusionSam"_s;
    QTest::newRow("repeat after the end")
        << true << u"repeat"_s
        << u"Sam , I believe I have already stated that this test is completed.  I do not repeat "
           "problems after a test is completed."_s;
}

void TestTestRun::guards()
{
    QFETCH(bool, completed);
    QFETCH(QString, action);
    QFETCH(QString, said);
    Fixture f;
    // With a single problem, one right answer is enough to reach the end of the test.
    SET_UP(f, u"time 7 8 56"_s);
    if (completed) {
        f.act(u"start"_s);
        f.act(u"tell 56"_s);
        QCOMPARE(f.state->get(F::pod1), TestRun::completedText());
    }
    // The state is noted after the optional test and before the command, so the same comparisons
    // serve both cases. act types the answer before telling it, so txtSpell is not among the
    // fields compared.
    const QString counters = f.counters();
    const QString stored = f.stored();
    const QString pass = f.state->get(F::txtPass);
    f.trace->requests.clear();
    f.act(action);
    // The whole list of spoken texts is compared, so a guard may say its one sentence and nothing
    // else.
    QCOMPARE(f.trace->spoken(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(f.counters(), counters);
    QCOMPARE(f.stored(), stored);
    QCOMPARE(f.state->get(F::txtPass), pass);
    QCOMPARE(f.state->get(F::pod1), completed ? TestRun::completedText() : QString());
}

// A right answer whose row cannot be stored is said, stays current, and is stored without a
// second count once the store works again.
void TestTestRun::storeFailureIsSaid()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    f.act(u"start"_s);
    // The trigger aborts each update of Table2 with a message the test can recognise. It is
    // created after the start, so the first thing to meet it is the answer.
    QVERIFY(f.db->exec(
        u"CREATE TRIGGER jam BEFORE UPDATE ON Table2 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"_s));
    f.act(u"tell 56"_s);
    QCOMPARE(f.storeFailures.size(), 1);
    QVERIFY2(f.storeFailures.first().contains(u"disk full"_s), qPrintable(f.storeFailures.first()));
    QCOMPARE(f.state->get(F::pod1), u"7  X  8  =  "_s);
    QCOMPARE(f.counters(), u"1/0/1/100"_s);

    // The answer to 7 times 8 was counted when it was first told. A wrong one now brings a second
    // failure message but no second count.
    f.act(u"tell 54"_s);
    QCOMPARE(f.storeFailures.size(), 2);
    QCOMPARE(f.counters(), u"1/0/1/100"_s);

    QVERIFY(f.db->exec(u"DROP TRIGGER jam;"_s));
    // The store works again and the run moves on with the count unchanged. What is stored is
    // No,No,No, because the wrong try made in between decides the outcome, just as in "wrong then
    // right".
    f.act(u"tell 56"_s);
    QCOMPARE(f.storeFailures.size(), 2);
    QCOMPARE(f.counters(), u"1/0/1/100"_s);
    QCOMPARE(f.state->get(F::pod1), u"9  +  3  =  "_s);
    QCOMPARE(f.stored(), u"No,No,No -,-,- -,-,-"_s);
}

void TestTestRun::score_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1/2") << 1 << 2 << u"33"_s;
    QTest::newRow("2/1") << 2 << 1 << u"67"_s;
    // One of eight is 12.5 %, and so is 3 of 24; both must give 13. Rounding halves to the nearest
    // even number would give 12, so these rows pin the rule.
    QTest::newRow("1/7 half rounds up") << 1 << 7 << u"13"_s;
    QTest::newRow("3/21 half rounds up") << 3 << 21 << u"13"_s;
    QTest::newRow("0 right") << 0 << 5 << u"0"_s;
    QTest::newRow("1/400 rounds to 0") << 1 << 400 << u"0"_s;
    QTest::newRow("all right") << 9 << 0 << u"100"_s;
    // The sum of the two counts is 65534, beyond what a qint16 holds, so the total has to be
    // formed in a wider type to reach 50.
    QTest::newRow("largest counts") << 32767 << 32767 << u"50"_s;
}

void TestTestRun::score()
{
    QFETCH(int, right);
    QFETCH(int, wrong);
    QFETCH(QString, expected);
    QCOMPARE(TestRun::score(qint16(right), qint16(wrong)), expected);
}

void TestTestRun::summaries_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("expected");
    // Ten of 19 is 52.6 %, spoken as 53, and the 9 of 19 below is 47.4 %, spoken as 47. The
    // wording depends only on which count is larger; equal counts have a third text, which also
    // ends differently.
    QTest::newRow("10/9") << u"10"_s << u"9"_s
                          << u"This test is completed  Sam You did very well. I am very pround of "
                             "you. You answered 10 math problems correctly, and 9 incorrectly out "
                             "of the 19 problems asked. Your score for this test is 53. Press "
                             "Start Test to run this test again. "_s;
    QTest::newRow("9/10") << u"9"_s << u"10"_s
                          << u"This test is finished  Sam I think with a little more practice you "
                             "can do much better. You need to really learn these math problems, "
                             "and I am here to help. You answered 9 problems correctly, and 10 "
                             "incorrectly out of the 19 problems asked. Your score for this test "
                             "is 47. Press Start Test to run this test again. "_s;
    QTest::newRow("5/5") << u"5"_s << u"5"_s
                         << u"This test is finished  Sam You answered an equal amount of math "
                            "problems incorrectly as you answered correctly. I think with a little "
                            "more practice you can do much better. You need to really learn these "
                            "problems, and I am here to help. You answered 5 problems correctly, "
                            "and 5 incorrectly out of the 10 problems asked. Your score for this "
                            "test is 50. Press Start Test if you would like to run this test "
                            "again. "_s;
}

void TestTestRun::summaries()
{
    QFETCH(QString, right);
    QFETCH(QString, wrong);
    QFETCH(QString, expected);
    const qint16 r = TestRun::counterValue(right);
    const qint16 w = TestRun::counterValue(wrong);
    // Adding two qint16 values gives an int in C++, so the total passed on does not wrap at 32767.
    QCOMPARE(TestRun::summary(u"Sam"_s, right, wrong, QString::number(r + w), TestRun::score(r, w)),
             expected);
}

void TestTestRun::counters()
{
    // Counters are kept as text and read back for each step. An empty field counts as 0, and the
    // value stops at 32767 instead of wrapping to a negative number; a longer number such as 99999
    // is cut to the same limit and letters read as 0.
    QCOMPARE(TestRun::incremented(u"0"_s), u"1"_s);
    QCOMPARE(TestRun::incremented(QString()), u"1"_s);
    QCOMPARE(TestRun::incremented(u"32766"_s), u"32767"_s);
    QCOMPARE(TestRun::incremented(u"32767"_s), u"32767"_s);
    QCOMPARE(TestRun::counterValue(u"abc"_s), qint16(0));
    QCOMPARE(TestRun::counterValue(u"99999"_s), qint16(32767));
}

void TestTestRun::problemText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown");
    QTest::newRow("add") << u"add"_s << u"plus"_s << u"7  +  8  =  "_s;
    QTest::newRow("sub") << u"sub"_s << u"minus"_s << u"7  -  8  =  "_s;
    QTest::newRow("time") << u"time"_s << u"times"_s << u"7  X  8  =  "_s;
    QTest::newRow("div") << u"div"_s << u"divided by"_s << u"7  \u00F7   8  =  "_s;
    // Codes are matched by case: "Time" is not "time". An unknown code gives an empty word and an
    // empty text, not an error.
    QTest::newRow("unknown") << u"Time"_s << QString() << QString();
}

void TestTestRun::problemText()
{
    QFETCH(QString, code);
    QFETCH(QString, word);
    QFETCH(QString, shown);
    QCOMPARE(TestRun::spokenWord(code), word);
    QCOMPARE(TestRun::problemText(u"7"_s, code, u"8"_s), shown);
}

void TestTestRun::properCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one word") << u"monday"_s << u"Monday"_s;
    QTest::newRow("words") << u"new YORK city"_s << u"New York City"_s;
    QTest::newRow("digits") << u"12 apples"_s << u"12 Apples"_s;
    // A word that starts with a digit is left without a capital: in "3rd" the r is not the first
    // character. In "12 apples" the blank starts a new word, so its a is raised.
    QTest::newRow("digit first") << u"3rd"_s << u"3rd"_s;
    QTest::newRow("blanks kept") << u"  two  blanks "_s << u"  Two  Blanks "_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestTestRun::properCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(TestRun::properCase(typed), expected);
}

void TestTestRun::capRewritesTheAnswer()
{
    Fixture f;
    // The fifth field sets Cap for the first problem and clears it for the second, so both
    // behaviours meet in one run.
    SET_UP(f, u"add 1 1 Two 1; add 1 2 three 0"_s);
    f.act(u"start"_s);
    // The rewritten text is both returned and put into txtSpell. "tWO" becomes "Two", so letters
    // after the first are lowered as well.
    QCOMPARE(f.run->answerEdited(u"tWO"_s), u"Two"_s);
    QCOMPARE(f.state->get(F::txtSpell), u"Two"_s);
    f.act(u"tell two"_s);
    QCOMPARE(f.counters(), u"1/0/1/100"_s);
    // The second problem is current now and has no Cap, so the text comes back as typed.
    QCOMPARE(f.run->answerEdited(u"tHREE"_s), u"tHREE"_s);
}

// Typing hides the feedback; keys that type nothing leave it to be read.
void TestTestRun::keyPressHidesFeedback_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("a digit") << int(Qt::Key_5) << u"5"_s << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << u"a"_s << true;
    QTest::newRow("a blank") << int(Qt::Key_Space) << u" "_s << true;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << QString() << false;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << QString() << false;
    QTest::newRow("right arrow") << int(Qt::Key_Right) << QString() << false;
    // Tab carries a text, "\t", and must still leave the label alone, so a non-empty text is not
    // enough to tell typing from other keys.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << u"\t"_s << false;
    QTest::newRow("Alt") << int(Qt::Key_Alt) << QString() << false;
}

void TestTestRun::keyPressHidesFeedback()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, hidden);
    Fixture f;
    SET_UP(f, kThreeProblems);
    f.act(u"start"_s);
    // A wrong answer makes the label visible, so there is something to hide; the check that
    // follows confirms it before the key is pressed.
    f.act(u"tell 54"_s);
    QVERIFY(f.state->fxlabWordVisible());
    f.run->keyPressed(key, text);
    QCOMPARE(f.state->fxlabWordVisible(), !hidden);
    // Hiding changes only the visibility: the text stays in the label, and a key press does not
    // count as an answer.
    QCOMPARE(f.state->get(F::fxlabWord), u"Wrong!"_s);
    QCOMPARE(f.counters(), u"0/1/1/0"_s);
}

// Pad events, then each digit as bevel/colour/caption; digits not listed are 0/0/bare.
void TestTestRun::digitPad_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("typed");

    // Pressing sets bevel 1 and adds a blank to the caption, but types nothing. The digit is
    // entered by the click that follows the release, as the next row shows.
    QTest::newRow("pressed") << QStringList{u"press 3"_s} << QStringList{u"3:1/0/3 "_s}
                             << QString();
    QTest::newRow("released") << QStringList{u"press 3"_s, u"release 3"_s, u"click 3"_s}
                              << QStringList{u"3:2/0/3"_s} << u"3"_s;
    QTest::newRow("hover lights a flat digit")
        << QStringList{u"hover 4"_s} << QStringList{u"4:2/192/4"_s} << QString();
    // Moving to a digit darkens the one next to it, here 4 beside 5. In the row below, 1 is not
    // next to 5 and stays lit until the pointer reaches the frame.
    QTest::newRow("moving on darkens the neighbour")
        << QStringList{u"hover 4"_s, u"hover 5"_s} << QStringList{u"5:2/192/5"_s} << QString();
    QTest::newRow("a far digit stays lit")
        << QStringList{u"hover 1"_s, u"hover 5"_s} << QStringList{u"1:2/192/1"_s, u"5:2/192/5"_s}
        << QString();
    QTest::newRow("the frame darkens all")
        << QStringList{u"hover 1"_s, u"hover 5"_s, u"leave"_s} << QStringList() << QString();
    // A digit that was pressed and released already has bevel 2. Hovering leaves its colour at 0,
    // where a flat digit would get 192.
    QTest::newRow("a raised digit is not lit again")
        << QStringList{u"press 0"_s, u"release 0"_s, u"hover 0"_s} << QStringList{u"0:2/0/0"_s}
        << QString();
    QTest::newRow("clicks build the answer")
        << QStringList{u"click 5"_s, u"click 0"_s, u"click 9"_s} << QStringList() << u"509"_s;
    // Digits outside 0 to 9 are ignored by all three events: no key changes and nothing is typed.
    QTest::newRow("outside the pad")
        << QStringList{u"click 10"_s, u"hover -1"_s, u"press 12"_s} << QStringList() << QString();
}

void TestTestRun::digitPad()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, keys);
    QFETCH(QString, typed);
    Fixture f;
    SET_UP(f, kThreeProblems);
    DigitPad &pad = f.run->digitPad();
    for (const QString &event : events) {
        const QString verb = event.section(u' ', 0, 0);
        const int digit = event.section(u' ', 1).toInt();
        if (verb == u"press")
            pad.press(digit);
        else if (verb == u"release")
            pad.release(digit);
        else if (verb == u"hover")
            pad.hover(digit);
        else if (verb == u"click")
            pad.click(digit);
        else
            pad.leave();
    }
    // All ten digits are compared, also those a row does not list, so an event that changes a
    // wrong key is caught. A listed key is recognised by its digit and colon.
    for (int d = 0; d < DigitPad::kDigits; ++d) {
        QString expected = u"%1:0/0/%1"_s.arg(d);
        for (const QString &k : keys) {
            if (k.startsWith(QString::number(d) + u':'))
                expected = k;
        }
        const DigitPad::Key &key = pad.key(d);
        QCOMPARE(u"%1:%2/%3/%4"_s.arg(d).arg(key.bevel).arg(key.foreColor).arg(key.caption),
                 expected);
    }
    QCOMPARE(f.state->get(F::txtSpell), typed);
    // Typing through the pad hides the feedback label just as the keyboard does; pressing and
    // hovering leave it visible. No test is started here, so the pad fills in the answer before
    // one as well.
    QCOMPARE(f.state->fxlabWordVisible(), typed.isEmpty());
}

void TestTestRun::digitPadSpeaks()
{
    Fixture f;
    SET_UP(f, kThreeProblems);
    // The labels run from "leta" for 0 to "letj" for 9, so the last letter is the digit counted
    // from a.
    QCOMPARE(DigitPad::labelName(0), u"leta"_s);
    QCOMPARE(DigitPad::labelName(9), u"letj"_s);
    // Speech comes with the press, not the click. Zero is spoken as a word, while the other nine
    // are passed on as figures.
    for (int d = 0; d < DigitPad::kDigits; ++d)
        f.run->digitPad().press(d);
    QCOMPARE(f.trace->spoken(), (QStringList{u"Zero"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s,
                                             u"6"_s, u"7"_s, u"8"_s, u"9"_s}));
}

QTEST_GUILESS_MAIN(TestTestRun)
#include "tst_testrun.moc"
