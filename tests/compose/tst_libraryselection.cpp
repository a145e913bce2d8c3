// The library selection window's decisions on the real store and the real character service
// (silent): the set each composing command binds, the size boxes' cancel and refusal paths,
// empty libraries and tables, the options, the double-click and the guided tour.
#include "libraryselection.h"
#include "tutorfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;
using Op = LibrarySelection::Operation;

namespace {

// The size boxes are told apart by these texts: cmdChoose asks with this one, Command2 with
// kAllPrompt, and cmdTimes with kTablePrompt. The guided tour's box also asks with kTablePrompt.
// They are compared character for character, so a reworded prompt in the window has to be changed
// here too.
const QString kLibraryPrompt =
    u"Enter Number Of Problems You Would Like Included From This Library."_s;
const QString kAllPrompt =
    u"Enter Number Of Problems You Would Like Included From The Entire Library Of Math Problems."_s;
const QString kTablePrompt =
    u"Enter Number Of Math Problems You Would Like Included For This Test."_s;
// Spoken for any refused size, whichever of the three boxes it was typed in.
const QString kNumberSpeech =
    u"You did not type in a number Sam. Make sure you type in a number sport"_s;
// Differs from kEmptyUpper in a single letter, "math" against "Math". Command1 and cmdTimes speak
// this one and cmdChoose speaks the other, so the two must not be merged.
const QString kEmptyLower =
    u"The library you selected does not contain any math problems. Please select another library before leaving. Thank you."_s;
const QString kEmptyUpper =
    u"The library you selected does not contain any Math problems. Please select another library before leaving. Thank you."_s;

// A LibrarySelection without its widgets, on the fixture's store, clock, random source and
// scripted dialogs. A test opens it, drives it by press(), run() or direct calls, then reads what
// came of it from composed, failures, requests() and heard(). The window is built on *agent, so
// agent is declared first and therefore destroyed after it.
struct Selection : test::TutorFixture
{
    std::unique_ptr<AgentConnection> agent;
    std::unique_ptr<LibrarySelection> window;
    std::unique_ptr<QSignalSpy> composed;
    QStringList failures;

    // Returns an empty string on success and otherwise the reason setUp() failed, in which case
    // agent, window and composed stay null and must not be used.
    QString open(const QString &sql = extraLibraries(), const QString &character = u"genie"_s)
    {
        const QString failure = setUp(sql, character);
        if (!failure.isEmpty())
            return failure;
        agent = std::make_unique<AgentConnection>(trace->service);
        window = std::make_unique<LibrarySelection>(*state, *agent, dialogs, clock, random);
        // The spy and the failure handler are attached before load(), so that a signal sent during
        // loading is recorded as well.
        composed = std::make_unique<QSignalSpy>(window.get(), &LibrarySelection::composed);
        QObject::connect(window.get(), &LibrarySelection::storeFailed, window.get(),
                         [this](const QString &m) { failures << m; });
        window->load();
        return {};
    }

    // A name that is not in the list gives index -1. The data rows use this on purpose: an empty
    // library name stands for nothing chosen in List1.
    void choose(const QString &library) { window->choose(window->libraries().indexOf(library)); }

    // Runs "Command1", or "cmdChoose ten" (a size box answered "ten"), or "tour" (cmdNivra),
    // or "double-click Addition".
    void press(const QString &step)
    {
        // Only the first space divides the step: "double-click Empty Shelf" gives the command
        // "double-click" and the rest "Empty Shelf", with the space inside the name kept.
        const QString command = step.section(u' ', 0, 0);
        const QString rest = step.section(u' ', 1);
        if (command == u"tour") {
            window->cmdNivra();
        } else if (command == u"double-click") {
            window->libraryDoubleClicked(window->libraries().indexOf(rest));
        } else {
            // With nothing after the command the input list is empty, which a size box takes as
            // Cancel. An answer of empty text therefore cannot be written as a step; sizeBoxes()
            // sets dialogs.inputs itself for that.
            dialogs.inputs = rest.isEmpty() ? QStringList{} : QStringList{rest};
            run(command);
        }
    }

    // With Empty Shelf chosen and the character silent, the learner presses each in turn while
    // the character is in mid-sentence.
    void pressWhileTalking(const QStringList &steps)
    {
        choose(QStringLiteral("Empty Shelf"));
        // Run for its effect alone: it plays out whatever the character is still doing, such as
        // the showing asked for by load(), so that the first step starts from silence.
        heard();
        for (const QString &step : steps) {
            press(step);
            // 400 ms is enough for the character to take up the answer but too short to finish it,
            // so the next step meets a speech in progress. Callers check isBusy() afterwards to be
            // sure that this held for the last step.
            clock.advance(400);
            trace->service.process();
        }
    }

