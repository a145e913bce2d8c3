#pragma once

#include "libraryselection.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QFrame;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace nivra {

class CharacterService;
class Clock;
class DesignSurface;
class Dialogs;
class Random;
class TutorState;

// What the library selection window is given to work with.
struct SelectLibraryServices
{
    TutorState &main;
    CharacterService &characters;
    Dialogs &dialogs;
    Clock &clock;
    Random &random;
};

// The library selection window: composes the next test from a library, from every library,
// by size or as an operation table, and closes only when one of its commands has bound a test.
// The decisions are LibrarySelection's; this window shows them and wires its controls there.
class frmSelctLibrary : public QWidget
{
    Q_OBJECT

public:
    explicit frmSelctLibrary(const SelectLibraryServices &services, QWidget *parent = nullptr);
    ~frmSelctLibrary() override;

    // Loads the character and the library list, then fills the screen.
    void load();
    void showOnScreen();

    LibrarySelection &logic() { return *m_logic; }
    DesignSurface *surface() const { return m_surface; }

    // The design layout: 9675 x 6645 twips, 15 to a pixel.
    static constexpr QSize kDesignSize{645, 443};

    // Controls under their own names; the number options are opt0 … opt9, opy10, opt11, opt12.
    QListWidget *List1;
    QFrame *Mh3dFrame1, *Mh3dFrame2, *Mh3dFrame3;
    QWidget *Mh3dFrame4, *Mh3dFrame5, *Mh3dFrame6, *Mh3dFrame7;
    std::array<QRadioButton *, LibrarySelection::kNumbers> numberOptions{};
    QRadioButton *optAdd, *optSub, *optTimes, *optDiv;
    QPushButton *cmdTimes, *Command2, *cmdAll, *cmdChoose, *Command1, *cmdNivra, *cmdStop;
    QWidget *FXImage1, *FXImage2, *FXImage3;
    AgentConnection *Agent1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    void showState();
    void mapCharacters(QPointF origin, qreal scale);

    SelectLibraryServices m_services;
    LibrarySelection *m_logic;
    DesignSurface *m_surface;
    QButtonGroup *m_numbers;
    QButtonGroup *m_operations;
    bool m_closing = false;
};

} // namespace nivra
