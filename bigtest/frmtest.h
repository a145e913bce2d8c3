#pragma once

#include "bigtest.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace nivra {

class CharacterService;
class Clock;
class DesignSurface;
class DocumentPrinting;
class TutorState;

// The Big Test window: the pace choice, Start, Pause, Continue, Print Test Sheets, Check
// Answers and Exit, wired to BigTest. One timer wakes it when a tick has something to do.
class frmTest : public QWidget
{
    Q_OBJECT

public:
    // Loads (the character greets the learner); the opener then shows it.
    frmTest(TutorState &state, CharacterService &characters, Clock &clock,
            DocumentPrinting &documents, QWidget *parent = nullptr);

    BigTest &logic() { return *m_logic; }
    AgentConnection &Agent1() { return *m_agent1; }
    QPushButton *button(BigTest::Button b) const { return m_buttons[b]; }

    static constexpr QSize kDesignSize{320, 306};
    // Where the window opens, in the main window's design pixels: at the height of its design
    // place (1335 twips), but right of where the character reads from (250, 200), so that
    // neither the character nor its balloon covers the pace and the buttons.
    static constexpr QPoint kDesignPlace{365, 89};

    QFrame *Mh3dFrame1;
    std::array<QRadioButton *, BigTest::PaceCount> options{};
    std::array<QLabel *, BigTest::PaceCount> paceLabels{};
    QPushButton *Command2, *cmdPause, *cmdRestart, *Command3, *cmdList, *Command1;
    QWidget *FXImage1, *FXImage2;
    QLabel *Mh3dLabel1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void schedule();
    // While the window is open the balloon keeps off its controls, as it does the main
    // window's; closing gives the main window's list back.
    void guardFromBalloon();

    CharacterService &m_characters;
    QList<QRect> m_mainObstacles;
    bool m_guarding = false;
    Clock &m_clock;

    AgentConnection *m_agent1;
    BigTest *m_logic;
    DesignSurface *m_surface;
    QButtonGroup *m_paceGroup;
    std::array<QPushButton *, BigTest::ButtonCount> m_buttons{};
    // Wakes the window for the next tick that has something to do.
    QTimer *m_due;
};

} // namespace nivra
