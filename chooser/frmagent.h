#pragma once

#include "characterchoice.h"

#include <QWidget>

class QPushButton;

namespace nivra {

class CharacterService;
class DesignSurface;
class TutorState;

// The character selection window: a stage the four characters stand on, each over its name
// plate, and Update And Leave, wired to CharacterChoice.
class frmAgent : public QWidget
{
    Q_OBJECT

public:
    // Loads: the four line up and genie invites the learner to choose.
    frmAgent(TutorState &state, CharacterService &characters, QWidget *parent = nullptr);

    CharacterChoice &logic() { return *m_logic; }

    // The window's place and size in the main window's design pixels: at 1515, 1425 and
    // 6960 twips wide (3690 high), with room below the figures, which stand down to 300, for
    // Update And Leave to be large enough to read and hit.
    static constexpr QRect kDesignRect{101, 95, 464, 258};

    // A character's name plate on the stage, in the window's design pixels.
    static QRect plateRect(const QString &name);

    // The name plates and the four standing under them, on the screen: what balloons keep
    // clear of while the window is open.
    QList<QRect> lineUpInSight() const;

    QPushButton *Command1;

Q_SIGNALS:
    // The choice could not be stored.
    void storeFailed(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateAndLeave();
    void store();

    // The middle of a figure's body, right of where it stands, in design pixels.
    static constexpr int kFigureCentre = 87;
    static constexpr int kPlateWidth = 84;
    // Where the island and Update And Leave begin, below the figures.
    static constexpr int kIslandTop = 218;

    CharacterChoice *m_logic;
    DesignSurface *m_surface;
    bool m_leaving = false;
};

} // namespace nivra
