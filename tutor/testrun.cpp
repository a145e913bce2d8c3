#include "testrun.h"

#include "attemptlog.h"
#include "clock.h"
#include "database.h"
#include "random.h"
#include "sound.h"
#include "tutorstate.h"

#include <QScopeGuard>

#include <limits>
#include <utility>

namespace nivra {

using F = TutorState::Field;

// ---------------------------------------------------------------------------------------------
// Digit pad

DigitPad::DigitPad(TutorState &state, CharacterHandle character, QObject *parent)
    : QObject(parent), m_state(state), m_character(std::move(character))
{
    for (int d = 0; d < kDigits; ++d)
        m_keys[size_t(d)].caption = QString::number(d);
}

QString DigitPad::labelName(int digit)
{
    return QStringLiteral("let") + QChar(u'a' + digit);
}

void DigitPad::setKey(int digit, int bevel, int foreColor, const QString &caption)
{
    Key &k = m_keys[size_t(digit)];
    if (k.bevel == bevel && k.foreColor == foreColor && k.caption == caption)
        return;
    k = {bevel, foreColor, caption};
    Q_EMIT keyChanged(digit);
}

void DigitPad::rest(int digit)
{
    setKey(digit, Flat, kRestColor, key(digit).caption);
}

void DigitPad::click(int digit)
{
    if (!valid(digit))
        return;
    const QString typed = m_state.get(F::txtSpell);
    if (typed.size() < MaxAnswerLength)
        m_state.set(F::txtSpell, typed + QString::number(digit));
    m_state.setFxlabWordVisible(false);
}

void DigitPad::press(int digit)
{
    if (!valid(digit))
        return;
    setKey(digit, Sunk, key(digit).foreColor, QString::number(digit) + u' ');
    m_character.speak(digit == 0 ? QStringLiteral("Zero") : QString::number(digit));
}

void DigitPad::release(int digit)
{
    if (!valid(digit))
        return;
    setKey(digit, Raised, key(digit).foreColor, QString::number(digit));
}

void DigitPad::hover(int digit)
{
    if (!valid(digit))
        return;
    if (key(digit).bevel == Flat)
        setKey(digit, Raised, kHighlightColor, key(digit).caption);
    for (int n : {digit - 1, digit + 1}) {
        if (valid(n))
            rest(n);
    }
}

void DigitPad::leave()
{
    for (int d = 0; d < kDigits; ++d)
        rest(d);
}

// ---------------------------------------------------------------------------------------------
// Pure rules

namespace {

struct Operation
{
    QStringView code;
    QStringView word;
    QStringView sign;
};

constexpr Operation kOperations[] = {
    {u"add", u"plus", u"  +  "},
    {u"sub", u"minus", u"  -  "},
    {u"time", u"times", u"  X  "},
    {u"div", u"divided by", u"  \u00F7   "},
};

const Operation *operation(const QString &code)
{
    for (const Operation &op : kOperations) {
        if (op.code == code)
            return &op;
    }
    return nullptr;
}

} // namespace

const QString &TestRun::completedText()
{
    static const QString text = QStringLiteral("This Test Is Completed");
    return text;
}

QString TestRun::spokenWord(const QString &code)
{
    const Operation *op = operation(code);
    return op ? op->word.toString() : QString();
}

QString TestRun::sign(const QString &code)
{
    const Operation *op = operation(code);
    return op ? op->sign.toString() : QString();
}

QString TestRun::problemText(const QString &num1, const QString &code, const QString &num2)
{
    const Operation *op = operation(code);
    if (!op)
        return {};
    return num1 + op->sign + num2 + u"  =  ";
}

QString TestRun::score(qint16 right, qint16 wrong)
{
    // Worked in whole numbers so that a true half (1 of 8 is 12.5) always rounds up.
    const qint64 asked = qint64(right) + qint64(wrong);
    if (asked <= 0 || right <= 0)
        return QStringLiteral("0");
    const qint64 rounded = (200 * qint64(right) + asked) / (2 * asked);
    return QString::number(rounded);
}

qint16 TestRun::counterValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return 0;
    return qint16(qMin(value, int(std::numeric_limits<qint16>::max())));
}