    // What the learner hears from now until the character falls silent: each speech as far as
    // its balloon got. A speech cut off and another begun are two.
    QStringList heard()
    {
        // Samples the balloon every 20 ms. A text that begins with the previous sample is the same
        // speech grown longer and replaces the last entry; any other text starts a new entry.
        // Samples "You", "You did", "The" give two entries, "You did" and "The".
        QStringList said;
        QString last;
        // The bound ends the loop after 100000 steps of 20 ms, which is 2000 seconds on the test
        // clock, should the character never fall silent.
        for (int i = 0; i < 100000 && trace->handle.isBusy(); ++i) {
            clock.advance(20);
            trace->service.process();
            const QString now = trace->handle.balloonText();
            if (!now.isEmpty() && !last.isEmpty() && now.startsWith(last))
                said.last() = now;
            else if (!now.isEmpty())
                said.append(now);
            // An empty balloon is remembered too, so the same sentence spoken again after a pause
            // counts as a second speech and is not merged with the first.
            last = now;
        }
        return said;
    }

    // Runs a command by its control's name.
    void run(const QString &command)
    {
        // Leaves dialogs.inputs alone, so a caller that expects a size box must set the answer
        // first. For an unknown name QFAIL records a failure and returns from run() only; the
        // calling test goes on to its next line.
        if (command == u"Command1")
            window->command1();
        else if (command == u"cmdChoose")
            window->cmdChoose();
        else if (command == u"Command2")
            window->command2();
        else if (command == u"cmdAll")
            window->cmdAll();
        else if (command == u"cmdTimes")
            window->cmdTimes();
        else
            QFAIL(qPrintable(u"no command "_s + command));
    }
};

// The tour's requests as the trace writes them, for a character with heights a, b, c.
QStringList tourRequests(int a, int b, int c)
{
    // The wording is matched exactly, with its spelling, its double and leading spaces and the
    // lower-case r in "Gestureright". The marks in the speeches drive the window when they are
    // reached: 1 chooses addition, 2 chooses the number 5 and 3 opens the size box. Only the three
    // moves to x = 250 depend on the character.
    return {u"show"_s,
            u"speak Sam Let me tell you about this library window.  "_s,
            u"play Pleased"_s,
            u"speak Here you can choose a library to create a math test. "_s,
            u"moveTo 340,120"_s,
            u"play GestureLeft"_s,
            u"speak This is a list of math problem libraries contained in your program.  To "
            "utilize one of these libraries, simnply double click on one of them."_s,
            u"moveTo 250,%1"_s.arg(a),
            u"speak After you have selected a library, you fly down here and click on one of "
            "these two buttons. "_s,
            u"play GestureLeft"_s,
            u"speak If you would like to choose the number of math problems to be included in "
            "the test from the library you have just selected, click on choose size of test and "
            "leave."_s,
            u"moveTo 250,%1"_s.arg(b),
            u"play GestureLeft"_s,
            u"speak If you would like a test generated with all the problems contained in your "
            "selected library, click on the select all problems and leave button."_s,
            u"play Confused"_s,
            u"speak As I remember if you would like to create a math test using all the math "
            "problems in all the libraries, you need to click on one of the buttons over here"_s,
            u"play GestureRight"_s,
            u"speak This button will create a random test consisting of all the math problems in "
            "all the math libraries. "_s,
            u"play Explain"_s,
            u"speak This is one, whopping, big test, and will take you quite a long time to "
            "complete"_s,
            u"moveTo 250,%1"_s.arg(c),
            u"play GestureRight"_s,
            u"speak If you would like to choose the total number of problems to be included in "
            "your test of all math libraries, then click on this button."_s,
            u"play Pleased"_s,
            u"speak  This is my favorite part"_s,
            u"moveTo 150,175"_s,
            u"speak In this section you can create addition, subtraction, multiplication, and "
            "division tables."_s,
            u"speak To begin select one of the option buttons in this box over here."_s,
            u"play Gestureright"_s,
            u"speak Here I will select addition."_s,
            u"play DoMagic2"_s,
            u"speak \\mrk=1\\There "_s,
            u"moveTo 150,80"_s,
            u"speak Next, choose the number you would like to include in your table!"_s,
            u"play DoMagic2"_s,
            u"speak \\mrk=2\\There, I selected 5"_s,
            u"moveTo 120,230"_s,
            u"speak To create the new test, all I need to do is click on this create button."_s,
            u"speak And our program will search the entire database of problems for all the "
            "addition tables that start with the number five."_s,
            u"play Search"_s,
            u"speak Watch\\mrk=3\\"_s,
            u"speak Choose the size of the test."_s,
            u"speak Enter a number, and click okay.  That will load the test. Click the Start "
            "test cloud to begin this test."_s};
}

} // namespace

