#pragma once

#include "characterservice.h"
#include "cloudisland.h"
#include "contextids.h"
#include "datasource.h"
#include "maincommands.h"
#include "printpreview.h"
#include "testrun.h"
#include "testsetcommands.h"
#include "tutorstate.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QFrame;

namespace nivra {

class Clock;
class Database;
class Dialogs;
class Random;
class Sound;
class DesignSurface;
class PictureLabel;
class FeedbackLabel;
class FeedbackPicture;
class DigitKey;
class ReturnWatch;
class frmAbout;
class frmPrint;
class frmSelctLibrary;
class frmEdit;
class frmTest;
class frmAgent;
class frmSpeaks;
class frmProgress;
class DocumentPrinting;

// What the main window is given to work with.
struct Form1Services
{
    QString appDir;
    Database &db;
    Random &random;
    Clock &clock;
    Dialogs &dialogs;
    Sound &sound;
    CharacterService &characters;
};

// The tutor's main window: the control island, the test controls and the menus. It owns
// the shared state and the two data sources, and wires its controls to the commands.
class Form1 : public QMainWindow, public PreviewHost
{
    Q_OBJECT

public:
    explicit Form1(const Form1Services &services, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up: help, the TestSet, the profile, the character and the greeting.
    void load();

    TutorState &state() { return *m_state; }
    DataSource &Data1() { return *m_data1; }
    DataSource &Data2() { return *m_data2; }
    AgentConnection &Agent1() { return *m_agent1; }
    CharacterHandle character() const { return m_character; }
    MainCommands &commands() { return *m_commands; }
    TestRun &testRun() { return *m_testRun; }
    TestSetCommands &testSetCommands() { return *m_testSet; }
    ContextIDs &help() { return m_help; }
    const CloudIsland &island() const { return m_island; }
    DesignSurface *surface() const { return m_surface; }

    // The print preview, loaded the first time an opener touches it.
    frmPrint &printPreview();
    bool printPreviewLoaded() const { return !m_print.isNull(); }
    // The library selection window: one, however often it is asked for; null while closed.
    void showLibrarySelection();
    frmSelctLibrary *librarySelection() const;
    // The library editor: one, however often it is asked for; null while closed.
    void showLibraryEditor();
    frmEdit *libraryEditor() const;
    // Leaving the preview shows the window that opened it.
    void showOpener(PreviewOpener opener) override;

    // The test documents and flashcards of the File menu and the Big Test.
    DocumentPrinting &documents() { return *m_documents; }
    // "Take The Big Test": opens the Big Test window, or brings it forward.
    void showBigTest();
    frmTest *bigTest() const;
    // "Change Nivra's Appearance": the character selection window, one at a time.
    void showCharacterChoice();
    frmAgent *characterChoice() const;
    // "Open Nivra Speaks Window": the story window over this one; null while closed.
    void showStoryWindow();
    frmSpeaks *storyWindow() const;
    // "Show Progress": the parents' progress window, one at a time; null while closed.
    void showProgress();
    frmProgress *progressWindow() const;

    // The loaders, one per character; the genie's is bert.
    void bert();
    void genie() { bert(); }
    void merlin();
    void peedy();
    void robby();

    static constexpr QSize kDesignSize{644, 443};
    // What the event loop returns when the learner left by Change Learner: the picker follows.
    static constexpr int kChangeLearner = 64;
    // What the event loop returns when the program ends: 0, or kChangeLearner.
    int endStatus() const { return m_changeLearner ? kChangeLearner : 0; }

    // Controls under their own names.
    PictureLabel *FXImage1, *FXImage2, *FXImage3, *FXImage4, *FXImage5;
    QLabel *lblChapter, *pod1;
    // Where the design layout stands on the screen: origin and scale.
    std::pair<QPointF, qreal> m_mapping{QPointF(), 1.0};
    QLineEdit *txtRight, *txtWrong, *txtTotal, *txtScore, *txtSpell;
    FeedbackLabel *fxlabWord;
    // The right or wrong picture beside the problem while the feedback shows.
    FeedbackPicture *picFeedback;
    PictureLabel *Mh3dFrame1;
    std::array<DigitKey *, 10> digitKeys{};
    QPushButton *cmdRepeat, *cmdShow, *Command3, *Command1;
    QAction *mnuOpen, *mnuResults, *mnuPrintList, *mnuAnswerSheets, *mnuFlash, *mnuSide1, *mnuSide2,
        *mnuSpeaks, *mnuTest, *mnuEnd, *mnuSelectLibrary, *mnuEditList, *mnuChangeNivra, *mnuHide,
        *mnuShowNivra, *mnuThisTest, *mnuFriend, *mnuContents, *mnuAbout;
    QAction *mnuProgress;
    // "Change Learner": ends this learner's session as Exit does, then the picker follows.
    QAction *mnuChangeLearner;
    // The parents' way to the progress window beside the menus, away from the child's controls.
    QPushButton *cmdProgress;
    QTimer Timer1, Timer2;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window that moves the character aside (editor, Big Test, story, preview) is open.
    bool characterAway() const;
    void comeBackLater();
    void buildControls();
    void buildMenus();
    void loadCharacter(const QString &name, bool balloonVisible);
    void showField(TutorState::Field field);
    void showFeedback();
    // Tells the character service which of this window's controls its balloons keep off.
    void updateBalloonObstacles();
    void showCloud(CloudIsland::Cloud cloud);
    void showClouds();
    void showDigit(int digit);
    void tickTime();
    void exitProgram();
    void showAbout();
    // The about box above the window it was asked for from.
    void showAboutOver(QWidget *opener);
    // The character stepped away for the progress window; it comes back once.
    void bringCharacterBack();
    // The window the preview was opened from and returns to.
    QWidget *openerWindow(PreviewOpener opener);
    // While the Big Test reads the TestSet, the main window's test commands bring it forward
    // instead of starting or answering a second test on the same set.
    bool bigTestHolds();
    void reportStoreFailure(const QString &message);
    QString picture(const QString &file) const;

    Form1Services m_services;
    DataSource *m_data1;
    DataSource *m_data2;
    TutorState *m_state;
    AgentConnection *m_agent1;
    CharacterHandle m_character;
    MainCommands *m_commands;
    TestRun *m_testRun;
    TestSetCommands *m_testSet;
    ContextIDs m_help;
    CloudIsland m_island;
    DesignSurface *m_surface = nullptr;
    std::array<PictureLabel *, CloudIsland::CloudCount> m_clouds{};
    ReturnWatch *m_returns = nullptr;
    QPointer<frmAbout> m_about;
    QPointer<frmPrint> m_print;
    QPointer<frmTest> m_bigTest;
    QPointer<frmAgent> m_agentChoice;
    QPointer<frmSpeaks> m_speaks;
    QPointer<frmProgress> m_progress;
    bool m_characterAway = false;
    bool m_changeLearner = false;
    DocumentPrinting *m_documents = nullptr;
    QPointer<frmSelctLibrary> m_library;
    QPointer<frmEdit> m_editor;
};

} // namespace nivra
