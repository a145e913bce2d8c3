#include "startup.h"

#include "database.h"
#include "dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

namespace nivra {

namespace {

const QString DatabaseFile = QStringLiteral("math.mdb");

} // namespace

AppFolders appFolders(const QString &executableDir, const QString &appDirOption,
                      const QString &userDataHome)
{
    AppFolders folders;
    if (!appDirOption.isEmpty()) {
        folders.appDir = folders.dataDir = QDir(appDirOption).absolutePath();
        return folders;
    }
    const QDir exe(executableDir);
    const QString share =
        QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/nivra-math")));
    const bool installed = exe.dirName() == QLatin1String("bin") && QFileInfo(share).isDir() &&
                           !QFileInfo::exists(exe.filePath(DatabaseFile));
    if (!installed) {
        folders.appDir = folders.dataDir = exe.absolutePath();
        return folders;
    }
    folders.appDir = share;
    folders.dataDir = QDir(userDataHome).absoluteFilePath(QStringLiteral("nivra-math"));
    folders.userCopy = true;
    return folders;
}

QString userDataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

StartOptions parseStartOptions(const QStringList &arguments, const QString &executableDir,
                               const QString &traceFromEnvironment, const QString &userDataHome)
{
    StartOptions options;
    static_cast<CommandLine &>(options) = parseCommandLine(arguments, traceFromEnvironment);
    static_cast<AppFolders &>(options) =
        appFolders(executableDir, options.appDirOption, userDataHome);
    return options;
}

QString readingDatabasePath(const AppFolders &folders)
{
    const QString own = QDir(folders.dataDir).filePath(DatabaseFile);
    if (!folders.userCopy || QFileInfo::exists(own))
        return own;
    return QDir(folders.appDir).filePath(DatabaseFile);
}

bool prepareUserDatabase(const AppFolders &folders, QString *error)
{
    if (!folders.userCopy)
        return true;
    const QDir data(folders.dataDir);
    const QString target = data.filePath(DatabaseFile);
    if (QFileInfo::exists(target))
        return true;
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("Cannot make your copy of %1 in %2: %3.")
                     .arg(DatabaseFile, QDir::toNativeSeparators(folders.dataDir), why);
        return false;
    };
    QFile shipped(QDir(folders.appDir).filePath(DatabaseFile));
    if (!shipped.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the shipped %1 cannot be read (%2)")
                        .arg(QDir::toNativeSeparators(shipped.fileName()), shipped.errorString()));
    if (!QDir().mkpath(data.path()))
        return fail(QStringLiteral("the folder cannot be created"));
    QTemporaryFile copy(data.filePath(DatabaseFile + QStringLiteral(".XXXXXX")));
    if (!copy.open())
        return fail(copy.errorString());
    while (!shipped.atEnd()) {
        const QByteArray block = shipped.read(1 << 16);
        if (block.isEmpty() || copy.write(block) != block.size())
            return fail(block.isEmpty() ? shipped.errorString() : copy.errorString());
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        return fail(copy.errorString());
    // Renaming never replaces a file: when another start made its copy meanwhile, that one
    // stays and this one goes.
    copy.setAutoRemove(false);
    if (!copy.rename(target)) {
        const QString why = copy.errorString();
        copy.remove();
        if (!QFileInfo::exists(target))
            return fail(why);
    }
    return true;
}

ProblemStore openProblemStore(const QString &appDir, Random &random, Dialogs &dialogs)
{
    const QString path = QDir(appDir).filePath(QStringLiteral("math.mdb"));
    auto refuse = [&](const QString &text, Dialogs::Icon icon) {
        dialogs.messageBox(nullptr, text, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok, icon);
        return ProblemStore();
    };
    ProblemStore store;
    // The lock comes first: a second copy does not touch the database at all.
    store.lock = std::make_unique<StoreLock>(path);
    const StoreLock::State lock = store.lock->take();
    if (lock == StoreLock::State::HeldByAnother)
        return refuse(QStringLiteral("Nivra Math is already open for this learner. Please use "
                                     "the window that is open, or end it before starting Nivra "
                                     "Math again."),
                      Dialogs::Icon::Information);
    QString error;
    // Rather no test at all than answers that vanish.
    store.db = Database::open(path, random, &error, Database::Writing::Required);
    if (!store.db)
        return refuse(error, Dialogs::Icon::Critical);
    if (lock != StoreLock::State::Taken)
        return refuse(QStringLiteral("Nivra Math cannot make its lock file %1, which keeps a "
                                     "second copy of the tutor off this learner's problems.")
                          .arg(store.lock->path()),
                      Dialogs::Icon::Critical);
    return store;
}

} // namespace nivra
