// The main window's test-set commands on the real store and the real character service
// (silent): opening a library by name with its retry loop, reviewing the missed problems in one
// library, in an operation table and in all, the two windows they open, and the rule for the
// counts a learner types.
#include "querycatalogue.h"
#include "testrun.h"
#include "testsetcommands.h"
#include "tutorfixture.h"
#include "typedcount.h"

#include <QSignalSpy>
#include <QTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

const QString kPrompt = u"Enter The Library You Would Like To Use For This Test."_s;
const QString kRetry = u"No Library By That Name. Try Again?"_s;
// The same text as the name the fixture builds in SQL: 5,000 zero bytes give 10,000 hex digits
// '0', and each becomes an 'n'.
const QString kLongName = QString(10000, u'n');

// Adds the test run and the commands under test to the shared fixture. Members are destroyed in
// reverse order and ahead of the base, so commands goes before run, and both before the state,
// clock and character they were built on.
struct Commands : test::TutorFixture
{
    std::unique_ptr<TestRun> run;
    std::unique_ptr<TestSetCommands> commands;
    QStringList failures;

    // Returns an empty string, or the reason the set-up failed, which NIVRA_OPEN turns into a test
    // failure. setUp() has to succeed first, because it creates the state and trace dereferenced
    // below.
    QString open(const QString &sql = extraLibraries())
    {
        const QString failure = setUp(sql);
        if (!failure.isEmpty())
            return failure;
        run = std::make_unique<TestRun>(*state, trace->handle, random, clock, sound,
                                        app.filePath(u"pop.wav"_s));
        commands = std::make_unique<TestSetCommands>(*state, *run, dialogs, clock, random);
        commands->setCharacter(trace->handle);
        QObject::connect(commands.get(), &TestSetCommands::storeFailed, commands.get(),
                         [this](const QString &m) { failures << m; });
        // Throws away what the character was asked during set-up, so that a test's first recorded
        // request comes from its own command.
        requests();
        return {};
    }

    // How many problems of Table2 match a condition.
};

} // namespace

class TestTestSetCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedCount_data();
    void typedCount();
    void openLibrary_data();
    void openLibrary();
    void openLibraryRetriesUntilKnown();
    void review_data();
    void review();
    void reviewStartsAtOnceAndKeepsItsSpeech();
    void selectLibraryAndBigTest();
};

void TestTestSetCommands::typedCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    const int cancelled = int(TypedCount::Kind::Cancelled);
    const int refused = int(TypedCount::Kind::Refused);
    const int counted = int(TypedCount::Kind::Count);
    // An empty text and a single zero both mean cancel, whereas "00" further down is refused and
    // "007" still counts as 7.
    QTest::newRow("empty") << "" << cancelled << 0;
    QTest::newRow("0") << "0" << cancelled << 0;
    QTest::newRow("1") << "1" << counted << 1;
    QTest::newRow("25") << "25" << counted << 25;
    QTest::newRow("leading zero") << "007" << counted << 7;
    // Every count above the largest takes the whole library.
    const int whole = Query::LargestCount;
    // 1073741824 is 2 to the power 30. It gives LargestCount, and one more gives the same value
    // instead of a refusal.
    QTest::newRow("largest") << "1073741824" << counted << whole;
    QTest::newRow("one past the largest") << "1073741825" << counted << whole;
    QTest::newRow("largest int") << "2147483647" << counted << whole;
    QTest::newRow("00") << "00" << refused << 0;
    QTest::newRow("ten") << "ten" << refused << 0;
    QTest::newRow("2.5") << "2.5" << refused << 0;
    QTest::newRow("-3") << "-3" << refused << 0;
    QTest::newRow("+3") << "+3" << refused << 0;
    QTest::newRow("1e3") << "1e3" << refused << 0;
    // Unicode classes both this character and the fullwidth five as decimal digits, so a check
    // built on QChar::isDigit would let them in; they must be refused.
    QTest::newRow("arabic-indic three") << u"\u0663"_s << refused << 0;
    QTest::newRow("fullwidth five") << u"\uFF15"_s << refused << 0;
    QTest::newRow("blanks") << " 5 " << refused << 0;
    // One more than a 32-bit int can hold. From here on a plain conversion to int would fail, yet
    // a text made of digits alone must still be taken as a count.
    QTest::newRow("past int") << "2147483648" << counted << whole;
    QTest::newRow("eleven digits") << "99999999999" << counted << whole;
    // Past the largest unsigned 64-bit number too, so a wider integer type would not be enough
    // either.
    QTest::newRow("twenty digits") << "99999999999999999999" << counted << whole;
    QTest::newRow("forty digits") << QString(40, u'9') << counted << whole;
    // Being too large must not end the check early: the letter after twenty digits still makes the
    // text no number.
    QTest::newRow("digits, then a letter") << "99999999999999999999x" << refused << 0;
}