// The decisions of the library window, tested without showing it. Each slot with a _data partner
// runs once per row, and every test opens a Selection of its own, so no chosen option, bound set
// or queued speech carries over from one run to the next. Most tests follow one pattern: open,
// discard the requests made by loading, act, then compare the requests, the composed signal,
// lblChapter and the bound set.
class TestLibrarySelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load();
    void operationOptions_data();
    void operationOptions();
    void numberOptions();
    void commandSets_data();
    void commandSets();
    void sizeBoxes_data();
    void sizeBoxes();
    void emptyLibrariesAndTables_data();
    void emptyLibrariesAndTables();
    void doubleClick();
    void answersInARowSayTheLast_data();
    void answersInARowSayTheLast();
    void boundTestLeavesNothingSaid_data();
    void boundTestLeavesNothingSaid();
    void tourRunsToItsEnd_data();
    void tourRunsToItsEnd();
    void tourStoppedHalfWay();
};

// Pins the opening state that other tests lean on: no library chosen, multiplication, the number 1
// and no tour. The cmdTimes rows without a setting, for example, expect the times table for 1.
void TestLibrarySelection::load()
{
    Selection f;
    NIVRA_OPEN(f);
    // The names are awkward on purpose of coverage: an apostrophe, the SQL wildcards % and _, a
    // library with no problems, and a name of 10000 characters. Their order matters, since the
    // window is addressed by index.
    QCOMPARE(f.window->libraries(),
             (QStringList{u"Addition"_s, u"Subtraction"_s, u"Multiplication"_s, u"Division"_s,
                          u"O'Brien's Facts"_s, u"Empty Shelf"_s, u"100%"_s, u"_"_s,
                          QString(10000, u'n')}));
    QCOMPARE(f.window->chosenLibrary(), QString());
    QCOMPARE(f.window->txtAgent(), u"genie"_s);
    QCOMPARE(f.window->character().name(), u"genie"_s);
    // Shown where it stands: no move.
    QCOMPARE(f.requests(), QStringList{u"show"_s});
    QCOMPARE(f.window->txt1(), u"1"_s);
    QCOMPARE(f.window->txtType2(), u"time"_s);
    QCOMPARE(f.window->txtType3(), u"Multiplication"_s);
    QCOMPARE(f.window->operation(), Op::Times);
    // This caption is seen only until an operation is chosen. Choosing multiplication again gives
    // "Create Multiplication Tables", without the mnemonic, as operationOptions() expects.
    QCOMPARE(f.window->cmdTimesCaption(), u"&Create Times Tables"_s);
    QCOMPARE(f.window->touring(), false);
}

// The code and the library are the values that Table2 holds in type and week for that operation;
// cmdTimes selects its problems by both, as the conditions in commandSets_data() show. Note that
// multiplication is coded "time", not "times".
void TestLibrarySelection::operationOptions_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("caption");
    QTest::newRow("optAdd") << int(Op::Add) << "add"
                            << "Addition"
                            << "Create Addition Tables";
    QTest::newRow("optSub") << int(Op::Sub) << "sub"
                            << "Subtraction"
                            << "Create Subtraction Tables";
    QTest::newRow("optTimes") << int(Op::Times) << "time"
                              << "Multiplication"
                              << "Create Multiplication Tables";
    QTest::newRow("optDiv") << int(Op::Div) << "div"
                            << "Division"
                            << "Create Division Tables";
}

void TestLibrarySelection::operationOptions()
{
    QFETCH(int, operation);
    QFETCH(QString, code);
    QFETCH(QString, library);
    QFETCH(QString, caption);
    Selection f;
    NIVRA_OPEN(f);
    // From another operation, so that the option really changes.
    f.window->chooseOperation(operation == Op::Add ? Op::Div : Op::Add);
    // The detour through another operation matters most for Times, which is already on after
    // load(): without it that row could pass on the opening values.
    f.window->chooseOperation(Op(operation));
    QCOMPARE(f.window->operation(), Op(operation));
    QCOMPARE(f.window->txtType2(), code);
    QCOMPARE(f.window->txtType3(), library);
    QCOMPARE(f.window->cmdTimesCaption(), caption);
    QCOMPARE(LibrarySelection::operationCaption(Op(operation)), library);
}

// Valid numbers run from 0 to 12, and a number outside that range is ignored without changing the
// choice.
void TestLibrarySelection::numberOptions()
{
    Selection f;
    NIVRA_OPEN(f);
    // Both ends of the range are tried, and 5 comes last, so 5 is the value that must survive the
    // two rejected calls below.
    for (int n : {0, 12, 10, 5}) {
        f.window->chooseNumber(n);
        QCOMPARE(f.window->txt1(), QString::number(n));
    }
    f.window->chooseNumber(13);
    f.window->chooseNumber(-1);
    QCOMPARE(f.window->txt1(), u"5"_s);
    // The option for ten really is named "opy10", unlike its neighbours, and the widget is found
    // under that name. Correcting the spelling in one place alone would break the lookup.
    QCOMPARE(LibrarySelection::numberOptionName(10), u"opy10"_s);
    QCOMPARE(LibrarySelection::numberOptionName(9), u"opt9"_s);
}

