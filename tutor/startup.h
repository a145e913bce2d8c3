#pragma once

#include <QString>
#include <QStringList>

#include "commandline.h"
#include "storelock.h"

#include <memory>

namespace nivra {

class Database;
class Dialogs;
class Random;

// Where the program finds its files. In the build tree and with --app-dir both are one folder,
// the application folder. An installed copy (the executable in <prefix>/bin beside a
// <prefix>/share/nivra-math folder, with no math.mdb of its own) reads its characters,
// pictures, sound and help from share/nivra-math and keeps the learner's math.mdb in the
// per-user data folder, copied there from the shipped one at the first start.
struct AppFolders
{
    QString appDir;        // the read-only parts: characters, pics, pop.wav, MATH.HLP
    QString dataDir;       // the folder of the learner's math.mdb
    bool userCopy = false; // dataDir is the per-user folder, filled from appDir's math.mdb
};

// The folders for an executable in executableDir; appDirOption is --app-dir ("" when not
// given) and userDataHome the per-user data home ($XDG_DATA_HOME, ~/.local/share).
AppFolders appFolders(const QString &executableDir, const QString &appDirOption,
                      const QString &userDataHome);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString userDataHome();

// What the command line asks for, with the folders it names (--app-dir DIR, else as
// appFolders finds them).
struct StartOptions : AppFolders, CommandLine
{
};

StartOptions parseStartOptions(const QStringList &arguments, const QString &executableDir,
                               const QString &traceFromEnvironment,
                               const QString &userDataHome = {});

// The math.mdb a reading command (--print, --progress-csv) reads: the learner's, or for an
// installed copy that has not started yet the shipped one, read where it is; nothing is copied.
QString readingDatabasePath(const AppFolders &folders);

// Gives the per-user folder its math.mdb, a copy of the shipped one, when it has none yet.
// The copy is written to a temporary file in that folder and renamed into place, so a start
// killed halfway never leaves a partial database, and an existing file is never replaced.
// Returns false with a one-line reason when the copy cannot be made.
bool prepareUserDatabase(const AppFolders &folders, QString *error);

// Opens the application folder's math.mdb for this copy of the program alone. When another
// copy has it open, its lock file is in the way, or it is missing, not a problem database, or
// cannot be written, says so (naming the files) in a "Nivra Math" message box and returns an
// empty store: the program then ends with status 1. Another computer's lock asks first
// whether to start anyway (No by default). A profile table without its row gets the shipped
// one back, and the learner is told. The lock is held as long as the store is.
ProblemStore openProblemStore(const QString &appDir, Random &random, Dialogs &dialogs);

} // namespace nivra