QString TestRun::incremented(const QString &text)
{
    const qint16 value = counterValue(text);
    if (value == std::numeric_limits<qint16>::max())
        return QString::number(value);
    return QString::number(value + 1);
}

QString TestRun::summary(const QString &name, const QString &right, const QString &wrong,
                         const QString &total, const QString &score)
{
    const qint16 r = counterValue(right);
    const qint16 w = counterValue(wrong);
    if (r > w) {
        return u"This test is completed  " + name +
               u" You did very well. I am very pround of you. You answered " + right +
               u" math problems correctly, and " + wrong + u" incorrectly out of the " + total +
               u" problems asked. Your score for this test is " + score +
               u". Press Start Test to run this test again. ";
    }
    if (r == w) {
        return u"This test is finished  " + name +
               u" You answered an equal amount of math problems incorrectly as you answered "
               u"correctly. I think with a little more practice you can do much better. You need "
               u"to really learn these problems, and I am here to help. You answered " +
               right + u" problems correctly, and " + wrong + u" incorrectly out of the " + total +
               u" problems asked. Your score for this test is " + score +
               u". Press Start Test if you would like to run this test again. ";
    }
    return u"This test is finished  " + name +
           u" I think with a little more practice you can do much better. You need to really "
           u"learn these math problems, and I am here to help. You answered " +
           right + u" problems correctly, and " + wrong + u" incorrectly out of the " + total +
           u" problems asked. Your score for this test is " + score +
           u". Press Start Test to run this test again. ";
}

QString TestRun::properCase(const QString &text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isLetter())
            c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The run

TestRun::TestRun(TutorState &state, CharacterHandle character, Random &random, Clock &clock,
                 Sound &sound, QString popSound, QObject *parent)
    : QObject(parent), m_state(state), m_character(character), m_random(random), m_clock(clock),
      m_sound(sound), m_popSound(std::move(popSound)), m_replies(state, character),
      m_pad(state, character)
{
}

void TestRun::setCharacter(CharacterHandle character)
{
    m_replies.setCharacter(character);
    m_pad.setCharacter(character);
    m_character = std::move(character);
}

void TestRun::focusAnswer()
{
    Q_EMIT m_state.focusAnswerRequested();
}

// A store that failed is said at once; the values stay pending and are tried again when the
// cursor next moves.
bool TestRun::stored(bool ok)
{
    if (!ok)
        Q_EMIT storeFailed(m_state.data2().lastError());
    return ok;
}

void TestRun::askProblem()
{
    m_questionSpeech =
        m_character.speak(u" What is " + literalSpeech(m_state.Num1.text()) + u' ' +
                          m_state.get(F::txtType) + u' ' + literalSpeech(m_state.Num2.text()));
}

// A problem with an unknown code keeps the previous word and display.
void TestRun::takeSpokenWord()
{
    const QString word = spokenWord(m_state.txtType2.text());
    if (!word.isEmpty())
        m_state.set(F::txtType, word);
}

void TestRun::showProblem()
{
    const QString text =
        problemText(m_state.Num1.text(), m_state.txtType2.text(), m_state.Num2.text());
    if (!text.isEmpty())
        m_state.set(F::pod1, text);
}

void TestRun::setFeedback(Feedback feedback, const QString &caption)
{
    m_state.set(F::fxlabWord, caption);
    if (m_feedback != feedback) {
        m_feedback = feedback;
        Q_EMIT feedbackChanged();
    }
}