// What each command binds: the size, what every problem of it has in common, lblChapter.
void TestLibrarySelection::commandSets_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("library"); // chosen in List1
    QTest::addColumn<QString>("setting"); // "add 0": the operation table's options
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("members"); // SQL condition every problem meets
    QTest::addColumn<int>("size");        // -1: every problem of the members
    QTest::addColumn<QString>("chapter");

    QTest::newRow("Command1 Addition") << "Command1"
                                       << "Addition"
                                       << ""
                                       << ""
                                       << "week = 'Addition'" << -1 << "Addition";
    // The doubled apostrophes belong to the SQL literal in the members condition; the library name
    // handed to the window has a single one.
    QTest::newRow("Command1 apostrophes")
        << "Command1"
        << "O'Brien's Facts"
        << ""
        << ""
        << "week = 'O''Brien''s Facts'" << -1 << "O'Brien's Facts";
    // The condition compares with =, so % stands for itself. If the command matched by pattern
    // instead, problems from other libraries could slip in and fail the membership check.
    QTest::newRow("Command1 percent") << "Command1"
                                      << "100%"
                                      << ""
                                      << ""
                                      << "week = '100%'" << -1 << "100%";
    // zeroblob(5000) is 5000 zero bytes, hex() writes two digits for each, and replace() turns the
    // resulting 10000 zeros into n. This builds the long name inside SQL without a literal of that
    // length.
    QTest::newRow("Command1 10,000 characters")
        << "Command1" << QString(10000, u'n') << ""
        << ""
        << "week = replace(hex(zeroblob(5000)), '0', 'n')" << -1 << QString(10000, u'n');
    QTest::newRow("cmdChoose 10 of Subtraction") << "cmdChoose"
                                                 << "Subtraction"
                                                 << ""
                                                 << "10"
                                                 << "week = 'Subtraction'" << 10 << "Subtraction";
    QTest::newRow("cmdChoose 1 of Division") << "cmdChoose"
                                             << "Division"
                                             << ""
                                             << "1"
                                             << "week = 'Division'" << 1 << "Division";
    QTest::newRow("cmdChoose more than the library") << "cmdChoose"
                                                     << "Division"
                                                     << ""
                                                     << "1000"
                                                     << "week = 'Division'" << -1 << "Division";
    QTest::newRow("cmdChoose apostrophes")
        << "cmdChoose"
        << "O'Brien's Facts"
        << ""
        << "2"
        << "week = 'O''Brien''s Facts'" << 2 << "O'Brien's Facts";
    // The condition "1" is true for every row of Table2, so any problem may be a member.
    QTest::newRow("Command2 25") << "Command2"
                                 << ""
                                 << ""
                                 << "25"
                                 << "1" << 25 << "All Math Problems";
    // Addition is chosen in the list, yet the set is drawn from all libraries: Command2 does not
    // look at the chosen library.
    QTest::newRow("Command2 more than there are") << "Command2"
                                                  << "Addition"
                                                  << ""
                                                  << "100000"
                                                  << "1" << -1 << "All Math Problems";
    // Every count above the largest a test takes is the whole library, however long.
    for (const char *count : {"1073741825", "2147483648", "99999999999", "99999999999999999999"}) {
        // The four counts step past successive limits: 1073741825 is 2^30 + 1, 2147483648 is one
        // more than a signed 32-bit integer holds, 99999999999 needs more than 32 bits and twenty
        // nines exceed even 64 bits. None may wrap round to a small or negative size, or be
        // refused as not a number.
        QTest::addRow("cmdChoose %s", count)
            << "cmdChoose"
            << "Division"
            << "" << QString::fromLatin1(count) << "week = 'Division'" << -1 << "Division";
        QTest::addRow("Command2 %s", count)
            << "Command2"
            << ""
            << "" << QString::fromLatin1(count) << "1" << -1 << "All Math Problems";
        QTest::addRow("cmdTimes %s", count)
            << "cmdTimes"
            << ""
            << "time 10" << QString::fromLatin1(count)
            << "week = 'Multiplication' AND type = 'time' AND num1 = '10'" << -1
            << "Times Table For 10";
    }
    QTest::newRow("cmdAll") << "cmdAll"
                            << ""
                            << ""
                            << ""
                            << "1" << -1 << "All Math Problems";
    // With no setting the options stay as load() left them, multiplication and 1.
    QTest::newRow("cmdTimes as it opens") << "cmdTimes"
                                          << ""
                                          << ""
                                          << "5"
                                          << "week = 'Multiplication' AND type = 'time' AND "
                                             "num1 = '1'"
                                          << 5 << "Times Table For 1";
    QTest::newRow("cmdTimes addition 0")
        << "cmdTimes"
        << ""
        << "add 0"
        << "100"
        << "week = 'Addition' AND type = 'add' AND num1 = '0'" << -1 << "Addition Table For 0";
    // The library chosen in the list plays no part here: cmdTimes goes by the operation and number
    // options, so the problems come from Subtraction.
    QTest::newRow("cmdTimes subtraction 12")
        << "cmdTimes"
        << "O'Brien's Facts"
        << "sub 12"
        << "3"
        << "week = 'Subtraction' AND type = 'sub' AND num1 = '12'" << 3
        << "Subtraction Table For 12";
    QTest::newRow("cmdTimes division 12")
        << "cmdTimes"
        << ""
        << "div 12"
        << "50"
        << "week = 'Division' AND type = 'div' AND num1 = '12'" << -1 << "Division Table For 12";
    QTest::newRow("cmdTimes times 10") << "cmdTimes"
                                       << ""
                                       << "time 10"
                                       << "13"
                                       << "week = 'Multiplication' AND type = 'time' AND "
                                          "num1 = '10'"
                                       << -1 << "Times Table For 10";
}

