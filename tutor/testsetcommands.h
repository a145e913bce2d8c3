#pragma once

#include "characterservice.h"
#include "querycatalogue.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace nivra {

class Clock;
class Dialogs;
class Random;
class TestRun;
class TutorState;

// The main window's commands that change or use the TestSet without leaving its test flow:
// opening a library by name, reviewing the missed problems, and opening the library selection
// and the Big Test windows. Plain logic on TutorState; Form1 wires its menus here.
class TestSetCommands : public QObject
{
    Q_OBJECT

public:
    TestSetCommands(TutorState &state, TestRun &run, Dialogs &dialogs, Clock &clock, Random &random,
                    QObject *parent = nullptr);

    void setCharacter(CharacterHandle character) { m_character = std::move(character); }
    // Where input and message boxes are centred.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // lblChapter of a test over every library.
    static const QString &allProblems();

    // "Open A Problem Library": asks for a name until a library is found or the learner stops.
    void openLibrary();
    // "Review Problems Missed In This Test": the missed problems of the test's library (or of
    // every library) go straight into a test run; with none missed, every problem comes back.
    void reviewMissed();
    // "Select Library".
    void selectLibrary();
    // "Take The Big Test".
    void takeBigTest();

    // lblChapter of a practice of the facts missed most.
    static const QString &practiceMostMissed();
    // "Practise these" of the progress report: the test becomes the problems it lists for the
    // facts to practise now, shuffled, ready for Start Test. With nothing
    // missed yet every problem comes back; false then, and when the set cannot be read.
    // A window that had sent the character away brings it back in cameBack: its StopAll drops
    // whatever was queued before, a Show too.
    bool practiseMostMissed(const QList<qint64> &problems,
                            const std::function<void()> &cameBack = {});

Q_SIGNALS:
    void openLibrarySelection();
    void openBigTest();
    // A change to the database could not be stored or read; Form1 shows it.
    void storeFailed(const QString &message);

private:
    bool requery(const Query &query);
    void resetToAll(Query::Columns order);

    TutorState &m_state;
    TestRun &m_run;
    Dialogs &m_dialogs;
    Clock &m_clock;
    Random &m_random;
    CharacterHandle m_character;
    QWidget *m_dialogParent = nullptr;
};

} // namespace nivra
