#pragma once

#include <QString>
#include <QStringList>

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

// Opens the application folder's math.mdb. When it is missing or not a problem database,
// says so in a "Nivra Math" message box and returns null: the program then ends with status 1.
std::unique_ptr<Database> openProblemStore(const QString &appDir, Random &random,
                                           Dialogs &dialogs);

} // namespace nivra
