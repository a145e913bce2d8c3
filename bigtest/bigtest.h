#pragma once

#include "characterservice.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <limits>

namespace nivra {

class Clock;
class DocumentPrinting;
class TutorState;

// The timed Big Test: the character reads the TestSet aloud at the chosen pace while the
// learner writes the answers on paper, then offers the answer key. Plain logic on TutorState,
// the window's own character connection and the clock; frmTest wires its controls here and
// wakes it at nextDue().
//
// The window's two timers keep their timing without ticking idly: Timer1 reads a problem at
// each tick while the reading goes on (its interval becomes the pace at the first reading,
// 1 ms before), and Timer2 looks every 20 seconds from the opening whether the test has been
// read through. Ticks that would find nothing to do are never woken for.
class BigTest : public QObject
{
    Q_OBJECT

public:
    enum Button
    {
        Command2,   // Start Test
        cmdPause,   // Pause
        cmdRestart, // Continue
        Command3,   // Print Test Sheets
        cmdList,    // Check Answers
        Command1,   // Exit
        ButtonCount
    };

    static constexpr int PaceCount = 6;
    // opt15, labelled "10 Seconds", is on at the start.
    static constexpr int DesignPace = 1;
    static constexpr qint64 EndCheckMs = 20000;
    static constexpr qint64 NeverDue = std::numeric_limits<qint64>::max();
    static constexpr QPoint ReadingPlace{250, 200};

    // opt10 … opt60; the names do not match the seconds, the labels and the timing do.
    static QString optionName(int pace);
    static QString paceLabel(int pace);
    static int paceSeconds(int pace);
    static QString buttonName(Button button);

    BigTest(TutorState &state, AgentConnection &agent1, Clock &clock, DocumentPrinting &documents,
            QObject *parent = nullptr);

    // Load: the learner's character, its place, the first problem and the greeting.
    void load();
    // Start Test, Pause, Continue.
    void start();
    void pause();
    void resume();
    // Print Test Sheets and Check Answers.
    void printTestSheets();
    void checkAnswers();
    // The window has closed (Exit, Escape or its frame): it tells the main window where the
    // character was left, and nothing is due any more.
    void closed();
    bool isClosed() const { return m_closed; }

    // The option that is on.
    void setPace(int pace);
    int pace() const { return m_pace; }
    // Timer1's interval in ms: 1 until the first reading, then the pace it found.
    qint64 readingInterval() const { return m_interval; }

    // The window's hidden fields.
    QString txtStart() const { return m_txtStart; }
    QString txtTimeOver() const { return m_txtTimeOver; }
    QString txtAgent() const { return m_txtAgent; }

    bool isShown(Button button) const { return m_shown[button]; }
    // Opened on a TestSet without problems: there is nothing to read, only Exit.
    bool nothingToRead() const { return m_nothingToRead; }
    CharacterHandle character() const { return m_character; }

    // The clock's ms at which a tick next has something to do (NeverDue when none), and
    // running every tick due by the clock's present.
    qint64 nextDue() const;
    void runDue();

    static QString greeting(const QString &name);
    static QString endAnnouncement();
    static QString nothingToReadSpeech(const QString &name);

Q_SIGNALS:
    // The hidden fields or the buttons shown changed.
    void changed();
    // nextDue() changed: the window sets its timer again.
    void dueChanged();

private:
    void setShown(Button button, bool shown);
    void setTxtStart(const QString &value);
    void setOperationWord();
    void readingTick(qint64 now);
    void endCheck();
    qint64 nextReading() const;
    qint64 nextEndCheck(qint64 after) const;

    TutorState &m_state;
    AgentConnection &m_agent1;
    Clock &m_clock;
    DocumentPrinting &m_documents;
    CharacterHandle m_character;

    QString m_txtStart = QStringLiteral("txtStart");
    QString m_txtTimeOver = QStringLiteral("txtTimeOver");
    QString m_txtAgent;
    std::array<bool, ButtonCount> m_shown{true, false, false, true, false, true};
    bool m_nothingToRead = false;
    bool m_closed = false;
    int m_pace = DesignPace;

    qint64 m_openedAt = 0;
    // Timer1 restarts at each reading with its new interval; its ticks fall on that phase.
    qint64 m_interval = 1;
    qint64 m_timer1Origin = 0;
    // Every tick up to here has been run, or had nothing to do.
    qint64 m_processed = 0;
    qint64 m_endCheckAt = NeverDue;
};

} // namespace nivra