// Composes the row's test and compares it with the problems that a direct query of the store
// finds, then composes it again under another seed.
void TestLibrarySelection::commandSets()
{
    QFETCH(QString, command);
    QFETCH(QString, library);
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QString, members);
    QFETCH(int, size);
    QFETCH(QString, chapter);

    Selection f;
    NIVRA_OPEN(f);
    // A copy of the stored tables, compared again after composing: binding a test must only read
    // the store.
    const QString tablesBefore = f.tables();
    f.choose(library);
    if (!setting.isEmpty()) {
        const QString code = setting.section(u' ', 0, 0);
        // Any code other than add, sub and div falls through to Times, so a mistyped code in a row
        // would quietly test multiplication.
        const Op op = code == u"add"   ? Op::Add
                      : code == u"sub" ? Op::Sub
                      : code == u"div" ? Op::Div
                                       : Op::Times;
        f.window->chooseOperation(op);
        f.window->chooseNumber(setting.section(u' ', 1).toInt());
    }
    // The ids arrive as one comma-separated string. If no problem met the condition, split() would
    // still return one empty entry and the expected size would be 1, so each row here needs a
    // condition that matches something; empty sets are tested in emptyLibrariesAndTables().
    const QStringList expected =
        test::storedValue(f.app.dbPath(), u"SELECT group_concat(id) FROM Table2 WHERE "_s + members)
            .split(u',');
    // A size of -1 becomes the number of matching problems. Otherwise the row's own size counts,
    // for example 10 out of all of Subtraction.
    const int wanted = size < 0 ? int(expected.size()) : size;

    // Used for both rounds, so it clears the spy and refills the input list each time. A failed
    // comparison in here returns from the lambda only; the test is still marked as failed.
    auto compose = [&] {
        f.composed->clear();
        f.dialogs.inputs = typed.isEmpty() ? QStringList{} : QStringList{typed};
        f.run(command);
        QCOMPARE(f.composed->count(), 1);
        QCOMPARE(f.state->get(F::lblChapter), chapter);
        QCOMPARE(f.data2->position(), 0);
        QVERIFY(f.failures.isEmpty());
    };
    compose();
    const QStringList first = f.testSet();
    QCOMPARE(first.size(), wanted);
    // A set drops duplicates, so equal sizes mean that no problem was drawn twice.
    QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), wanted); // distinct problems
    for (const QString &id : first)
        QVERIFY2(expected.contains(id), qPrintable(id));
    QCOMPARE(f.tables(), tablesBefore);

    // Another seed, another order (and, for a sample, other problems).
    if (wanted > 3) {
        // Sets of three or fewer skip this part: three problems have only six orders, so two seeds
        // could easily agree. For a whole library the order must differ while the problems stay
        // the same; for a sample only the difference is required.
        f.random.fixSeed(1234);
        compose();
        const QStringList second = f.testSet();
        QCOMPARE(second.size(), wanted);
        QVERIFY(first != second);
        if (size < 0)
            QCOMPARE(QSet<QString>(first.begin(), first.end()),
                     QSet<QString>(second.begin(), second.end()));
    }
}

