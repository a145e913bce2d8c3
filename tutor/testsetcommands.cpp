/*
 * Swaps the rows of the problem set in data2 for another selection and has the character tell the
 * learner what came of it. Commands that load rows go through requery(), then look at a bound
 * field or at atEnd() to learn whether the query found anything. The caption in lblChapter carries
 * the scope of the test from one command to the next: opening, resetting and practising write it,
 * and the review reads it to choose its query. Each public command first stops the character, so
 * its own speech does not queue behind older speech.
 */
#include "testsetcommands.h"

#include "clock.h"
#include "dialogs.h"
#include "random.h"
#include "testrun.h"
#include "tutorstate.h"
#include "typedcount.h"

namespace nivra {

using F = TutorState::Field;

// The state, run, dialogs, clock and random source are kept by reference and must outlive this
// object. The character handle stays default-constructed until setCharacter() is called.
TestSetCommands::TestSetCommands(TutorState &state, TestRun &run, Dialogs &dialogs, Clock &clock,
                                 Random &random, QObject *parent)
    : QObject(parent), m_state(state), m_run(run), m_dialogs(dialogs), m_clock(clock),
      m_random(random)
{
}

// This text is also a marker: reviewMissed() compares lblChapter with it, so writers of the
// caption must take it from here.
const QString &TestSetCommands::allProblems()
{
    static const QString caption = QStringLiteral("All Math Problems");
    return caption;
}

// False means the error text has already gone out through storeFailed; a caller only has to stop,
// not report again.
bool TestSetCommands::requery(const Query &query)
{
    if (m_state.data2().requery(query))
        return true;
    Q_EMIT storeFailed(m_state.data2().lastError());
    return false;
}

void TestSetCommands::openLibrary()
{
    // Yes to the retry question runs the whole command again, its StopAll included.
    for (;;) {
        m_character.stopAll();
        const QString name = m_dialogs.inputBox(
            m_dialogParent,
            QStringLiteral("Enter The Library You Would Like To Use For This Test."),
            QStringLiteral("Choose A Library"));
        // On the first pass this leaves the caption and the rows untouched. After a failed name
        // the full set is already back, so stopping here is fine too.
        if (answerCancelled(name))
            return;
        m_state.set(F::lblChapter, name);
        m_random.seedFromClock(m_clock);
        if (!requery(Query::libraryShuffled(name)))
            return;
        // Only the spoken form goes through literalSpeech(); the query and the caption use the
        // name as typed.
        const QString spokenName = literalSpeech(name);
        // txtWeek is bound to the "week" column of data2, so after the requery it shows the new
        // current row; empty text is taken as no such library.
        if (!m_state.txtWeek.text().isEmpty()) {
            m_character.speak(u"You have selected  " + spokenName +
                              u" . Yes, that is a very good choice.");
            return;
        }
        // The full table and its caption return before the question is asked, so a No leaves a
        // test over every library instead of an empty one.
        requery(Query::wholeProblemTable());
        m_state.set(F::lblChapter, allProblems());
        m_character.speak(u"Sorry, " + spokenName +
                          u" does not appear in any of your math problem libraries.  Care to try "
                          u"again?");
        if (m_dialogs.messageBox(m_dialogParent,
                                 QStringLiteral("No Library By That Name. Try Again?"),
                                 QStringLiteral("Nivra Math"), Dialogs::Buttons::YesNo,
                                 Dialogs::Icon::Question) != Dialogs::Answer::Yes)
            return;
    }
}

// The order argument only affects the second, shuffled query. If the first query fails, the
// shuffle is not tried.
void TestSetCommands::resetToAll(Query::Columns order)
{
    // Nothing is written: every problem comes back, shuffled.
    m_state.set(F::lblChapter, allProblems());
    if (!requery(Query::wholeProblemTable()))
        return;
    m_random.seedFromClock(m_clock);
    requery(Query::allProblemsShuffled(order));
}

void TestSetCommands::reviewMissed()
{
    m_character.stopAll();
    m_state.set(F::txtReview, QStringLiteral("Yes"));
    const QString name = literalSpeech(m_state.txtName.text());
    // Read before resetToAll() can overwrite the caption. The flag derived from it picks the
    // query, the wording and the restore order together, so the three always agree on the scope.
    const QString chapter = m_state.get(F::lblChapter);
    // The caption is empty only while the start-up set of every problem is the test.
    const bool oneLibrary = chapter != allProblems() && !chapter.isEmpty();

    m_random.seedFromClock(m_clock);
    if (!requery(oneLibrary ? Query::missedInLibrary(chapter) : Query::missedAll()))
        return;
    // An empty "snoop" column in the current row stands for no missed problems. This branch ends
    // without starting a run; the learner presses Start Test.
    if (m_state.txtSnoop.text().isEmpty()) {
        m_character.speak(u"Wow, " + name +
                          (oneLibrary ? u" you have no incorrectly answered math problems in this "
                                        u"library.  You are simply brilliant."
                                      : u" you have no incorrectly answered math problems in your "
                                        u"database. You are simply brilliant.") +
                          u" I will now reset your math database to normal. Press the Start Test "
                          u"To Continue");
        for (const char *animation : {"DoMagic1", "DoMagic2", "Write"})
            m_character.play(QString::fromLatin1(animation));
        resetToAll(oneLibrary ? Query::Columns::RestoreA : Query::Columns::RestoreB);
        return;
    }
    if (oneLibrary) {
        m_character.speak(u"We will now review all the problems that were incorrectly answered in "
                          u"our library called " +
                          literalSpeech(chapter));
        m_character.speak(QStringLiteral("I will now magically restart this test for you."));
    } else {
        m_character.speak(QStringLiteral("We will now review all the Problems you have answered "
                                         "incorrectly, covering all the math problems in our "
                                         "libraries."));
        m_character.speak(QStringLiteral("I will now magically start this test for you."));
    }
    m_character.play(QStringLiteral("DoMagic1"));
    m_character.play(QStringLiteral("DoMagic2"));
    // Comes last because the run works on the rows the requery above has just loaded.
    m_run.startTest();
}

const QString &TestSetCommands::practiceMostMissed()
{
    static const QString caption = QStringLiteral("Practice: Most Missed");
    return caption;
}

// Returns true only when missed problems are loaded and the caption names the practice. The
// caption is written after the rows are known to exist, so a failed read leaves the old one
// standing.
bool TestSetCommands::practiseMostMissed(const QList<qint64> &problems,
                                         const std::function<void()> &cameBack)
{
    m_character.stopAll();
    if (cameBack)
        cameBack();
    m_state.restFxlabWord();
    const QString name = literalSpeech(m_state.txtName.text());
    m_random.seedFromClock(m_clock);
    if (!requery(Query::mostMissed(problems)))
        return false;
    if (m_state.data2().atEnd()) {
        m_character.speak(u"Wow, " + name +
                          u" you have not missed a single math problem yet. Every problem is "
                          u"back in your test. Press the Start Test To Continue");
        // The full set is back, but the result is still false, since no practice is ready.
        resetToAll(Query::Columns::Selection);
        return false;
    }
    m_state.set(F::lblChapter, practiceMostMissed());
    m_character.speak(u"Let us practise the problems you missed most, " + name +
                      u". Press the Start Test cloud when you are ready.");
    return true;
}

void TestSetCommands::selectLibrary()
{
    m_character.stopAll();
    Q_EMIT openLibrarySelection();
}

// Unlike selectLibrary(), this also sets the feedback label's effect to 0 before the window is
// asked for; its visibility stays as it was.
void TestSetCommands::takeBigTest()
{
    m_character.stopAll();
    m_state.restFxlabWord();
    Q_EMIT openBigTest();
}

} // namespace nivra