void TestRun::startTest()
{
    m_random.seedFromClock(m_clock);
    if (m_state.get(F::txtReview) != u"Yes")
        m_character.stopAll();
    m_sound.playSync(m_popSound);

    m_state.set(F::txtSpell, QString());
    for (F counter : {F::txtRight, F::txtWrong, F::txtTotal, F::txtScore})
        m_state.set(counter, QStringLiteral("0"));
    m_state.set(F::txtPass, QStringLiteral("Pass"));
    // A give-up on the previous run must not keep the first answer of this one from counting.
    m_state.set(F::txtIGiveUp, QStringLiteral("No"));
    m_state.set(F::txtPosition, QStringLiteral("Cal"));
    m_character.moveTo(10, 200);
    setFeedback(Feedback::None, QString());

    m_character.speak(QStringLiteral("Okay  ") +
                      u" Here we go with our first math problem. Are You ready?");
    DataSource &set = m_state.data2();
    if (!stored(set.moveFirst()) || !passGoneRows()) {
        m_state.set(F::txtReview, QStringLiteral("txtReview"));
        return;
    }
    if (set.atEnd()) {
        // Only an empty problem table, or a set whose every problem has been deleted since it
        // was read, gets here: say so instead of asking nothing.
        m_character.speak(QStringLiteral("There are no math problems in this test. Choose a "
                                         "library by clicking the library cloud."));
        m_state.set(F::pod1, completedText());
        m_state.set(F::txtReview, QStringLiteral("txtReview"));
        return;
    }
    takeSpokenWord();
    showProblem();
    m_character.play(QStringLiteral("Read"));
    askProblem();
    noteAsked();
    focusAnswer();
    m_state.set(F::txtReview, QStringLiteral("txtReview"));
}

// Problems deleted since the set was read (in the editor, or by another copy of the program)
// are passed: the run never asks one, and a set with none left ends at its end.
bool TestRun::passGoneRows()
{
    DataSource &set = m_state.data2();
    while (!set.atEnd() && !set.currentRowExists()) {
        if (!stored(set.moveNext()))
            return false;
    }
    return true;
}

// The set was composed anew, or walked onto another row, since the problem on the screen was
// asked: an answer then belongs to no problem of the set, and is never stored on another. Past
// the last row the check ends the test as usual.
bool TestRun::shownIsCurrent()
{
    DataSource &set = m_state.data2();
    if (set.atEnd() || set.value(QStringLiteral("id")) == m_askedId)
        return true;
    m_state.set(F::pod1, QString());
    return false;
}

void TestRun::noteAsked()
{
    m_askedId = m_state.data2().value(QStringLiteral("id"));
    m_askedAt = m_clock.now();
    m_askedMs = m_clock.elapsedMs();
}

// The first attempt joins the history with the store of the outcome it belongs to.
void TestRun::recordFirstAttempt(bool right, bool gaveUp)
{
    DataSource &set = m_state.data2();
    bool ok = false;
    const qint64 problem = set.value(QStringLiteral("id")).toLongLong(&ok);
    if (set.atEnd() || !ok)
        return;
    FirstAttempt attempt;
    attempt.problem = problem;
    attempt.answer = m_state.get(F::txtSpell);
    attempt.right = right;
    attempt.gaveUp = gaveUp;
    // A set changed under a running test leaves no asking time for the problem now current.
    const bool timed = m_askedId == set.value(QStringLiteral("id")) && m_askedAt.isValid();
    attempt.askedAt = (timed ? m_askedAt : m_clock.now()).toSecsSinceEpoch();
    if (timed) {
        // Timed from when the question had been said in full, not from when it was queued
        // behind the reply to the last answer; without a voice, from when it was shown. A
        // question still being said, or waiting, when the answer came took no time.
        const qint64 now = m_clock.elapsedMs();
        const qint64 spoken = m_character.spokenAt(m_questionSpeech);
        const qint64 from = spoken == -1 ? now : qMax(m_askedMs, spoken);
        attempt.seconds = double(qMax<qint64>(0, now - from)) / 1000.0;
    }
    m_recorded = true;
    if (!stageFirstAttempt(set.database(), attempt))
        Q_EMIT storeFailed(QStringLiteral("The answer could not be added to the progress "
                                          "history: %1.")
                               .arg(set.database().lastError()));
}