// Every size box, and what a refused or cancelled answer does: nothing but, for a refusal, the
// number speech. The TestSet, lblChapter and every table stay as they were.
void TestLibrarySelection::sizeBoxes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("typed");
    // True when the answer is refused aloud; false when the box is simply dropped without a word.
    QTest::addColumn<bool>("refused");

    // These three count as changing one's mind. An empty input list is Cancel, while a list
    // holding an empty string is OK pressed on an empty box.
    const QList<QPair<const char *, QStringList>> answers = {
        {"cancel", {}},
        {"empty", {u""_s}},
        {"0", {u"0"_s}},
    };
    // Only a plain run of the digits 0 to 9 is accepted. A single "0" is dropped in silence but
    // "00" is refused, and the Arabic-Indic three is refused although Unicode classes it as a
    // digit. The twenty nines are accepted as a size in commandSets(), so here it is the trailing
    // x that makes the difference.
    const QList<QPair<const char *, QString>> refusals = {
        {"ten", u"ten"_s},
        {"2.5", u"2.5"_s},
        {"-3", u"-3"_s},
        {"1e3", u"1e3"_s},
        {"arabic-indic three", u"\u0663"_s},
        {"00", u"00"_s},
        {"blank", u" "_s},
        {"digits, then a letter", u"99999999999999999999x"_s},
        {"apostrophes", u"O'Brien's"_s},
    };
    // Three boxes with three silent and nine refused answers each make 36 rows.
    for (const char *command : {"cmdChoose", "Command2", "cmdTimes"}) {
        for (const auto &[name, typed] : answers)
            QTest::addRow("%s %s", command, name) << QString::fromLatin1(command) << typed << false;
        for (const auto &[name, typed] : refusals)
            QTest::addRow("%s %s", command, name)
                << QString::fromLatin1(command) << QStringList{typed} << true;
    }
}

void TestLibrarySelection::sizeBoxes()
{
    QFETCH(QString, command);
    QFETCH(QStringList, typed);
    QFETCH(bool, refused);

    Selection f;
    NIVRA_OPEN(f);
    // A library that has problems is chosen, so an empty-library speech cannot be mistaken for the
    // answer to the typed size.
    f.choose(u"Addition"_s);
    // A marker that no command writes, so finding it afterwards shows that lblChapter was not
    // touched.
    f.state->set(F::lblChapter, u"Before"_s);
    const QString tablesBefore = f.tables();
    const QStringList setBefore = f.testSet();
    // requests() returns what was asked of the character since the previous call. Calling it here
    // discards the "show" from load(), which would otherwise head the list compared below.
    f.requests();
    f.dialogs.inputs = typed;
    f.run(command);

    QCOMPARE(f.dialogs.asked.size(), 1);
    const auto &box = f.dialogs.asked.first();
    QCOMPARE(box.kind, u"input"_s);
    QCOMPARE(box.text, command == u"cmdChoose"  ? kLibraryPrompt
                       : command == u"Command2" ? kAllPrompt
                                                : kTablePrompt);
    // Both titles end in a space, which is part of the comparison.
    QCOMPARE(box.title, command == u"cmdTimes" ? u"Nivra Math "_s : u"Create Random Test From "_s);
    QCOMPARE(f.requests(),
             (refused ? QStringList{u"stopAll"_s, u"speak "_s + kNumberSpeech} : QStringList{}));
    QCOMPARE(f.composed->count(), 0);
    QCOMPARE(f.state->get(F::lblChapter), u"Before"_s);
    // The main window's query is still the one it started with: a dropped or refused size must not
    // even rebind it to an equal set.
    QCOMPARE(f.data2->query().form(), Query::Form::StartupSet);
    QCOMPARE(f.testSet(), setBefore);
    QCOMPARE(f.tables(), tablesBefore);
}

void TestLibrarySelection::emptyLibrariesAndTables_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("speech");
    // "Before" means the label was left alone; an empty string means the command had already
    // written the library's name there.
    QTest::addColumn<QString>("chapter"); // lblChapter afterwards

    QTest::newRow("Command1 empty library") << "Command1"
                                            << "Empty Shelf"
                                            << "" << kEmptyLower << "Before";
    QTest::newRow("cmdChoose empty library") << "cmdChoose"
                                             << "Empty Shelf"
                                             << "" << kEmptyUpper << "Before";
    QTest::newRow("Command1 no library chosen") << "Command1"
                                                << ""
                                                << "" << kEmptyLower << "Before";
    // Here Command1 does find a problem, because its week is empty just as the chosen library is.
    // The label then becomes empty, and the character asks for a library instead of calling this
    // one empty. Still no test is composed.
    QTest::newRow("Command1 no library chosen, problems without one")
        << "Command1"
        << ""
        << "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES ('add', '1', '2', '3', '');"
        << "Please Click On A Library Chapter Before Leaving"
        << "";
    // The table removed is the one the opening options point to, multiplication with 1, so the row
    // needs no setting.
    QTest::newRow("cmdTimes empty table")
        << "cmdTimes"
        << ""
        << "DELETE FROM Table2 WHERE week = 'Multiplication' AND num1 = '1';" << kEmptyLower
        << "Before";
    QTest::newRow("cmdTimes with no problems at all")
        << "cmdTimes"
        << ""
        << "DELETE FROM Table2;" << kEmptyLower << "Before";
}

