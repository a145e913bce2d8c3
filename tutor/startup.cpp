#include "startup.h"

#include "database.h"
#include "dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace nivra {

namespace {

const QString DatabaseFile = QStringLiteral("math.mdb");

// Whether a file may be at path: it is, or a folder on the way hides it. What is hidden is left
// for the opening to report rather than taken for missing.
bool mayExist(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 || errno == EACCES;
}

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
    if (!folders.userCopy || mayExist(own))
        return own;
    return QDir(folders.appDir).filePath(DatabaseFile);
}

bool prepareUserDatabase(const AppFolders &folders, QString *error)
{
    if (!folders.userCopy)
        return true;
    const QDir data(folders.dataDir);
    const QString target = data.filePath(DatabaseFile);
    if (mayExist(target))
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

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What keeps the lock from being taken, and what the learner does about it.
QString lockRefusal(const StoreLock &lock, StoreLock::State state)
{
    using State = StoreLock::State;
    const QString file = native(lock.path());
    const QString db = native(lock.databasePath());
    switch (state) {
    case State::HeldHere:
        return QStringLiteral("Nivra Math is already open for this learner: %1 holds the lock "
                              "file %2 of the problem database %3. Please use the window that is "
                              "open, or end it before starting Nivra Math again.")
            .arg(lock.holderPid() > 0
                     ? QStringLiteral("the copy with process number %1").arg(lock.holderPid())
                     : QStringLiteral("another copy"),
                 file, db);
    case State::OtherComputer:
        return QStringLiteral("Nivra Math is open for this learner on the computer \"%1\": its "
                              "lock file %2 keeps the problem database %3 for that computer. "
                              "Please end Nivra Math there first.")
            .arg(lock.holderHost(), file, db);
    case State::NotAFile:
        return QStringLiteral("%1 cannot be the lock file of the problem database %2: %3. %4 "
                              "and start Nivra Math again.")
            .arg(file, db, lock.reason(),
                 lock.reason().startsWith(QStringLiteral("it is a folder"))
                     ? QStringLiteral("Move what the folder holds elsewhere, remove the folder")
                     : QStringLiteral("Remove it"));
    case State::Unreadable:
        return QStringLiteral("Nivra Math cannot read its lock file %1 (%2), so it cannot tell "
                              "whether another copy is using the problem database %3. If Nivra "
                              "Math is not open for this learner anywhere, remove %1 and start "
                              "Nivra Math again.")
            .arg(file, lock.reason(), db);
    case State::CannotWrite:
        return QStringLiteral("Nivra Math cannot make its lock file %1, which keeps a second copy "
                              "of the tutor off the problem database %2: %3. Make the folder "
                              "writable and start Nivra Math again.")
            .arg(file, db, lock.reason());
    case State::Taken:
        break;
    }
    return {};
}

// A profile table without its one row (emptied by hand or by another program) leaves the
// learner without a name or a character, and nothing said would be kept: the row is made again
// as it is shipped, so the start greets a new learner and asks for the name. Returns what the
// learner is told, "" when the row was there; false when it cannot be made.
bool restoreLearnerRecord(Database &db, QString *said)
{
    Statement rows(db, QStringLiteral("SELECT count(*) FROM Table1"));
    if (!rows.step() || sqlite3_column_int64(rows.get(), 0) > 0)
        return true;
    rows.reset();
    const QString file = native(db.path());
    if (!db.exec(QStringLiteral("INSERT INTO Table1 (Name, Agent) VALUES ('ks', 'genie')"))) {
        *said = QStringLiteral("The problem database %1 has no learner record (its table Table1 "
                               "is empty), and Nivra Math could not make one: %2. Replace the "
                               "file with a copy that has one and start Nivra Math again.")
                    .arg(file, db.lastError());
        return false;
    }
    *said = QStringLiteral("The problem database %1 had no learner record (its table Table1 was "
                           "empty). Nivra Math has made a new one, with Nivra as the character: "
                           "please tell Nivra your name again.")
                .arg(file);
    return true;
}

// Another computer's lock: that computer may have been switched off with the tutor open, or
// the stick pulled out. The learner knows; No, the default, leaves it.
bool startAnyway(const StoreLock &lock, Dialogs &dialogs)
{
    const QString text =
        QStringLiteral("Nivra Math is open for this learner on the computer \"%1\": its lock "
                       "file %2 keeps the problem database %3 for that computer.\n\nIf Nivra "
                       "Math is no longer running there (the computer was switched off, or the "
                       "drive was taken out, while it ran), you can start it here. If it is "
                       "still running there, answers given on one computer may be lost.\n\nStart "
                       "Nivra Math here anyway?")
            .arg(lock.holderHost(), native(lock.path()), native(lock.databasePath()));
    return dialogs.messageBox(nullptr, text, QStringLiteral("Nivra Math"),
                              Dialogs::Buttons::YesNoDefaultNo,
                              Dialogs::Icon::Warning) == Dialogs::Answer::Yes;
}

} // namespace

ProblemStore openProblemStore(const QString &appDir, Random &random, Dialogs &dialogs)
{
    const QString path = QDir(appDir).filePath(QStringLiteral("math.mdb"));
    auto refuse = [&](const QString &text, Dialogs::Icon icon) {
        dialogs.messageBox(nullptr, text, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok, icon);
        return ProblemStore();
    };
    using State = StoreLock::State;
    ProblemStore store;
    // The lock comes first: a second copy does not touch the database at all.
    store.lock = std::make_unique<StoreLock>(path);
    State lock = store.lock->take();
    if (lock == State::OtherComputer) {
        if (!startAnyway(*store.lock, dialogs))
            return {};
        lock = store.lock->takeOver();
    }
    if (lock == State::HeldHere || lock == State::OtherComputer)
        return refuse(lockRefusal(*store.lock, lock), Dialogs::Icon::Information);
    if (lock == State::NotAFile || lock == State::Unreadable)
        return refuse(lockRefusal(*store.lock, lock), Dialogs::Icon::Critical);
    QString error;
    // Rather no test at all than answers that vanish. A lock that cannot be made is said after
    // what is wrong with the database, which is what the learner must mend first.
    // Opened where the lock is kept: its folder holds the journal, whatever links lead to it.
    store.db =
        Database::open(store.lock->databasePath(), random, &error, Database::Writing::Required);
    if (!store.db)
        return refuse(error, Dialogs::Icon::Critical);
    if (lock != State::Taken)
        return refuse(lockRefusal(*store.lock, lock), Dialogs::Icon::Critical);
    QString said;
    if (!restoreLearnerRecord(*store.db, &said))
        return refuse(said, Dialogs::Icon::Critical);
    if (!said.isEmpty())
        dialogs.messageBox(nullptr, said, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Information);
    return store;
}

} // namespace nivra
