#pragma once

#include "learnerroster.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <future>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace nivra {

class Dialogs;

// The learner picker: a big button per learner with their name and their character's face,
// and "New learner"; renaming and removing a learner ask a parent first. Choosing (a click,
// Enter) says which learner; Escape and closing the window say none.
class frmLearners : public QWidget
{
    Q_OBJECT

public:
    // characterDir: where the characters' files are, for the faces.
    frmLearners(LearnerRoster &roster, Dialogs &dialogs, QString characterDir,
                QWidget *parent = nullptr);

    // The learner chosen; none while the picker stands, or when it was left without one.
    const std::optional<Learner> &choice() const { return m_choice; }
    // The buttons in the order they stand, for tests: a learner's is "cmdLearner" with the
    // learner's name as its accessible name.
    QList<QPushButton *> learnerButtons() const { return m_learnerButtons; }
    QPushButton *cmdNewLearner = nullptr;

    // The face of a character, drawn from its file: its head in its resting pose on a
    // transparent square of side px; null when the file cannot be read.
    static QImage characterFace(const QString &characterFile, int px);

    // Reads the learners again and lays out their buttons.
    void refresh();
    // Every face shown is drawn: they are drawn beside the window, not before it shows.
    bool facesReady() const { return m_drawing.isEmpty(); }

Q_SIGNALS:
    // A learner was chosen (choice() says who), or the picker was left without one.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const Learner &learner);
    void newLearner();
    void renameLearner(const Learner &learner);
    void removeLearner(const Learner &learner);
    bool parentConfirms(const QString &question);
    void leave();
    QPushButton *tile(const Learner &learner);
    void showFace(QLabel *label, const QString &character);
    void collectFaces();

    LearnerRoster &m_roster;
    Dialogs &m_dialogs;
    QString m_characterDir;
    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_tiles = nullptr;
    QList<QPushButton *> m_learnerButtons;
    QHash<QString, QPixmap> m_faces;                      // by character, once drawn
    QHash<QString, std::shared_future<QImage>> m_drawing; // by character, while drawn
    QMultiHash<QString, QPointer<QLabel>> m_waiting;      // labels for the faces being drawn
    QTimer m_collect;
    std::optional<Learner> m_choice;
    bool m_done = false;
    qreal m_scale = 1.0; // how much bigger than on a 1024×600 screen it draws
};

} // namespace nivra