void TestTestSetCommands::typedCount()
{
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(int, count);
    const TypedCount read = TypedCount::read(typed);
    QCOMPARE(int(read.kind), kind);
    QCOMPARE(read.count, count);
}

// inputs: the names typed in turn; answers: the retry question's answers.
void TestTestSetCommands::openLibrary_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("week"); // every problem of the TestSet has it ("*": any)
    // Rows whose week is "*" or "startup" hold -1, because openLibrary() does not compare the size
    // there.
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("speech"); // last speech ("": none)
    QTest::addColumn<int>("retries");    // retry questions asked

    const QString sorry =
        u" does not appear in any of your math problem libraries.  Care to try again?"_s;
    QTest::newRow("known") << QStringList{u"Addition"_s} << QList<Dialogs::Answer>{} << "Addition"
                           << "Addition" << 169
                           << "You have selected  Addition . Yes, that is a very good choice." << 0;
    // The lookup ignores letter case. The label and the speech repeat the name as typed, while the
    // problems carry the stored spelling, so chapter and week differ in this row.
    QTest::newRow("other letter case")
        << QStringList{u"mULTIPLICATION"_s} << QList<Dialogs::Answer>{} << "mULTIPLICATION"
        << "Multiplication" << 169
        << "You have selected  mULTIPLICATION . Yes, that is a very good choice." << 0;
    QTest::newRow("apostrophes")
        << QStringList{u"O'Brien's Facts"_s} << QList<Dialogs::Answer>{} << "O'Brien's Facts"
        << "O'Brien's Facts" << 3
        << "You have selected  O'Brien's Facts . Yes, that is a very good choice." << 0;
    QTest::newRow("percent") << QStringList{u"100%"_s} << QList<Dialogs::Answer>{} << "100%"
                             << "100%" << 1
                             << "You have selected  100% . Yes, that is a very good choice." << 0;
    QTest::newRow("10,000 characters")
        << QStringList{kLongName} << QList<Dialogs::Answer>{} << kLongName << kLongName << 1
        << u"You have selected  "_s + kLongName + u" . Yes, that is a very good choice." << 0;
    QTest::newRow("unknown, No") << QStringList{u"Fractions"_s}
                                 << QList<Dialogs::Answer>{Dialogs::Answer::No}
                                 << "All Math Problems"
                                 << "*" << -1 << u"Sorry, Fractions"_s + sorry << 1;
    // Yes leads to a second prompt, but the one scripted name is used up. Giving up at that point
    // loads the whole table, unlike a cancel at the first prompt, which leaves the start-up set in
    // place.
    QTest::newRow("unknown, Yes, then cancel")
        << QStringList{u"Fractions"_s} << QList<Dialogs::Answer>{Dialogs::Answer::Yes}
        << "All Math Problems"
        << "*" << -1 << u"Sorry, Fractions"_s + sorry << 1;
    // As a LIKE pattern Additio_ would match Addition, and so would Add% in the next row; both
    // must be unknown names instead. No answer is scripted for the retry question, and the
    // expected result is the same as after a No.
    QTest::newRow("underscore is no wildcard")
        << QStringList{u"Additio_"_s} << QList<Dialogs::Answer>{} << "All Math Problems"
        << "*" << -1 << u"Sorry, Additio_"_s + sorry << 1;
    QTest::newRow("percent is no wildcard")
        << QStringList{u"Add%"_s} << QList<Dialogs::Answer>{} << "All Math Problems"
        << "*" << -1 << u"Sorry, Add%"_s + sorry << 1;
    // The quote would end an SQL string literal if the name were pasted into a statement. The
    // apology must repeat the name as plain text, and the comparison of tables() would show a
    // dropped Table2.
    QTest::newRow("injection is a name")
        << QStringList{u"'; DROP TABLE Table2; --"_s} << QList<Dialogs::Answer>{}
        << "All Math Problems"
        << "*" << -1 << u"Sorry, '; DROP TABLE Table2; --"_s + sorry << 1;
    // Backslashes delimit speech tags, so each typed one is expected doubled in the speech:
    // \mrk=3\Sums becomes \\mrk=3\\Sums.
    QTest::newRow("speech tags are spoken as typed")
        << QStringList{u"\\mrk=3\\Sums"_s} << QList<Dialogs::Answer>{} << "All Math Problems"
        << "*" << -1 << u"Sorry, \\\\mrk=3\\\\Sums"_s + sorry << 1;
    // Cancel, an empty text and "0" end the command at the first prompt: no speech, no retry
    // question, an empty label and the set loaded at start-up.
    QTest::newRow("cancel") << QStringList{} << QList<Dialogs::Answer>{} << ""
                            << "startup" << -1 << "" << 0;
    QTest::newRow("empty") << QStringList{u""_s} << QList<Dialogs::Answer>{} << ""
                           << "startup" << -1 << "" << 0;
    QTest::newRow("zero") << QStringList{u"0"_s} << QList<Dialogs::Answer>{} << ""
                          << "startup" << -1 << "" << 0;
}

