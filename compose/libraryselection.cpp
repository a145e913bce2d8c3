/*
 * Turns the choices made in the library window into a test bound to the main state's data2. The
 * commands share one path: ask for a count where one is needed, run a query through compose, then
 * hand the chapter label to closeWith, which emits composed. A command that cannot finish returns
 * without that signal, after a spoken answer or storeFailed. The character that speaks those
 * answers also gives the tour, whose speech marks come back through bookmark and work the same
 * choices and command as the learner. load has to run first, because it picks the character and
 * fills the list that m_chosen indexes.
 */
#include "libraryselection.h"

#include "clock.h"
#include "database.h"
#include "dialogs.h"
#include "random.h"
#include "testsetcommands.h"
#include "tutorstate.h"
#include "typedcount.h"

namespace nivra {

using F = TutorState::Field;

namespace {

// Rows are looked up by the Operation value itself, so their order must follow that enumeration.
// The code and library columns go into the table query; the table title is completed with the
// number, as in "Addition Table For 5".
struct OperationRow
{
    const char *option;
    const char *code;
    const char *library;
    const char *tableTitle;
};

// What each operation option sets, and how its table is named in lblChapter.
constexpr OperationRow kOperations[LibrarySelection::OperationCount] = {
    {"optAdd", "add", "Addition", "Addition Table For "},
    {"optSub", "sub", "Subtraction", "Subtraction Table For "},
    {"optTimes", "time", "Multiplication", "Times Table For "},
    {"optDiv", "div", "Division", "Division Table For "},
};

// The tour after its first step; a MoveTo height of -1, -2 or -3 stands for A, B or C.
using K = LibrarySelection::TourStep::Kind;
struct TourRow
{
    K kind;
    const char *text;
    // Only MoveTo steps use the position; the rows of other kinds carry zeros, and MoveTo rows
    // carry no text.
    int x, y;
};
// Rows are issued from top to bottom. The numbers in the mrk tags must match the cases in
// bookmark, and each tag sits in the speech during which its choice should take effect.
constexpr TourRow kTour[] = {
    {K::Play, "Pleased", 0, 0},
    {K::Speak, "Here you can choose a library to create a math test. ", 0, 0},
    {K::MoveTo, nullptr, 340, 120},
    {K::Play, "GestureLeft", 0, 0},
    {K::Speak,
     "This is a list of math problem libraries contained in your program.  To utilize one of "
     "these libraries, simnply double click on one of them.",
     0, 0},
    {K::MoveTo, nullptr, 250, -1},
    {K::Speak,
     "After you have selected a library, you fly down here and click on one of these two "
     "buttons. ",
     0, 0},
    {K::Play, "GestureLeft", 0, 0},
    {K::Speak,
     "If you would like to choose the number of math problems to be included in the test from "
     "the library you have just selected, click on choose size of test and leave.",
     0, 0},
    {K::MoveTo, nullptr, 250, -2},
    {K::Play, "GestureLeft", 0, 0},
    {K::Speak,
     "If you would like a test generated with all the problems contained in your selected "
     "library, click on the select all problems and leave button.",
     0, 0},
    {K::Play, "Confused", 0, 0},
    {K::Speak,
     "As I remember if you would like to create a math test using all the math problems in all "
     "the libraries, you need to click on one of the buttons over here",
     0, 0},
    {K::Play, "GestureRight", 0, 0},
    {K::Speak,
     "This button will create a random test consisting of all the math problems in all the math "
     "libraries. ",
     0, 0},
    {K::Play, "Explain", 0, 0},
    {K::Speak, "This is one, whopping, big test, and will take you quite a long time to complete",
     0, 0},
    {K::MoveTo, nullptr, 250, -3},
    {K::Play, "GestureRight", 0, 0},
    {K::Speak,
     "If you would like to choose the total number of problems to be included in your test of "
     "all math libraries, then click on this button.",
     0, 0},
    {K::Play, "Pleased", 0, 0},
    {K::Speak, " This is my favorite part", 0, 0},
    {K::MoveTo, nullptr, 150, 175},
    {K::Speak,
     "In this section you can create addition, subtraction, multiplication, and division "
     "tables.",
     0, 0},
    {K::Speak, "To begin select one of the option buttons in this box over here.", 0, 0},
    {K::Play, "Gestureright", 0, 0},
    {K::Speak, "Here I will select addition.", 0, 0},
    {K::Play, "DoMagic2", 0, 0},
    {K::Speak, "\\mrk=1\\There ", 0, 0},
    {K::MoveTo, nullptr, 150, 80},
    {K::Speak, "Next, choose the number you would like to include in your table!", 0, 0},
    {K::Play, "DoMagic2", 0, 0},
    {K::Speak, "\\mrk=2\\There, I selected 5", 0, 0},
    {K::MoveTo, nullptr, 120, 230},
    {K::Speak, "To create the new test, all I need to do is click on this create button.", 0, 0},
    {K::Speak,
     "And our program will search the entire database of problems for all the addition tables "
     "that start with the number five.",
     0, 0},
    {K::Play, "Search", 0, 0},
    {K::Speak, "Watch\\mrk=3\\", 0, 0},
    {K::Speak, "Choose the size of the test.", 0, 0},
    {K::Speak,
     "Enter a number, and click okay.  That will load the test. Click the Start test cloud to "
     "begin this test.",
     0, 0},
};

} // namespace

// m_data1 is opened on the same database as data2 but holds its own result, so reading the library
// list does not move or replace the test bound in the main window.
LibrarySelection::LibrarySelection(TutorState &main, AgentConnection &agent, Dialogs &dialogs,
                                   Clock &clock, Random &random, QObject *parent)
    : QObject(parent), m_main(main), m_agent(agent), m_dialogs(dialogs), m_clock(clock),
      m_random(random), m_data1(main.data2().database())
{
    connect(&m_agent, &AgentConnection::bookmark, this, &LibrarySelection::bookmark);
}

void LibrarySelection::load()
{
    m_txtAgent = m_main.txtAgent.text();
    if (m_txtAgent == u"genie")
        genie();
    else if (m_txtAgent == u"merlin")
        merlin();
    else if (m_txtAgent == u"robby")
        robby();
    else if (m_txtAgent == u"peedy")
        peedy();
    m_character.show();

    m_libraries.clear();
    // A failed query is reported, yet load still carries on: the list stays empty, the selection
    // is cleared and changed is emitted, so the window shows a consistent empty state.
    if (!m_data1.requery(Query::libraryList())) {
        Q_EMIT storeFailed(m_data1.lastError());
    } else {
        for (; !m_data1.atEnd(); m_data1.moveNext())
            m_libraries << m_data1.value(QStringLiteral("Chapter"));
        m_data1.moveFirst();
    }
    // An index from an earlier list could point at a different library in the new one, so the
    // selection is dropped before changed is emitted.
    m_chosen = -1;
    Q_EMIT changed();
}

// The character is loaded under its name before the handle is fetched by that same name; the
// speaking and moving below go through that handle.
void LibrarySelection::loadCharacter(const QString &name)
{
    m_agent.load(name, m_agent.service().characterFile(name));
    m_character = m_agent.character(name);
}

void LibrarySelection::genie()
{
    loadCharacter(QStringLiteral("genie"));
}

void LibrarySelection::merlin()
{
    loadCharacter(QStringLiteral("merlin"));
}

void LibrarySelection::peedy()
{
    loadCharacter(QStringLiteral("peedy"));
}

void LibrarySelection::robby()
{
    loadCharacter(QStringLiteral("robby"));
}

// An empty string stands for no selection, which finishLibraryTest tests for before it lets the
// window close.
QString LibrarySelection::chosenLibrary() const
{
    return m_chosen >= 0 && m_chosen < m_libraries.size() ? m_libraries.at(m_chosen) : QString();
}

// An index outside the list clears the selection: with three libraries, 0 to 2 are kept, while 3
// or -1 both become -1. Returning early when nothing changed keeps a window that sets its row in
// answer to changed from starting another round.
void LibrarySelection::choose(int index)
{
    const int chosen = index >= 0 && index < m_libraries.size() ? index : -1;
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    Q_EMIT changed();
}

// Unlike choose, a number out of range is ignored and the old one stays, because one of the number
// options has to be on for the window to show its state.
void LibrarySelection::chooseNumber(int number)
{
    if (number < 0 || number >= kNumbers || number == m_number)
        return;
    m_number = number;
    Q_EMIT changed();
}

// The range check matters because the value arrives as a cast integer and is then used to index
// kOperations without further checks.
void LibrarySelection::chooseOperation(Operation operation)
{
    if (operation < 0 || operation >= OperationCount || operation == m_operation)
        return;
    m_operation = operation;
    // txtType3 reads m_operation, so the new operation must be stored first. Choosing subtraction
    // gives "Create Subtraction Tables".
    m_cmdTimesCaption = u"Create " + txtType3() + u" Tables";
    Q_EMIT changed();
}

QString LibrarySelection::txtType2() const
{
    return QString::fromLatin1(kOperations[m_operation].code);
}

QString LibrarySelection::txtType3() const
{
    return QString::fromLatin1(kOperations[m_operation].library);
}

QString LibrarySelection::numberOptionName(int number)
{
    // The option for ten has always been called opy10.
    return number == 10 ? QStringLiteral("opy10") : u"opt" + QString::number(number);
}

QString LibrarySelection::operationOptionName(Operation operation)
{
    return QString::fromLatin1(kOperations[operation].option);
}

QString LibrarySelection::operationCaption(Operation operation)
{
    return QString::fromLatin1(kOperations[operation].library);
}

void LibrarySelection::libraryDoubleClicked(int index)
{
    // The selection is made first, since the sentence takes the name from chosenLibrary.
    choose(index);
    say(u"You have selected " + literalSpeech(chosenLibrary()));
}

void LibrarySelection::say(const QString &text)
{
    // Each answer of the window replaces the one before: refusals pressed in a row do not
    // pile up, the character says the last.
    m_character.stopAll();
    m_character.speak(text);
}

void LibrarySelection::numberSpeech()
{
    say(u"You did not type in a number " + literalSpeech(m_main.txtName.text()) +
        u". Make sure you type in a number sport");
}

// Gives a count only when the typed text was read as one. A refused entry is answered aloud here,
// and any other outcome ends silently; in both cases the caller gets no value and just returns,
// without speaking again.
std::optional<int> LibrarySelection::askCount(const QString &prompt, const QString &title)
{
    const TypedCount typed = TypedCount::read(m_dialogs.inputBox(m_dialogParent, prompt, title));
    if (typed.kind == TypedCount::Kind::Count)
        return typed.count;
    if (typed.kind == TypedCount::Kind::Refused)
        numberSpeech();
    return std::nullopt;
}

// Reseeds before each query, so every test is drawn under a fresh seed. The result goes into
// data2, which is why callers look there for rows and for the error text.
bool LibrarySelection::compose(const Query &query)
{
    m_random.seedFromClock(m_clock);
    return m_main.data2().requery(query);
}

// Common end of the commands that succeed. The label is written before composed is emitted, so
// whoever answers the signal already finds the new chapter name.
void LibrarySelection::closeWith(const QString &chapter)
{
    m_main.set(F::lblChapter, chapter);
    // The test is bound and the learner goes on in the main window: nothing this window had
    // the character say, a tour included, goes on over it.
    if (m_touring)
        cmdStop();
    else
        m_character.stopAll();
    // Emitted last because the window closes in answer. By then the touring flag is off, so the
    // window's hide handler has no tour left to stop.
    Q_EMIT composed();
}

// Shared ending of the two commands that draw from the chosen library; the caller supplies the
// sentence for an empty result. That check comes first, so when there are no rows and no library
// either, the empty sentence is the one spoken.
void LibrarySelection::finishLibraryTest(const QString &emptySpeech)
{
    if (m_main.data2().atEnd()) {
        say(emptySpeech);
        return;
    }
    const QString library = chosenLibrary();
    if (library.isEmpty()) {
        // Rows came back but no library is selected, so the chapter label is emptied rather than
        // left naming the previous test.
        m_main.set(F::lblChapter, library);
        say(QStringLiteral("Please Click On A Library Chapter Before Leaving"));
        return;
    }
    closeWith(library);
}

// Takes every problem of the chosen library in shuffled order. Nothing is typed here, so a failed
// query is reported as a storage error and not as a wrong number.
void LibrarySelection::command1()
{
    if (!compose(Query::libraryShuffled(chosenLibrary()))) {
        Q_EMIT storeFailed(m_main.data2().lastError());
        return;
    }
    finishLibraryTest(QStringLiteral("The library you selected does not contain any math problems. "
                                     "Please select another library before leaving. Thank you."));
}

void LibrarySelection::cmdChoose()
{
    const std::optional<int> count = askCount(
        QStringLiteral("Enter Number Of Problems You Would Like Included From This Library."),
        QStringLiteral("Create Random Test From "));
    // No count means the box gave nothing usable; data2 has not been touched yet, so the test
    // bound before stays as it was.
    if (!count)
        return;
    if (!compose(Query::librarySample(*count, chosenLibrary()))) {
        numberSpeech();
        return;
    }
    finishLibraryTest(QStringLiteral("The library you selected does not contain any Math problems. "
                                     "Please select another library before leaving. Thank you."));
}

// Samples across all libraries, so the row selected in the list plays no part and the label is the
// general one for all problems.
void LibrarySelection::command2()
{
    const std::optional<int> count =
        askCount(QStringLiteral("Enter Number Of Problems You Would Like Included From The Entire "
                                "Library Of Math Problems."),
                 QStringLiteral("Create Random Test From "));
    if (!count)
        return;
    if (!compose(Query::allSample(*count))) {
        numberSpeech();
        return;
    }
    closeWith(TestSetCommands::allProblems());
}

void LibrarySelection::cmdAll()
{
    if (!compose(Query::allProblemsShuffled(Query::Columns::Selection))) {
        Q_EMIT storeFailed(m_main.data2().lastError());
        return;
    }
    closeWith(TestSetCommands::allProblems());
}

// Composes an operation table from the options that are on. With 5 and addition chosen, the query
// gets the typed count, the number, "add" and "Addition", and the label becomes "Addition Table
// For 5". The tour reaches this method too, through its third mark.
void LibrarySelection::cmdTimes()
{
    const std::optional<int> count =
        askCount(QStringLiteral("Enter Number Of Math Problems You Would Like Included For This "
                                "Test."),
                 QStringLiteral("Nivra Math "));
    if (!count)
        return;
    // Only the count comes from the learner; the rest are the options that are on.
    if (!compose(Query::timesTableSample(*count, txt1(), txtType2(), txtType3()))) {
        numberSpeech();
        return;
    }
    if (m_main.data2().atEnd()) {
        say(QStringLiteral("The library you selected does not contain any math problems. Please "
                           "select another library before leaving. Thank you."));
        return;
    }
    closeWith(QString::fromLatin1(kOperations[m_operation].tableTitle) + txt1());
}

// Screen layouts differ by character, so the tour's three symbolic heights are resolved here; a
// name that is not listed gets the last set.
LibrarySelection::Heights LibrarySelection::heights(const QString &character)
{
    if (character == u"peedy")
        return {300, 335, 300};
    if (character == u"merlin")
        return {325, 350, 320};
    return {350, 375, 340}; // genie and robby
}

// Only builds the list of steps and plays nothing, so it can be examined without a character. The
// opening steps are made here rather than in kTour because the greeting contains the learner's
// name.
QList<LibrarySelection::TourStep> LibrarySelection::tour(const QString &learnerName,
                                                         const QString &character)
{
    const Heights h = heights(character);
    QList<TourStep> steps{
        {K::Show, {}, {}},
        {K::Speak,
         literalSpeech(learnerName) + u" Let me tell you about this library window.  ",
         {}}};
    for (const TourRow &row : kTour) {
        // Negative heights are placeholders and other values pass through: for peedy -2 becomes
        // 335, while 175 stays 175. A real height of -1, -2 or -3 therefore cannot be written in
        // the table.
        const int y = row.y == -1 ? h.a : row.y == -2 ? h.b : row.y == -3 ? h.c : row.y;
        steps.append(
            {row.kind, row.text ? QString::fromLatin1(row.text) : QString(), QPoint(row.x, y)});
    }
    return steps;
}

// Starts the tour and returns while the character is still busy with it. Queuing the last step
// does not clear m_touring; that is left to cmdStop, so the window goes on offering Stop until
// then.
void LibrarySelection::cmdNivra()
{
    m_touring = true;
    // The flag is set before this signal because the window reads it to swap the Nivra button for
    // Stop.
    Q_EMIT changed();
    // Issued at once, without waiting: the character works through them in order.
    for (const TourStep &step : tour(m_main.txtName.text(), m_txtAgent)) {
        switch (step.kind) {
        case K::Show:
            m_character.show();
            break;
        case K::Play:
            m_character.play(step.text);
            break;
        case K::Speak:
            m_character.speak(step.text);
            break;
        case K::MoveTo:
            m_character.moveTo(step.at.x(), step.at.y());
            break;
        }
    }
}

// Ends the tour and drops the steps still queued. Besides the Stop button, closeWith and the
// window's hide handler call it, both only while a tour is on.
void LibrarySelection::cmdStop()
{
    m_touring = false;
    Q_EMIT changed();
    m_character.stopAll();
}

// By the time the third mark arrives, the first two have selected addition and 5, so the tour's
// box asks for the size of that table unless the learner has changed the options meanwhile.
void LibrarySelection::bookmark(int n)
{
    // The tour's marks do what a click on the option, or on cmdTimes, would.
    switch (n) {
    case 1:
        chooseOperation(Add);
        break;
    case 2:
        chooseNumber(5);
        break;
    case 3:
        // A size box the learner opened may stand open meanwhile: the tour's box never goes over
        // it, nor does a test composed from it close the window beneath the learner's box.
        if (!m_dialogs.boxOpen())
            cmdTimes();
        break;
    // Marks with other numbers are ignored, so a new mark in the tour has no effect until it gets
    // a case here.
    default:
        break;
    }
}

} // namespace nivra