void TestRun::countAttempt(bool right)
{
    const F counter = right ? F::txtRight : F::txtWrong;
    m_state.set(counter, incremented(m_state.get(counter)));
    m_state.set(F::txtScore, score(counterValue(m_state.get(F::txtRight)),
                                   counterValue(m_state.get(F::txtWrong))));
    m_state.set(F::txtTotal, incremented(m_state.get(F::txtTotal)));
}

// Said once the answer check or the give-up is over, when the row and its attempt are stored.
void TestRun::sayRecorded()
{
    if (std::exchange(m_recorded, false))
        Q_EMIT attemptRecorded();
}

void TestRun::checkAnswer()
{
    const auto said = qScopeGuard([this] { sayRecorded(); });
    m_character.stop();
    const QString pod = m_state.get(F::pod1);
    if (pod == completedText())
        return;
    const QString name = literalSpeech(m_state.txtName.text());
    if (pod.isEmpty() || !shownIsCurrent()) {
        m_character.speak(u"Hey " + name +
                          u" You must first click the Start Test Cloud to begin taking this test.");
        return;
    }
    m_state.setFxlabWordVisible(true);

    const bool right = m_state.get(F::txtSpell) == m_state.txtWord.text();
    if (m_state.get(F::txtIGiveUp) != u"Yes" && m_state.get(F::txtPass) != u"Wrong") {
        countAttempt(right);
        recordFirstAttempt(right, false);
        m_state.txtSnoop.setText(QStringLiteral("Yes"));
        m_state.txtElephant.setText(QStringLiteral("Yes"));
    }
    m_state.set(F::txtIGiveUp, QStringLiteral("No"));

    DataSource &set = m_state.data2();
    if (set.atEnd()) {
        endOfTest();
        return;
    }

    if (!right) {
        const int number = Replies::draw(Replies::Outcome::Wrong, m_random);
        // The row is stored with its outcome already "No": stored with the first attempt's
        // pending "Yes", a program killed here would keep the missed problem out of review.
        m_state.txtCorrect.setText(QStringLiteral("No"));
        m_state.txtSnoop.setText(QStringLiteral("No"));
        m_state.txtElephant.setText(QStringLiteral("No"));
        stored(set.saveCurrentRow());
        m_state.setFxlabWordEffect(1);
        setFeedback(Feedback::Wrong, QStringLiteral("Wrong!"));
        m_replies.replyWrong(number);
        if (!set.currentRowExists()) {
            // Deleted while it was on the screen: it is not asked again, the run goes on.
            m_state.set(F::txtPass, QStringLiteral("Pass"));
            moveOn();
            return;
        }
        m_state.set(F::txtPass, QStringLiteral("Wrong"));
        askProblem();
        focusAnswer();
        m_state.set(F::txtSpell, QString());
        return;
    }

    m_state.setFxlabWordEffect(1);
    const QString solved =
        problemText(m_state.Num1.text(), m_state.txtType2.text(), m_state.Num2.text());
    if (!solved.isEmpty()) // an unknown code leaves the feedback as it was
        setFeedback(Feedback::Right, solved + m_state.txtWord.text());
    m_state.set(F::txtPass, QStringLiteral("Pass"));
    m_replies.replyRight(Replies::draw(Replies::Outcome::Right, m_random));
    moveOn();
}

// The next problem still in the table is asked, or the test ends.
void TestRun::moveOn()
{
    DataSource &set = m_state.data2();
    if (!stored(set.moveNext())) {
        // The problem stays; telling it again tries to store it again without counting twice.
        m_state.set(F::txtPass, QStringLiteral("Wrong"));
        return;
    }
    if (!passGoneRows())
        return;
    takeSpokenWord();
    if (!m_state.txtWord.text().isEmpty()) {
        focusAnswer();
        m_state.set(F::txtSpell, QString());
        askProblem();
        showProblem();
        noteAsked();
    } else {
        endOfTest();
    }
}

