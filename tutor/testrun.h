#pragma once

#include "characterservice.h"
#include "replies.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>

namespace nivra {

class Clock;
class Random;
class Sound;
class TutorState;

// The most characters the answer box txtSpell takes, typed, pasted or from the digit pad.
inline constexpr int MaxAnswerLength = 20;

// The on-screen digit pad leta … letj: what each digit label looks like and what its press
// says. Form1 paints the labels from key() and forwards the pointer events here.
class DigitPad : public QObject
{
    Q_OBJECT

public:
    // BOuterStyle values of a digit's bevel, and its ForeColor values.
    enum Bevel
    {
        Flat = 0,
        Sunk = 1,
        Raised = 2
    };
    static constexpr int kRestColor = 0;
    static constexpr int kHighlightColor = 192; // dark red

    struct Key
    {
        int bevel = Flat;
        int foreColor = kRestColor;
        QString caption;
    };

    DigitPad(TutorState &state, CharacterHandle character = {}, QObject *parent = nullptr);
    void setCharacter(CharacterHandle character) { m_character = std::move(character); }

    static constexpr int kDigits = 10;
    // The label's name for a digit: leta is 0, letb 1, … letj 9.
    static QString labelName(int digit);
    const Key &key(int digit) const { return m_keys[size_t(digit)]; }

    // Click: the digit joins the answer and the feedback hides while the learner types.
    void click(int digit);
    // Press sinks the bevel, adds a blank to the caption and says the digit.
    void press(int digit);
    // Release raises the bevel and restores the bare digit.
    void release(int digit);
    // The pointer moved onto a digit: a flat one lights up, its lit neighbours go flat.
    void hover(int digit);
    // The pointer moved over the pad's frame: every lit digit goes flat.
    void leave();

Q_SIGNALS:
    void keyChanged(int digit);

private:
    static bool valid(int digit) { return digit >= 0 && digit < kDigits; }
    void setKey(int digit, int bevel, int foreColor, const QString &caption);
    void rest(int digit);

    TutorState &m_state;
    CharacterHandle m_character;
    std::array<Key, kDigits> m_keys;
};

// A test run over the TestSet: Start Test, the answer check, giving up, repeating and the
// end-of-test summary. Works on the shared fields of TutorState; Form1 wires its controls here.
class TestRun : public QObject
{
    Q_OBJECT

public:
    TestRun(TutorState &state, CharacterHandle character, Random &random, Clock &clock,
            Sound &sound, QString popSound, QObject *parent = nullptr);

    // Form1 loads its character after building the run.
    void setCharacter(CharacterHandle character);
    const CharacterHandle &character() const { return m_character; }
    DigitPad &digitPad() { return m_pad; }

    // The Start Test cloud; the review of missed problems calls it too.
    void startTest();
    // Tell Nivra, and Enter in txtSpell.
    void checkAnswer();
    // I Give Up.
    void giveUp();
    // Ask Nivra To Repeat Problem.
    void repeat();
    // A key pressed in txtSpell, with the text it types: the feedback hides while the learner
    // types; Enter checks.
    void keyPressed(int key, const QString &text = {});
    // The text of txtSpell changed; returns it as it must now read (proper case when the
    // problem's Cap is 1, cut to MaxAnswerLength). Form1 puts a changed text back with the caret
    // at its end.
    QString answerEdited(const QString &text);

    // What the feedback label shows: Form1 paints a small celebration for Right and a clear,
    // kind "Wrong!" for Wrong.
    enum class Feedback
    {
        None,
        Right,
        Wrong,
        Answer
    };
    Feedback feedback() const { return m_feedback; }

    static const QString &completedText();
    // The operator word spoken for an operation code; "" for an unknown code.
    static QString spokenWord(const QString &code);
    // The sign shown between the operands, with its blanks; "" for an unknown code.
    static QString sign(const QString &code);
    // What pod1 shows for a problem: "7  X  8  =  "; "" for an unknown code.
    static QString problemText(const QString &num1, const QString &code, const QString &num2);
    // 100 ÷ (right + wrong) × right, halves up, as shown in txtScore.
    static QString score(qint16 right, qint16 wrong);
    // A counter's text read as a number; anything that is not one reads as 0.
    static qint16 counterValue(const QString &text);
    // The counter one up, held at the largest 16-bit number.
    static QString incremented(const QString &text);
    static QString summary(const QString &name, const QString &right, const QString &wrong,
                           const QString &total, const QString &score);
    // The first letter of each word capital, the others small; digits unchanged.
    static QString properCase(const QString &text);

Q_SIGNALS:
    // A change to the TestSet could not be stored; Form1 shows it in a message box.
    void storeFailed(const QString &message);
    void feedbackChanged();
    // A first attempt was added to the history (it is in the file once the answer check or the
    // give-up that made it has returned).
    void attemptRecorded();

private:
    void askProblem();
    void showProblem();
    void takeSpokenWord();
    void countAttempt(bool right);
    bool passGoneRows();
    void moveOn();
    bool shownIsCurrent();
    void noteAsked();
    void recordFirstAttempt(bool right, bool gaveUp);
    void sayRecorded();
    void endOfTest();
    void setFeedback(Feedback feedback, const QString &caption);
    void focusAnswer();
    bool stored(bool ok);

    TutorState &m_state;
    CharacterHandle m_character;
    Random &m_random;
    Clock &m_clock;
    Sound &m_sound;
    QString m_popSound;
    Replies m_replies;
    DigitPad m_pad;
    Feedback m_feedback = Feedback::None;
    // The problem last asked, and when: the first answer's time is measured from here.
    QString m_askedId;
    QDateTime m_askedAt;
    qint64 m_askedMs = 0;
    quint64 m_questionSpeech = 0; // the character's number for the question's speech
    bool m_recorded = false;      // an attempt was staged by the check or give-up under way
};

} // namespace nivra