// Covers commands that find nothing to compose: the character says why, and composed is not sent,
// so the window stays open.
void TestLibrarySelection::emptyLibrariesAndTables()
{
    QFETCH(QString, command);
    QFETCH(QString, library);
    QFETCH(QString, sql);
    QFETCH(QString, speech);
    QFETCH(QString, chapter);

    Selection f;
    // The row's statements run after those that add the extra libraries, so a DELETE removes their
    // problems too.
    NIVRA_OPEN(f, test::TutorFixture::extraLibraries() + sql);
    f.choose(library);
    f.state->set(F::lblChapter, u"Before"_s);
    f.requests();
    // A valid size, so that a command with a box gets as far as looking for problems and is not
    // turned back by the number speech.
    f.dialogs.inputs = {u"5"_s};
    f.run(command);
    QCOMPARE(f.requests(), (QStringList{u"stopAll"_s, u"speak "_s + speech}));
    QCOMPARE(f.composed->count(), 0);
    QCOMPARE(f.state->get(F::lblChapter), chapter);
    // The window stays; the main window's set is whatever the command found.
    if (chapter == u"Before")
        QVERIFY(f.data2->atEnd());
}

void TestLibrarySelection::doubleClick()
{
    Selection f;
    NIVRA_OPEN(f);
    f.requests();
    f.window->libraryDoubleClicked(f.window->libraries().indexOf(u"O'Brien's Facts"_s));
    QCOMPARE(f.window->chosenLibrary(), u"O'Brien's Facts"_s);
    QCOMPARE(f.requests(),
             (QStringList{u"stopAll"_s, u"speak You have selected O'Brien's Facts"_s}));
    // The apostrophe name goes on to compose its test.
    f.window->command1();
    QCOMPARE(f.composed->count(), 1);
    // Three is the whole of that library, which shows that the double-click made the choice
    // command1() works from, with no separate call to choose().
    QCOMPARE(f.testSet().size(), 3);
}

// Each row's expected speech belongs to its last step alone.
void TestLibrarySelection::answersInARowSayTheLast_data()
{
    QTest::addColumn<QStringList>("steps"); // with Empty Shelf chosen in the list
    QTest::addColumn<QString>("heard");

    QTest::newRow("three refusals")
        << QStringList{u"cmdChoose ten"_s, u"Command2 2.5"_s, u"cmdTimes -3"_s} << kNumberSpeech;
    // "cmdChoose 5" gives a valid size, but Empty Shelf has no problems, so it answers with the
    // empty-library speech; only the final "x" brings the number speech.
    QTest::newRow("an empty library twice, then a refusal")
        << QStringList{u"Command1"_s, u"cmdChoose 5"_s, u"cmdTimes x"_s} << kNumberSpeech;
    QTest::newRow("a refusal, then an empty library")
        << QStringList{u"Command2 ten"_s, u"Command1"_s} << kEmptyLower;
    // The last step is cmdChoose, hence the spelling with the capital M.
    QTest::newRow("a library named, then its emptiness")
        << QStringList{u"double-click Empty Shelf"_s, u"cmdChoose 3"_s} << kEmptyUpper;
    QTest::newRow("the tour, then a refusal")
        << QStringList{u"tour"_s, u"cmdChoose ten"_s} << kNumberSpeech;
}

// Each answer the window gives cuts off the one before, however quickly the learner presses:
// only the last is heard, from its first word to its last.
void TestLibrarySelection::answersInARowSayTheLast()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, heard);
    Selection f;
    NIVRA_OPEN(f);
    f.pressWhileTalking(steps);
    // Without this check a character that had already finished would make heard() return an empty
    // list, and the failure would not show where it went wrong.
    QVERIFY(f.trace->handle.isBusy());
    QCOMPARE(f.heard(), QStringList{heard});
    // Pressed at once, in a row, the same.
    for (const QString &step : steps)
        f.press(step);
    // This time no clock time passes between the steps, so the earlier answers are replaced before
    // they get under way. A single entry proves that none was left in the queue.
    QCOMPARE(f.heard(), QStringList{heard});
    QCOMPARE(f.composed->count(), 0);
}

// The steps leave the character talking, and the binding step then composes a test with a valid
// size or with none needed.
void TestLibrarySelection::boundTestLeavesNothingSaid_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("binding");

    QTest::newRow("refusals, then a size")
        << QStringList{u"cmdChoose ten"_s, u"Command2 ten"_s} << u"Command2 5"_s;
    QTest::newRow("an empty library, then every problem")
        << QStringList{u"Command1"_s} << u"cmdAll"_s;
    QTest::newRow("a library named, then its problems")
        << QStringList{u"double-click Addition"_s} << u"Command1"_s;
    QTest::newRow("the tour, then a table") << QStringList{u"tour"_s} << u"cmdTimes 4"_s;
    QTest::newRow("a refusal, the tour, then a library's sample")
        << QStringList{u"cmdTimes ten"_s, u"tour"_s} << u"cmdChoose 2"_s;
}

