#pragma once

#include "characterservice.h"
#include "datasource.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace nivra {

class Clock;
class Dialogs;
class Random;
class TutorState;

// What the library selection window decides: the library chosen in its list, the number and
// operation of an operation table, the five ways to compose the next TestSet and the guided
// tour. Plain logic on the main window's TutorState and this window's own connection to the
// character service; frmSelctLibrary wires its controls here and closes on composed().
class LibrarySelection : public QObject
{
    Q_OBJECT

public:
    enum Operation
    {
        Add,
        Sub,
        Times,
        Div,
        OperationCount
    };
    // The number options run from 0 to 12.
    static constexpr int kNumbers = 13;

    // One request of the tour to the character.
    struct TourStep
    {
        enum class Kind
        {
            Show,
            Play,
            Speak,
            MoveTo
        };
        Kind kind;
        QString text;
        QPoint at;
    };
    // Heights A, B and C of the tour, where the character lands beside the buttons.
    struct Heights
    {
        int a, b, c;
    };

    LibrarySelection(TutorState &main, AgentConnection &agent, Dialogs &dialogs, Clock &clock,
                     Random &random, QObject *parent = nullptr);

    // The window loads: the learner's character is loaded and shown where it stands, and the
    // libraries are listed.
    void load();
    // The loading procedures, one per character.
    void genie();
    void merlin();
    void peedy();
    void robby();
    // Where the size boxes are centred.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    const CharacterHandle &character() const { return m_character; }

    DataSource &Data1() { return m_data1; }
    // Every library name (Table3.Chapter) in stored order.
    const QStringList &libraries() const { return m_libraries; }
    // List1's current entry: -1 while none is.
    int chosenIndex() const { return m_chosen; }
    QString chosenLibrary() const;
    void choose(int index);

    int number() const { return m_number; }
    Operation operation() const { return m_operation; }
    // A number option was switched on: txt1 becomes its number.
    void chooseNumber(int number);
    // An operation option was switched on: txtType2, txtType3 and cmdTimes's caption follow.
    void chooseOperation(Operation operation);

    // The hidden fields under their names.
    QString txt1() const { return QString::number(m_number); }
    QString txtType2() const;
    QString txtType3() const;
    QString txtAgent() const { return m_txtAgent; }
    // "&Create Times Tables" until an operation option is clicked, then that operation's.
    QString cmdTimesCaption() const { return m_cmdTimesCaption; }
    static QString numberOptionName(int number);
    static QString operationOptionName(Operation operation);
    static QString operationCaption(Operation operation);

    // True from cmdNivra until cmdStop: cmdStop shows and cmdNivra hides.
    bool touring() const { return m_touring; }

    // Double-click on a library of List1.
    void libraryDoubleClicked(int index);
    // Every problem of the chosen library.
    void command1();
    // A number of random problems from the chosen library.
    void cmdChoose();
    // A number of random problems from every library.
    void command2();
    // Every problem of every library.
    void cmdAll();
    // The operation table of the chosen number and operation.
    void cmdTimes();
    // The guided tour, and stopping it.
    void cmdNivra();
    void cmdStop();

    static QList<TourStep> tour(const QString &learnerName, const QString &character);
    static Heights heights(const QString &character);

Q_SIGNALS:
    // The options, the chosen library or the tour buttons changed.
    void changed();
    // A command bound the next test: the window closes.
    void composed();
    // The database could not be read or changed; the window shows it.
    void storeFailed(const QString &message);

private:
    void loadCharacter(const QString &name);
    void bookmark(int n);
    // Stops what the character was saying for this window and says the text instead.
    void say(const QString &text);
    void numberSpeech();
    std::optional<int> askCount(const QString &prompt, const QString &title);
    bool compose(const Query &query);
    // After a library's test was bound: stays open on an empty set or no chosen library.
    void finishLibraryTest(const QString &emptySpeech);
    // Names the bound test in lblChapter; the window closes.
    void closeWith(const QString &chapter);

    TutorState &m_main;
    AgentConnection &m_agent;
    Dialogs &m_dialogs;
    Clock &m_clock;
    Random &m_random;
    QWidget *m_dialogParent = nullptr;
    DataSource m_data1;
    CharacterHandle m_character;
    QString m_txtAgent;
    QStringList m_libraries;
    int m_chosen = -1;
    int m_number = 1;
    Operation m_operation = Times;
    bool m_touring = false;
    QString m_cmdTimesCaption = QStringLiteral("&Create Times Tables");
};

} // namespace nivra
