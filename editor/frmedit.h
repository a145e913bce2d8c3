#pragma once

#include "libraryeditor.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace nivra {

class CharacterService;
class Database;
class DesignSurface;
class Dialogs;
class ProblemListModel;
class TutorState;
class frmDelete;

// What the library editor is given to work with.
struct EditorServices
{
    TutorState &main;
    Database &db;
    CharacterService &characters;
    Dialogs &dialogs;
};

// The library editor window: browses, enters and changes problems and opens the deletion
// window. The rules are LibraryEditor's; this window shows them and wires its controls there.
// It has no close button: Exit closes it (and the deletion window), and it deletes itself.
class frmEdit : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmEdit(const EditorServices &services, QWidget *parent = nullptr);
    ~frmEdit() override;

    // Window load, then the screen filled.
    void load();
    void showOnScreen();

    LibraryEditor &logic() { return *m_logic; }
    DesignSurface *surface() const { return m_surface; }
    // The deletion window while it is open.
    frmDelete *deletion() const;
    QWidget *control(LibraryEditor::Control c) const { return m_widgets[c]; }

    // The design layout: 9660 x 6645 twips, 15 to a pixel.
    static constexpr QSize kDesignSize{644, 443};

    // Controls under their own names.
    QLineEdit *txtWord, *txtWord2, *txtWordAnswer, *txtWeek;
    QTextEdit *txtProblems;
    QLabel *Symbol, *FXLabel2;
    QFrame *fraOptions;
    QRadioButton *optAdd, *optSub, *optTimes, *optDiv;
    QListWidget *List2;
    QListView *List1;
    QPushButton *cmdFirst, *cmdBack, *cmdNext, *cmdLast, *cmdExit, *cmdNew, *cmdCancel, *cmdSave,
        *cmdEdit, *cmdLock, *cmdDelete, *cmdShowAll, *cmdNivra, *cmdStop;
    QLineEdit *txtType, *txtReturn1, *txtReturn2, *txtLook, *txtAgent, *txtKo2;
    QCheckBox *chkCap;
    QAction *mnuCreate, *mnuDeleteLibrary, *mnuContents, *mnuAbout;

Q_SIGNALS:
    void helpRequested();
    void aboutRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void holdMaximisedSize();
    void buildControls();
    void buildMenus();
    void showState();
    void showLibraries();
    void showDeletion();
    void mapCharacters(QPointF origin, qreal scale);
    LibraryEditor::Control boxOf(QObject *watched) const;

    EditorServices m_services;
    LibraryEditor *m_logic;
    ProblemListModel *m_problems;
    DesignSurface *m_surface;
    QButtonGroup *m_options;
    std::array<QWidget *, LibraryEditor::ControlCount> m_widgets{};
    QPointer<frmDelete> m_delete;
    bool m_closing = false;
};

} // namespace nivra
