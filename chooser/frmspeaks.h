#pragma once

#include "characterchoice.h"

#include <QWidget>

#include <array>

class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace nivra {

class CharacterService;
class DesignSurface;
class TutorState;

// The story window: the story box, Nivra Speak, Print and Exit, wired to StoryReader. It fills
// the screen over the main window until the learner leaves it.
class frmSpeaks : public QWidget
{
    Q_OBJECT

public:
    // Loads the four characters; the opener then shows it.
    frmSpeaks(TutorState &state, CharacterService &characters, StoryReader::PreviewProvider preview,
              QWidget *parent = nullptr);

    StoryReader &logic() { return *m_logic; }
    // Shown maximized on the screen of the window that opened it, or brought forward.
    void showOnScreen();

    static constexpr QSize kDesignSize{644, 443};

    QPlainTextEdit *txtSpeak;
    QPushButton *cmdSpeak, *cmdPrint, *cmdExit;
    QLabel *FXImage0;
    std::array<QLabel *, 14> FXImages{};

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CharacterService &m_characters;
    QList<QRect> m_mainObstacles;
    bool m_guarding = false;
    StoryReader *m_logic;
    DesignSurface *m_surface;
};

} // namespace nivra
