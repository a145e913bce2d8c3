/*
 * Runs the spoken test as a small state machine on the clock: load() sets the time origins and the
 * opening buttons, so it must come first, then start(), pause() and resume() switch the reading
 * state. Tick times are computed from stored origins, so the owner sleeps until nextDue(), calls
 * runDue(), and asks again after dueChanged(). readingTick() reads the current record of the
 * shared test set, moves on, and arms the end check once the set runs out. endCheck() then swaps
 * the sheets button for the answers button.
 */
#include "bigtest.h"

#include "clock.h"
#include "documentprinting.h"
#include "testrun.h"
#include "tutorstate.h"

namespace nivra {

namespace {

using F = TutorState::Field;

struct Pace
{
    const char *option;
    int seconds;
};

constexpr Pace kPaces[BigTest::PaceCount] = {{"opt10", 5},  {"opt15", 10}, {"opt20", 15},
                                             {"opt30", 20}, {"opt45", 30}, {"opt60", 45}};

// Readings fall due only while m_txtStart equals this; any other text, "Pause" and "No" included,
// stops them.
const QString Yes = QStringLiteral("Yes");
const QString Over = QStringLiteral("Over");

} // namespace

QString BigTest::optionName(int pace)
{
    return QString::fromLatin1(kPaces[qBound(0, pace, PaceCount - 1)].option);
}

QString BigTest::paceLabel(int pace)
{
    return QStringLiteral("%1 Seconds").arg(paceSeconds(pace));
}

int BigTest::paceSeconds(int pace)
{
    return kPaces[qBound(0, pace, PaceCount - 1)].seconds;
}

QString BigTest::buttonName(Button button)
{
    // Indexed by the Button enum, so the order here must follow it.
    static const char *const names[ButtonCount] = {"Command2", "cmdPause", "cmdRestart",
                                                   "Command3", "cmdList",  "Command1"};
    return QString::fromLatin1(names[button]);
}

QString BigTest::greeting(const QString &name)
{
    return u"Hey " + name +
           u" It's time to take the Big test.  Print out test sheets for this test and click on "
           u"the start button to begin. Just relax, take a deep breath, and do the best you can.  "
           u"I know you will do well.";
}

QString BigTest::endAnnouncement()
{
    return QStringLiteral(
        "This test is completed, click on the check answers button and I will print out the "
        "answers to this test. That way you can see how well you did.");
}

QString BigTest::nothingToReadSpeech(const QString &name)
{
    return u"Hey " + name +
           u" There are no problems in this test for me to read. Choose a library with some "
           u"problems in it, and then come back to take the Big test.";
}

BigTest::BigTest(TutorState &state, AgentConnection &agent1, Clock &clock,
                 DocumentPrinting &documents, QObject *parent)
    : QObject(parent), m_state(state), m_agent1(agent1), m_clock(clock), m_documents(documents)
{
}

void BigTest::load()
{
    m_openedAt = m_clock.elapsedMs();
    m_timer1Origin = m_processed = m_openedAt;

    m_txtAgent = m_state.txtAgent.text();
    // Any other name loads nothing, and m_character stays the default handle for the calls below.
    if (m_txtAgent == u"genie" || m_txtAgent == u"merlin" || m_txtAgent == u"robby" ||
        m_txtAgent == u"peedy") {
        m_agent1.load(m_txtAgent, m_agent1.service().characterFile(m_txtAgent));
        m_character = m_agent1.character(m_txtAgent);
        if (m_txtAgent == u"peedy")
            m_character.setBalloonVisible(false);
        m_character.show();
    }
    m_character.moveTo(ReadingPlace.x(), ReadingPlace.y());
    DataSource &set = m_state.data2();
    set.moveFirst();
    const QString name = literalSpeech(m_state.txtName.text());
    if (set.atEnd()) {
        // Nothing can be read or printed: the window offers its Exit alone.
        m_nothingToRead = true;
        m_shown[Command2] = m_shown[Command3] = false;
        m_character.speak(nothingToReadSpeech(name));
    } else {
        m_character.speak(greeting(name));
    }
    Q_EMIT changed();
}

void BigTest::setShown(Button button, bool shown)
{
    m_shown[button] = shown;
}

void BigTest::setTxtStart(const QString &value)
{
    m_txtStart = value;
    // Ticks that passed while the reading was stopped are skipped, not made up. With the origin at
    // 50000 and an interval of 10000, continuing at 72000 makes the next reading due at 80000.
    m_processed = qMax(m_processed, m_clock.elapsedMs());
}

void BigTest::setOperationWord()
{
    const QString word = TestRun::spokenWord(m_state.txtType2.text());
    // An empty word leaves the previous txtType standing.
    if (!word.isEmpty())
        m_state.set(F::txtType, word);
}

void BigTest::start()
{
    if (m_closed || m_nothingToRead)
        return;
    m_character.stop();
    setTxtStart(Yes);
    setShown(Command2, false);
    setShown(cmdPause, true);
    setOperationWord();
    Q_EMIT changed();
    Q_EMIT dueChanged();
}

void BigTest::pause()
{
    setTxtStart(QStringLiteral("Pause"));
    setShown(cmdRestart, true);
    setShown(cmdPause, false);
    Q_EMIT changed();
    Q_EMIT dueChanged();
}

void BigTest::resume()
{
    if (m_closed)
        return;
    setTxtStart(Yes);
    setShown(cmdPause, true);
    setShown(cmdRestart, false);
    Q_EMIT changed();
    Q_EMIT dueChanged();
}

void BigTest::printTestSheets()
{
    m_documents.printBigTestSheets(m_character);
}

void BigTest::checkAnswers()
{
    m_documents.printAnswerKey();
}

void BigTest::closed()
{
    if (m_closed)
        return;
    m_closed = true;
    m_state.set(F::txtPosition, QStringLiteral("PositionTest"));
    Q_EMIT dueChanged();
}

void BigTest::setPace(int pace)
{
    // No dueChanged() is needed: the reading already scheduled keeps its time, and readingTick()
    // takes up the new pace.
    m_pace = qBound(0, pace, PaceCount - 1);
}

qint64 BigTest::nextReading() const
{
    if (m_txtStart != Yes)
        return NeverDue;
    const qint64 since = m_processed - m_timer1Origin;
    // The first tick strictly after m_processed. While the interval is still 1, that is 1 ms after
    // Start.
    return m_timer1Origin + m_interval * (since / m_interval + 1);
}

qint64 BigTest::nextEndCheck(qint64 after) const
{
    // Checks keep the phase of the opening: opened at 1000, a last reading at 45000 gives 61000. A
    // reading exactly on a check's time gets the following one.
    return m_openedAt + EndCheckMs * ((after - m_openedAt) / EndCheckMs + 1);
}

qint64 BigTest::nextDue() const
{
    if (m_closed)
        return NeverDue;
    return qMin(nextReading(), m_txtTimeOver == Over ? m_endCheckAt : NeverDue);
}

void BigTest::runDue()
{
    if (m_closed)
        return;
    const qint64 now = m_clock.elapsedMs();
    // The loop ends because a reading moves Timer1's origin to now, putting the next one a full
    // pace ahead, and a check disarms itself. A late wake therefore reads one problem, not a
    // backlog.
    for (;;) {
        const qint64 reading = nextReading();
        const qint64 check = m_txtTimeOver == Over ? m_endCheckAt : NeverDue;
        if (qMin(reading, check) > now)
            break;
        if (check <= reading) {
            m_processed = qMax(m_processed, check);
            endCheck();
        } else {
            readingTick(now);
        }
    }
    m_processed = qMax(m_processed, now);
    // Emitted even when nothing was due, since the window's single-shot timer has to be set again.
    Q_EMIT dueChanged();
}

void BigTest::readingTick(qint64 now)
{
    // Setting the interval restarts Timer1: the next tick is one pace after this one.
    m_interval = qint64(paceSeconds(m_pace)) * 1000;
    m_timer1Origin = m_processed = now;
    DataSource &set = m_state.data2();
    if (set.atEnd()) {
        // Continued after the last problem: nothing is left to read.
        m_txtStart = QStringLiteral("No");
        Q_EMIT changed();
        return;
    }
    // Must precede the speech, which takes the operation's word from txtType.
    setOperationWord();
    m_character.speak(u"What is " + literalSpeech(m_state.Num1.text()) + u' ' +
                      m_state.get(F::txtType) + u' ' + literalSpeech(m_state.Num2.text()));
    // A record that cannot be left ends the tick quietly; the next tick tries again.
    if (!set.moveNext())
        return;
    if (set.atEnd()) {
        m_txtTimeOver = Over;
        // The closing announcement waits for the next 20-second check, so it does not directly
        // follow the last problem.
        m_endCheckAt = nextEndCheck(now);
        m_txtStart = QStringLiteral("No");
        Q_EMIT changed();
    }
}

void BigTest::endCheck()
{
    setShown(Command3, false);
    setShown(cmdList, true);
    m_character.speak(endAnnouncement());
    // Leaving Over disarms the check, so the announcement is made once for each reading through.
    m_txtTimeOver = QStringLiteral("txtTimeOver");
    m_endCheckAt = NeverDue;
    Q_EMIT changed();
}

} // namespace nivra