void TestRun::endOfTest()
{
    m_character.speak(summary(literalSpeech(m_state.txtName.text()), m_state.get(F::txtRight),
                              m_state.get(F::txtWrong), m_state.get(F::txtTotal),
                              m_state.get(F::txtScore)));
    m_state.set(F::pod1, completedText());
    focusAnswer();
    m_state.set(F::txtSpell, QString());
}

void TestRun::giveUp()
{
    const auto said = qScopeGuard([this] { sayRecorded(); });
    m_character.stop();
    const QString pod = m_state.get(F::pod1);
    const QString name = literalSpeech(m_state.txtName.text());
    if (pod == completedText()) {
        m_character.speak(u"You can't give up, if the test has already reached its conclusion" +
                          name);
        return;
    }
    if (pod.isEmpty() || !shownIsCurrent()) {
        m_character.speak(u"Hey " + name +
                          u" How Can you give up already, when I have not even asked you one "
                          u"single math problem yet.  Click on the start test cloud so we can "
                          u"begin this test.");
        return;
    }
    if (m_state.get(F::txtPass) != u"Wrong") {
        // Counted as the counters count it: right only with the answer already typed.
        const bool right = m_state.get(F::txtSpell) == m_state.txtWord.text();
        countAttempt(right);
        recordFirstAttempt(right, true);
        if (m_state.get(F::txtScore).isEmpty())
            m_state.set(F::txtScore, QStringLiteral("0"));
    }
    // Stored at once with its attempt, as a wrong answer is: a program killed before the next
    // answer still has the problem for review and the give-up in the history.
    m_state.txtSnoop.setText(QStringLiteral("No"));
    stored(m_state.data2().saveCurrentRow());
    m_state.set(F::txtIGiveUp, QStringLiteral("Yes"));
    m_character.speak(u"Giving up so soon " + name +
                      u"?  Look at the answer and try to remember it next time I ask you this "
                      u"problem. ");
    setFeedback(Feedback::Answer, m_state.txtWord.text());
    m_state.setFxlabWordVisible(true);
    m_state.set(F::txtSpell, QString());
    focusAnswer();
    m_state.set(F::txtPass, QStringLiteral("Wrong"));
}

void TestRun::repeat()
{
    m_character.stopAll();
    const QString name = literalSpeech(m_state.txtName.text());
    if (m_state.get(F::pod1) == completedText()) {
        m_character.speak(name + u" , I believe I have already stated that this test is "
                                 u"completed.  I do not repeat problems after a test is "
                                 u"completed.");
    } else if (m_state.get(F::txtType) == TutorState::fieldName(F::txtType)) {
        m_character.speak(u"Hey " + name +
                          u" You have to click on the start test button to get this test going.");
    } else {
        m_character.speak(u" The problem is " + literalSpeech(m_state.Num1.text()) + u' ' +
                          m_state.get(F::txtType) + u' ' + literalSpeech(m_state.Num2.text()));
        focusAnswer();
    }
}

void TestRun::keyPressed(int key, const QString &text)
{
    // Only typing hides the feedback: Shift, Tab, arrows and Alt leave it to be read.
    if (!text.isEmpty() && text.at(0).isPrint())
        m_state.setFxlabWordVisible(false);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        checkAnswer();
}

QString TestRun::answerEdited(const QString &text)
{
    bool ok = false;
    const bool cap = m_state.chkCap.text().toInt(&ok) == 1 && ok;
    const QString kept = text.left(MaxAnswerLength);
    const QString shown = cap ? properCase(kept) : kept;
    m_state.set(F::txtSpell, shown);
    return shown;
}

} // namespace nivra
