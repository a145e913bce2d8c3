/*
 * Works out which learners and databases a start deals with. Looking up a reading command's
 * database and listing the names both go through learnerRoster, which pairs the data folder with
 * the template for new learners, so the two see the same learners. The picker instead works on the
 * roster its caller hands in, and blocks in an event loop of its own until it is finished.
 */
#include "learnerstart.h"

#include "exitstatus.h"
#include "frmlearners.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace nivra {

QString newLearnerTemplate(const AppFolders &folders)
{
    return QDir(folders.userCopy ? folders.appDir : folders.dataDir)
        .filePath(QStringLiteral("math.mdb"));
}

LearnerRoster learnerRoster(const AppFolders &folders)
{
    return LearnerRoster(folders.dataDir, newLearnerTemplate(folders));
}

QString readingLearnerDatabase(const StartOptions &options, QString *error)
{
    if (options.learner.isEmpty())
        return readingDatabasePath(options);
    if (const auto learner = learnerRoster(options).find(options.learner))
        return learner->dbPath;
    *error = QStringLiteral("there is no learner called \"%1\" in %2.")
                 .arg(learnerName(options.learner), QDir::toNativeSeparators(options.dataDir));
    return {};
}

int listLearners(const StartOptions &options)
{
    for (const Learner &learner : learnerRoster(options).learners())
        std::fprintf(stdout, "%s\n", learner.name.toUtf8().constData());
    // Output to a pipe or file is held in a buffer, so the names are pushed out before the status
    // is returned.
    std::fflush(stdout);
    return ExitStatus::Done;
}

std::optional<Learner> runLearnerPicker(LearnerRoster &roster, Dialogs &dialogs,
                                        const QString &characterDir,
                                        const std::function<void(QWidget *)> &shown)
{
    // A learner who left by Exit or Change Learner leaves the hourglass behind.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    frmLearners picker(roster, dialogs, characterDir);
    QEventLoop loop;
    QObject::connect(&picker, &frmLearners::finished, &loop, &QEventLoop::quit);
    // The geometry comes before showing, so that the picker is maximized on the primary screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        picker.setGeometry(screen->availableGeometry());
    picker.showMaximized();
    picker.activateWindow();
    // An empty std::function tests false here; calling one would throw.
    if (shown)
        shown(&picker);
    loop.exec();
    picker.hide();
    return picker.choice();
}

} // namespace nivra