// Once a test is bound the window closes: nothing it had the character say goes on over the
// main window.
void TestLibrarySelection::boundTestLeavesNothingSaid()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, binding);
    Selection f;
    NIVRA_OPEN(f);
    f.pressWhileTalking(steps);
    QVERIFY(f.trace->handle.isBusy());
    // pressWhileTalking() left Empty Shelf chosen, from which Command1 and cmdChoose could compose
    // nothing.
    f.choose(u"Addition"_s);
    f.press(binding);
    QCOMPARE(f.composed->count(), 1);
    // Matters in the rows with a tour: binding a test ends it, just as cmdStop() does.
    QCOMPARE(f.window->touring(), false);
    QVERIFY(!f.trace->handle.isBusy());
    // Follows from the character being idle: heard() advances the clock only while it is busy, so
    // it returns at once.
    QCOMPARE(f.heard(), QStringList{});
}

// The three heights at which the character stands for the buttons differ by character, while genie
// and robby share theirs.
void TestLibrarySelection::tourRunsToItsEnd_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::newRow("genie") << "genie" << 350 << 375 << 340;
    QTest::newRow("robby") << "robby" << 350 << 375 << 340;
    QTest::newRow("peedy") << "peedy" << 300 << 335 << 300;
    QTest::newRow("merlin") << "merlin" << 325 << 350 << 320;
}

void TestLibrarySelection::tourRunsToItsEnd()
{
    QFETCH(QString, character);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);

    Selection f;
    NIVRA_OPEN(f, test::TutorFixture::extraLibraries(), character);
    f.requests();
    // Attached after opening, so only changes made by the tour are counted.
    QSignalSpy changed(f.window.get(), &LibrarySelection::changed);
    f.window->cmdNivra();
    QCOMPARE(f.window->touring(), true);
    // The complete tour is requested at once, before any of it is played. The window's options
    // change only later, as the marks in the speeches are reached.
    QCOMPARE(f.requests(), tourRequests(a, b, c));

    // The size box opens at the third mark, with the addition option and 5 on, while the
    // character is still talking; it talks on to the end while the box stands open.
    bool busyAtTheBox = false;
    // Both flags start false and are set only inside the box, so the test fails as well if the box
    // never opens.
    bool idleInsideTheBox = false;
    f.dialogs.whileOpen = [&] {
        QCOMPARE(f.window->operation(), Op::Add);
        QCOMPARE(f.window->txt1(), u"5"_s);
        QCOMPARE(f.window->txtType2(), u"add"_s);
        QCOMPARE(f.window->cmdTimesCaption(), u"Create Addition Tables"_s);
        busyAtTheBox = f.trace->handle.isBusy();
        // This runs the character service from within the outer runUntilIdle(), which is itself
        // waiting for the box that the third mark opened. The service must therefore bear being
        // re-entered from a mark.
        f.trace->service.runUntilIdle();
        idleInsideTheBox = !f.trace->handle.isBusy();
    };
    f.trace->service.runUntilIdle();
    // dialogs.inputs was never filled, so this one box is answered by Cancel.
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.dialogs.asked.first().text, kTablePrompt);
    QVERIFY(busyAtTheBox);
    QVERIFY(idleInsideTheBox);
    QVERIFY(changed.count() >= 3);
    QCOMPARE(f.trace->handle.isBusy(), false);
    // The box was cancelled: the window stays, the tour's stop button with it.
    QCOMPARE(f.composed->count(), 0);
    // Reaching the last word does not end the tour by itself; cmdStop() or a bound test does.
    QCOMPARE(f.window->touring(), true);
    QCOMPARE(f.window->operation(), Op::Add);
    QCOMPARE(f.window->number(), 5);
}

// Stops the tour between its first and second marks and checks that the later marks have no
// effect.
void TestLibrarySelection::tourStoppedHalfWay()
{
    Selection f;
    NIVRA_OPEN(f);
    f.window->cmdNivra();
    // On until the first mark has chosen addition, then stopped.
    for (int ms = 0; ms < 600000 && f.window->operation() != Op::Add; ms += 20) {
        // Small steps are needed here: runUntilIdle() would play past all three marks. The loop
        // gives up after 600000 ms on the test clock.
        f.clock.advance(20);
        f.trace->service.process();
    }
    // Tells a tour that really reached its first mark from a loop that merely ran out of time.
    QCOMPARE(f.window->operation(), Op::Add);
    f.requests();
    f.window->cmdStop();
    QCOMPARE(f.window->touring(), false);
    QCOMPARE(f.requests(), QStringList{u"stopAll"_s});
    // Gives anything still queued the chance to run; the checks that follow would prove little
    // without it.
    f.trace->service.runUntilIdle();
    // Nothing the tour had queued after the stop runs: no number 5, no size box.
    QCOMPARE(f.window->number(), 1);
    QVERIFY(f.dialogs.asked.isEmpty());
    QCOMPARE(f.trace->handle.isBusy(), false);
}

// Runs on a QCoreApplication, without widgets or a display, so nothing these tests use may need a
// GUI. The moc file is included below because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(TestLibrarySelection)
#include "tst_libraryselection.moc"
