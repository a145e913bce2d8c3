#pragma once

#include <QString>
#include <QStringList>

#include "storelock.h"

#include <memory>

namespace nivra {

class Database;
class Dialogs;
class Random;

// What the command line asks for.
struct StartOptions
{
    QString appDir;        // --app-dir DIR, else the executable's folder
    QString traceFile;     // --trace FILE, else $NIVRA_TRACE
    QString characterDemo; // --character-demo NAME
    QString error;         // a command line that could not be understood
};

StartOptions parseStartOptions(const QStringList &arguments, const QString &executableDir,
                               const QString &traceFromEnvironment);

// Opens the application folder's math.mdb for this copy of the program alone. When another
// copy has it open, or it is missing, not a problem database, or cannot be written, says so
// in a "Nivra Math" message box and returns an empty store: the program then ends with
// status 1. The lock is held as long as the store is.
ProblemStore openProblemStore(const QString &appDir, Random &random, Dialogs &dialogs);

} // namespace nivra