void TestTestSetCommands::openLibrary()
{
    QFETCH(QStringList, inputs);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(QString, chapter);
    QFETCH(QString, week);
    QFETCH(int, size);
    QFETCH(QString, speech);
    QFETCH(int, retries);

    Commands f;
    NIVRA_OPEN(f);
    // Both values are taken before the command runs, as the yardstick for what it must leave
    // alone.
    const QString tablesBefore = f.tables();
    const QStringList startup = f.testSet();
    f.dialogs.inputs = inputs;
    f.dialogs.answers = answers;
    f.commands->openLibrary();

    QCOMPARE(f.dialogs.asked.first().text, kPrompt);
    QCOMPARE(f.dialogs.asked.first().title, u"Choose A Library"_s);
    int asked = 0;
    for (const auto &a : std::as_const(f.dialogs.asked)) {
        if (a.kind == u"message") {
            QCOMPARE(a.text, kRetry);
            QCOMPARE(a.title, u"Nivra Math"_s);
            QCOMPARE(a.icon, Dialogs::Icon::Question);
            ++asked;
        }
    }
    QCOMPARE(asked, retries);
    QCOMPARE(f.state->get(F::lblChapter), chapter);
    QCOMPARE(f.trace->lastSpoken(), speech);
    QVERIFY(f.failures.isEmpty());
    QCOMPARE(f.tables(), tablesBefore);
    // Silencing comes before anything else asked of the character, even in the rows that end in a
    // cancel.
    QCOMPARE(f.trace->requests.first(), u"stopAll"_s);

    if (week == u"startup") {
        QCOMPARE(f.data2->query().form(), Query::Form::StartupSet);
        QCOMPARE(f.testSet(), startup);
    } else if (week == u"*") {
        // Every problem, in stored order.
        QCOMPARE(f.data2->query().form(), Query::Form::WholeProblemTable);
        QStringList ids = f.testSet();
        // The condition 1 is true for each row in SQL, so this counts the whole of Table2.
        QCOMPARE(ids.size(), f.count(u"1"_s));
        QStringList sorted = ids;
        // The ids come back as text, so they are compared as numbers; as strings "10" would sort
        // before "9".
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(ids, sorted);
    } else {
        QCOMPARE(f.data2->query().form(), Query::Form::LibraryShuffled);
        const QStringList weeks = f.testSet(u"week"_s);
        QCOMPARE(weeks.size(), size);
        QCOMPARE(QSet<QString>(weeks.begin(), weeks.end()), QSet<QString>{week});
        QCOMPARE(f.data2->position(), 0);
    }
}

