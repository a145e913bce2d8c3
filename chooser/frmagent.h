#pragma once

#include "characterchoice.h"

#include <QWidget>

class QPushButton;

namespace nivra {

class CharacterService;
class DesignSurface;
class TutorState;

// The character selection window: a black band the four characters stand over, and Update
// And Leave, wired to CharacterChoice.
class frmAgent : public QWidget
{
    Q_OBJECT

public:
    // Loads: the four line up and genie invites the learner to choose.
    frmAgent(TutorState &state, CharacterService &characters, QWidget *parent = nullptr);

    CharacterChoice &logic() { return *m_logic; }

    // The window's place and size in the main window's design pixels (1515, 1425 and
    // 6960 x 3690 twips).
    static constexpr QRect kDesignRect{101, 95, 464, 246};

    QPushButton *Command1;

Q_SIGNALS:
    // The choice could not be stored.
    void storeFailed(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateAndLeave();
    void store();

    CharacterChoice *m_logic;
    DesignSurface *m_surface;
    bool m_leaving = false;
};

} // namespace nivra
