#pragma once

#include "characterservice.h"
#include "printpreview.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace nivra {

class TutorState;

// The four characters as the choosing and story windows hold them: each on its own connection
// (Agent1 genie, Agent2 robby, Agent3 peedy, Agent4 merlin).
class CharacterLineUp : public QObject
{
    Q_OBJECT

public:
    static constexpr int Count = 4;
    static constexpr quint32 BalloonStyle = 0x0220000E;
    // The character each connection holds, in loading order.
    static QString nameOf(int agent);

    explicit CharacterLineUp(CharacterService &service, QObject *parent = nullptr);

    // Loads all four, each with the balloon style; they stay where they stand until moved.
    void load();
    AgentConnection &agent(int index) const { return *m_agents[size_t(index)]; }
    CharacterHandle character(int index) const { return m_characters[size_t(index)]; }
    CharacterHandle character(const QString &name) const;

    void stopAll();
    void moveAll(int x, int y);

Q_SIGNALS:
    void dblClick(const QString &characterName);

private:
    CharacterService &m_service;
    std::array<AgentConnection *, Count> m_agents{};
    std::array<CharacterHandle, Count> m_characters{};
};

// What the character selection window does: the line-up, genie's invitation, each
// character's acceptance, and storing the choice in the profile for the next start.
class CharacterChoice : public QObject
{
    Q_OBJECT

public:
    CharacterChoice(TutorState &state, CharacterService &service, QObject *parent = nullptr);

    static QString invitation();
    // "" for a name that is none of the four.
    static QString acceptance(const QString &name);
    // Where each one stands, in design pixels: from left to right merlin, genie, peedy, robby.
    static QPoint placeOf(const QString &name);

    CharacterLineUp &lineUp() { return *m_lineUp; }

    void load();
    // A double-click on a character: everyone stops, the chosen one accepts, the main window's
    // txtAgent takes its name.
    void choose(const QString &name);
    // Update And Leave: the profile re-query stores txtAgent. The characters hide, but the one
    // the running program tutors with goes back to where it stood, as it was before the window
    // opened: it is the same character on screen. False (with lastError) when the profile could
    // not be stored.
    bool updateAndLeave();
    QString lastError() const { return m_lastError; }

private:
    // Sends each of the four that is not where it stands in the line-up there, showing it.
    void standInPlace();

    TutorState &m_state;
    CharacterLineUp *m_lineUp;
    QString m_lastError;
    // The running program's character as the window found it.
    QString m_running;
    QPoint m_runningPlace;
    bool m_runningShown = false;
};

// What the story window does: the four characters read the learner's story, or remind them to
// type one, and hand it to the print preview. Typed text only ever reaches Speak as literal
// words, so nothing in a story can act as a speech tag.
class StoryReader : public QObject
{
    Q_OBJECT

public:
    using PreviewProvider = std::function<PreviewWindow &()>;

    StoryReader(TutorState &state, CharacterService &service, PreviewProvider preview,
                QObject *parent = nullptr);

    static QString reminder(const QString &learnerName);

    CharacterLineUp &lineUp() { return *m_lineUp; }
    // The window's hidden txtAgent, copied from the main window at load.
    QString txtAgent() const { return m_txtAgent; }

    void load();
    // Nivra Speak: false when the box was empty (the reminder was spoken; the focus goes back
    // to the story).
    bool speak(const QString &story);
    void print(const QString &story);
    // Exit: whatever they were saying ends at once.
    void leave();

private:
    TutorState &m_state;
    PreviewProvider m_preview;
    CharacterLineUp *m_lineUp;
    QString m_txtAgent;
};

} // namespace nivra