void TestTestSetCommands::openLibraryRetriesUntilKnown()
{
    Commands f;
    NIVRA_OPEN(f);
    f.dialogs.inputs = {u"Fractions"_s, u"Decimals"_s, u"division"_s};
    f.dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::Yes};
    f.commands->openLibrary();
    QCOMPARE(f.dialogs.asked.size(), 5); // three names, two retry questions
    QCOMPARE(f.state->get(F::lblChapter), u"division"_s);
    const QStringList weeks = f.testSet(u"week"_s);
    QCOMPARE(weeks.size(), 156);
    QCOMPARE(QSet<QString>(weeks.begin(), weeks.end()), QSet<QString>{u"Division"_s});
    // Each round starts by silencing the character, the apology of the round before included.
    QCOMPARE(f.trace->requests.count(u"stopAll"_s), 3);

    // The same library again comes in another order.
    const QStringList first = f.testSet();
    // A second fixed seed, other than the 7 used by setUp(), makes the new order the same on each
    // run, so the comparison below does not depend on chance.
    f.random.fixSeed(99);
    f.dialogs.inputs = {u"Division"_s};
    f.commands->openLibrary();
    const QStringList second = f.testSet();
    QVERIFY(first != second);
    // As sets the two must be equal: another shuffle may change the order but not which problems
    // take part.
    QCOMPARE(QSet<QString>(first.begin(), first.end()),
             QSet<QString>(second.begin(), second.end()));
}

// chapter: lblChapter before the review; missed: the problems marked missed (SQL condition).
void TestTestSetCommands::review_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("missed");
    QTest::addColumn<QString>("form"); // the TestSet's query afterwards
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("speech");
    QTest::addColumn<QString>("chapterAfter");

    // Sam is the name the fixture writes into Table1. This text speaks of "this library", the next
    // one of "your database"; the label before the review decides which is heard.
    const QString wowLibrary =
        u"Wow, Sam you have no incorrectly answered math problems in this library.  You are simply "
        "brilliant. I will now reset your math database to normal. Press the Start Test To "
        "Continue"_s;
    const QString wowAll =
        u"Wow, Sam you have no incorrectly answered math problems in your database. You are "
        "simply brilliant. I will now reset your math database to normal. Press the Start Test To "
        "Continue"_s;
    const QString reviewAll =
        u"We will now review all the Problems you have answered incorrectly, covering all the "
        "math problems in our libraries."_s;
    const QString inLibrary =
        u"We will now review all the problems that were incorrectly answered in our library "
        "called "_s;

    QTest::newRow("one library, missed")
        << "Addition"
        << "week = 'Addition' AND num1 IN ('3', '4')"
        << "MissedInLibrary" << 26
        << QStringList{inLibrary + u"Addition"_s,
                       u"I will now magically restart this test for you."_s}
        << "Addition";
    // A miss in Division does not count for Addition: the learner is congratulated, all problems
    // return and the label changes to All Math Problems.
    QTest::newRow("one library, missed elsewhere only")
        << "Addition"
        << "week = 'Division'"
        << "AllProblemsShuffled" << -1 << QStringList{wowLibrary} << "All Math Problems";
    QTest::newRow("one library, none missed")
        << "Subtraction"
        << "0"
        << "AllProblemsShuffled" << -1 << QStringList{wowLibrary} << "All Math Problems";
    // The condition goes into the SQL as it stands, so its apostrophes are doubled, while the
    // label holds the plain name. Two of the library's three problems are additions, hence 2.
    QTest::newRow("apostrophes, missed")
        << "O'Brien's Facts"
        << "week = 'O''Brien''s Facts' AND type = 'add'"
        << "MissedInLibrary" << 2
        << QStringList{inLibrary + u"O'Brien's Facts"_s,
                       u"I will now magically restart this test for you."_s}
        << "O'Brien's Facts";
    // The label names an operation table and not a library. Although multiplications by 5 are
    // marked missed, the expected outcome is that of a library with nothing missed.
    QTest::newRow("operation table")
        << "Times Table For 5"
        << "week = 'Multiplication' AND num1 = '5'"
        << "AllProblemsShuffled" << -1 << QStringList{wowLibrary} << "All Math Problems";
    QTest::newRow("all, missed") << "All Math Problems"
                                 << "num2 = '7'"
                                 << "MissedAll" << 52
                                 << QStringList{reviewAll,
                                                u"I will now magically start this test for you."_s}
                                 << "All Math Problems";
    QTest::newRow("all, none missed")
        << "All Math Problems"
        << "0"
        << "AllProblemsShuffled" << -1 << QStringList{wowAll} << "All Math Problems";
    // An empty label is reviewed like All Math Problems, but stays empty afterwards.
    QTest::newRow("the start-up set, missed")
        << ""
        << "num2 = '7'"
        << "MissedAll" << 52
        << QStringList{reviewAll, u"I will now magically start this test for you."_s} << "";
}

