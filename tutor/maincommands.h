#pragma once

#include "characterservice.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

namespace nivra {

class Clock;
class Dialogs;
class Random;
class Sound;
class TutorState;

// The main window's own commands: greeting, the first-run welcome, the activation protocol,
// the Library, Edit and Name clouds, renaming, hiding and showing the character and Exit.
// Plain logic on TutorState and the character; Form1 wires its controls here.
class MainCommands : public QObject
{
    Q_OBJECT

public:
    MainCommands(TutorState &state, Dialogs &dialogs, Sound &sound, Clock &clock, Random &random,
                 QString popSound, QObject *parent = nullptr);

    void setCharacter(CharacterHandle character) { m_character = std::move(character); }
    const CharacterHandle &character() const { return m_character; }
    // Where input boxes are centred.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    static constexpr quint32 kBalloonStyle = 0x0220000E;
    // Where the character floats when it is not in anyone's way.
    static constexpr QPoint kHome{10, 200};
    static const QString &firstRunName();
    // The most characters a learner's name takes where it is typed.
    static constexpr int MaxNameLength = 40;

    // Greets a returning learner by the hour, or welcomes a new one ("ks").
    void greet();
    void greetReturning();
    void firstRunWelcome();

    // The main window became active again: the character comes home.
    void activate();

    // The Library cloud: the character steps aside, then the selection window opens.
    void libraryCloud();
    // The Edit cloud: the editor opens and the character steps out of its way.
    void editCloud();
    // "Edit Math Problem Libraries": the same, with the apologies for the editor's boxes.
    void editList();
    // The Name cloud (with the pop) and "Change Friend's Name" (without).
    void renameLearner(bool withPop);

    void hideNivra();
    void showNivra();

    // Exit: every problem of the TestSet reads "Unanswered", the profile is stored and the
    // character waves goodbye; the program ends when the end timer fires.
    void exitProgram();
    // The end timer fired. The program ends now, or, when a box of the Exit walk is still
    // open, as soon as the goodbye is under way: nothing cancels the end.
    void endTimerFired();
    static constexpr int kEndDelayMs = 15000;

    static QString greetingOpening(int hour);
    static QString greetingClosing(int hour);
    static QString goodbye(int hour, const QString &name);

Q_SIGNALS:
    void openLibrarySelection();
    void openEditor();
    // A change to the database could not be stored; Form1 shows it.
    void storeFailed(const QString &message);
    // Exit asks for the end timer.
    void endTimerRequested(int ms);
    // The program is to end at once, without further handlers.
    void endProgram();

private:
    void pop();
    // The name input box, at most MaxNameLength characters; "" when cancelled.
    QString askName(const QString &prompt, const QString &title);
    // Opens the editor; a character at home or not yet moved apologises and steps aside.
    void openEditorAside(const char *fromHome, const char *fromStart, QPoint aside);
    bool walkSetting(const QString &value);
    void storeProfile();

    TutorState &m_state;
    Dialogs &m_dialogs;
    Sound &m_sound;
    Clock &m_clock;
    Random &m_random;
    QString m_popSound;
    CharacterHandle m_character;
    QWidget *m_dialogParent = nullptr;
    bool m_endDue = false;
};

} // namespace nivra
