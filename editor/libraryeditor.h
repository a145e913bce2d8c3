#pragma once

#include "characterservice.h"
#include "datasource.h"
#include "problemsource.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QWidget;

namespace nivra {

class Database;
class Dialogs;
class TutorState;

// The library editor's rules: its four record sets, the bound boxes, the sign, the options,
// browsing, the library list, entering and changing problems with computed answers, library
// creation by name, Save, Cancel, Lock, the states and the guided tour. frmEdit shows what
// this holds and forwards the person's clicks and keys here; a test drives it without a window.
class LibraryEditor : public QObject
{
    Q_OBJECT

public:
    enum Control
    {
        txtWord,
        txtWord2,
        txtWordAnswer,
        txtWeek,
        txtProblems,
        optAdd,
        optSub,
        optTimes,
        optDiv,
        List1,
        List2,
        cmdFirst,
        cmdBack,
        cmdNext,
        cmdLast,
        cmdExit,
        cmdNew,
        cmdCancel,
        cmdSave,
        cmdEdit,
        cmdLock,
        cmdDelete,
        cmdShowAll,
        cmdNivra,
        cmdStop,
        ControlCount
    };
    struct ControlState
    {
        bool enabled = true;
        bool visible = true;
        bool readOnly = false;
    };

    LibraryEditor(Database &db, TutorState &main, Dialogs &dialogs, CharacterService &characters,
                  QObject *parent = nullptr);
    ~LibraryEditor() override;

    // Where message boxes are centred.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    static QString controlName(Control control);
    const ControlState &state(Control control) const { return m_controls[control]; }

    // Window load: the character, the four record sets, the sign and the problem text.
    void load();

    // The bound boxes (txtWord ... txtProblems) and the hidden ones.
    QString text(Control box) const;
    QString txtType() const { return m_data1.value(QStringLiteral("type")); }
    QString txtReturn1() const { return m_data1.value(QStringLiteral("id")); }
    QString txtReturn2() const { return m_txtReturn2; }
    QString txtLook() const { return m_txtLook; }
    QString txtAgent() const { return m_txtAgent; }
    QString txtKo2() const { return m_data4.value(QStringLiteral("Chapter")); }
    QString symbol() const { return m_sign; }
    // The selected operation option, or ControlCount when none is.
    Control selectedOption() const { return m_selectedOption; }
    // List2's entries and its selected entry (-1: none).
    const QStringList &libraries() const { return m_libraries; }
    int selectedLibrary() const { return m_selectedLibrary; }

    // The person typed into a box: its bound field gets the text as pending value.
    void boxEdited(Control box, const QString &text);
    // A key pressed in a box, with the text the box held before it; true when the key is
    // used here (Enter moves the focus on) and the box must not see it.
    bool keyPressed(Control box, int key, const QString &keyText, const QString &before);
    // The focus left a box for another control of the window.
    void focusLost(Control box);

    void optionClicked(Control option);
    void first();
    void back();
    void next();
    void last();
    // A click on an entry of the library list or the problem list.
    void libraryClicked(int row);
    void problemClicked(int row);
    void showAll();
    void exit();
    void newProblem();
    void edit();
    void lock();
    void save();
    void cancel();
    void deleteProblem();
    void createLibrary();
    void deleteLibrary();
    void startTour();
    void stopTour();
    void bookmark(int n);
    // The editing configuration: navigation and the other commands off, Save and Cancel on.
    void UnlockStuff();
    // A problem is being entered or changed: something typed may be unsaved.
    bool editing() const;

    // The loaders, one per character.
    void genie();
    void merlin();
    void peedy();
    void robby();

    // The sign for an operation code and for a core library's name ("" for any other).
    static QString signForType(const QString &code);
    static QString signForLibrary(const QString &library);
    static const QString &tourNarration();
    static constexpr quint32 kBalloonStyle = 0x0220000E;
    static constexpr int kBoxLength = 20;

    ProblemSource &Data1() { return m_data1; }
    ProblemSource &Data2() { return m_data2; }
    DataSource &Data3() { return m_data3; }
    DataSource &Data4() { return m_data4; }
    AgentConnection &Agent1() { return m_agent1; }
    const CharacterHandle &character() const { return m_character; }
    TutorState &main() const { return m_main; }
    Dialogs &dialogs() const { return m_dialogs; }
    QWidget *dialogParent() const { return m_dialogParent; }

    // Data3 was read again (by the editor or the deletion window): List2 follows it.
    void librariesReread();
    // Says a failure of the database in a "Nivra Math" box.
    void tell(const QString &message);

Q_SIGNALS:
    // Any control, box or list changed: the window shows the state again.
    void changed();
    void librariesChanged();
    void focusRequested(nivra::LibraryEditor::Control control);
    void focusNextRequested();
    void deleteLibraryRequested();
    void closeRequested();

private:
    void set(Control c, bool ControlState::*field, bool value);
    void enable(std::initializer_list<Control> controls, bool on);
    void browsingButtons();
    void loadCharacter(const QString &name);
    void runOption(Control option);
    void navigated();
    void compose();
    void setSignByType();
    void setSignByLibrary();
    void setField(const QString &column, const QString &text);
    void setBox(Control box, const QString &text);
    void computeAnswer();
    void lookupLibrary();
    // "" when the library was added, else why not.
    QString addLibrary(const QString &name);
    void runNew();
    void runEdit();
    void runLock();
    void runSave();
    void runCancel();
    // A refused Save: the edit goes on, with the options to choose from and Cancel to leave.
    void refused(Control box);
    void personActs();
    void requeryBoth(const Query &query);
    void moved(bool ok, ProblemSource &source);
    void focus(Control c) { Q_EMIT focusRequested(c); }

    TutorState &m_main;
    Dialogs &m_dialogs;
    ProblemSource m_data1;
    ProblemSource m_data2;
    DataSource m_data3;
    DataSource m_data4;
    AgentConnection m_agent1;
    CharacterHandle m_character;
    QWidget *m_dialogParent = nullptr;
    std::array<ControlState, ControlCount> m_controls{};
    QString m_txtLook = QStringLiteral("txtLook");
    QString m_txtReturn2 = QStringLiteral("601");
    QString m_txtAgent;
    QString m_sign;
    Control m_selectedOption = ControlCount;
    QStringList m_libraries;
    int m_selectedLibrary = -1;
    // The problem shown when New began, for a Cancel that finds no problem txtReturn2.
    qint64 m_keyBeforeNew = -1;
    // The save mode New replaced, which Cancel puts back.
    QString m_lookBeforeNew = QStringLiteral("txtLook");
};

} // namespace nivra