void TestTestSetCommands::review()
{
    QFETCH(QString, chapter);
    QFETCH(QString, missed);
    QFETCH(QString, form);
    QFETCH(int, size);
    QFETCH(QStringList, speech);
    QFETCH(QString, chapterAfter);

    Commands f;
    // The value 'No' in snoop marks a problem as missed. Setting all rows to 'Yes' first clears
    // any marks in the copied database, so exactly the rows that meet the condition count as
    // missed.
    NIVRA_OPEN(f, test::TutorFixture::extraLibraries() +
                      u"UPDATE Table2 SET snoop = 'Yes';"
                      "UPDATE Table2 SET snoop = 'No' WHERE "_s +
                      missed);
    // Taken after the marking. The fingerprint includes snoop, so the later comparison also checks
    // that a review leaves the marks as stored, even where the speech announces a reset.
    const QString tablesBefore = f.tables();
    f.state->set(F::lblChapter, chapter);
    f.commands->reviewMissed();

    QCOMPARE(f.data2->query().name(), form);
    QCOMPARE(f.state->get(F::lblChapter), chapterAfter);
    QVERIFY(f.failures.isEmpty());
    QCOMPARE(f.tables(), tablesBefore);
    const QStringList spoken = f.trace->spoken();
    // Just the opening speeches are compared, because a run that starts goes on to speak its first
    // problem.
    QCOMPARE(spoken.mid(0, speech.size()), speech);
    if (form == u"AllProblemsShuffled") {
        // Nothing missed: every problem comes back, shuffled, and no test starts.
        QCOMPARE(f.data2->rowCount(), f.count(u"1"_s));
        // The restoring queries differ in their columns: RestoreB follows a review of all
        // problems, RestoreA one of a single library or operation table.
        QCOMPARE(f.data2->query().columns(), chapter.isEmpty() || chapter == u"All Math Problems"
                                                 ? Query::Columns::RestoreB
                                                 : Query::Columns::RestoreA);
        // These three must be the last requests; a started test would have added a spoken problem
        // after them.
        QCOMPARE(f.trace->requests.mid(f.trace->requests.size() - 3),
                 (QStringList{u"play DoMagic1"_s, u"play DoMagic2"_s, u"play Write"_s}));
        QCOMPARE(f.state->get(F::pod1), QString());
        QCOMPARE(f.state->get(F::txtReview), u"Yes"_s);
        return;
    }
    // Missed problems: exactly those, and the test run is under way over them.
    QCOMPARE(f.data2->rowCount(), size);
    QCOMPARE(f.count(u"snoop = 'No'"_s) >= size, true);
    for (const QString &snoop : f.testSet(u"snoop"_s))
        QCOMPARE(snoop, u"No"_s);
    if (form == u"MissedAll") {
        // MissedAll must keep the ascending id order, whereas the library form is checked for its
        // week and not for any order.
        QStringList ids = f.testSet();
        QStringList sorted = ids;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(ids, sorted);
    } else {
        for (const QString &week : f.testSet(u"week"_s))
            QCOMPARE(week, chapter);
    }
    // The expected text is built from the current problem's own fields, so the check holds
    // whichever problem came first.
    QCOMPARE(
        f.state->get(F::pod1),
        TestRun::problemText(f.state->Num1.text(), f.state->txtType2.text(), f.state->Num2.text()));
    // A started run leaves the field's own name as its text, in contrast to the "Yes" left when
    // nothing was missed.
    QCOMPARE(f.state->get(F::txtReview), u"txtReview"_s);
}

void TestTestSetCommands::reviewStartsAtOnceAndKeepsItsSpeech()
{
    Commands f;
    // The marked problems all divide by 3, so the end of the first spoken problem is known in
    // advance, while its first number is read from the state.
    NIVRA_OPEN(f, test::TutorFixture::extraLibraries() +
                      u"UPDATE Table2 SET snoop = 'No' WHERE week = 'Division' AND num2 = '3';"_s);
    f.state->set(F::lblChapter, u"Division"_s);
    f.commands->reviewMissed();
    const QStringList r = f.trace->requests;
    // One StopAll at the very start; the start of the run does not cut the review speech off.
    QCOMPARE(r.count(u"stopAll"_s), 1);
    QCOMPARE(r.first(), u"stopAll"_s);
    QCOMPARE(r.mid(1, 5),
             (QStringList{u"speak We will now review all the problems that were incorrectly "
                          "answered in our library called Division"_s,
                          u"speak I will now magically restart this test for you."_s,
                          u"play DoMagic1"_s, u"play DoMagic2"_s, u"moveTo 10,200"_s}));
    QCOMPARE(r.last(), u"speak  What is "_s + f.state->Num1.text() + u" divided by 3"_s);
    QCOMPARE(f.state->get(F::txtRight), u"0"_s);
    // The review speech is actually heard: the service runs it to its end.
    f.trace->service.runUntilIdle();
    QCOMPARE(f.trace->handle.isBusy(), false);
}

void TestTestSetCommands::selectLibraryAndBigTest()
{
    Commands f;
    NIVRA_OPEN(f);
    // The commands announce the two windows by signal, so spies can count the announcements
    // without any window being opened.
    QSignalSpy library(f.commands.get(), &TestSetCommands::openLibrarySelection);
    QSignalSpy bigTest(f.commands.get(), &TestSetCommands::openBigTest);
    f.commands->selectLibrary();
    f.commands->selectLibrary();
    QCOMPARE(library.count(), 2);
    // Reading the requests also empties the record, so the later check sees just what
    // takeBigTest() asks for.
    QCOMPARE(f.requests(), (QStringList{u"stopAll"_s, u"stopAll"_s}));

    // Set to a value other than 0, so that the 0 read below shows that the command cleared it.
    f.state->setFxlabWordEffect(1);
    f.commands->takeBigTest();
    QCOMPARE(bigTest.count(), 1);
    QCOMPARE(f.state->fxlabWordEffect(), 0);
    QCOMPARE(f.requests(), QStringList{u"stopAll"_s});
}

// Runs on a QCoreApplication, without a display. The .moc include is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestTestSetCommands)
#include "tst_testsetcommands.moc"
