/*
 * Keeps the list of learners on disk alone: the class holds two paths, and each listing, count or
 * search reads the data folder afresh. Names go through learnerName() before they are compared or
 * written, and learnerFolderName() turns one into a folder. find() searches what learners()
 * returns. findOrCreate() and rename() both ask find() first. A new learner's folder, name file
 * and database are made in that order, so the learner enters the list with the last step.
 */
#include "learnerroster.h"

#include "database.h"
#include "random.h"
#include "storelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>

namespace nivra {

namespace {

// Having this file is what makes a folder a learner; count() and learners() both pass over a
// folder without it.
const QString DatabaseFile = QStringLiteral("math.mdb");
// Beside each learner's database: the name as typed, in UTF-8. Folder names hold no dot, so no
// file of this kind is ever taken for a learner's folder.
const QString NameFile = QStringLiteral("name.txt");

// Upper-case letters are missing because the caller folds case first. Letters beyond ASCII, such
// as é, fail the test and end up as dashes.
bool isSafeChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The text is cleaned again on reading, so a file edited by hand obeys the same rules as a typed
// name. A file that can't be opened reads as empty, which callers take as having no name.
QString readName(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The limit is 4 * 40 + 16 = 176 bytes, enough for 40 UTF-16 units at up to three UTF-8 bytes
    // each, and it keeps a huge file from being loaded whole.
    return learnerName(QString::fromUtf8(file.read(4 * kMaxNameLength + 16)));
}

bool writeName(const QString &path, const QString &name, QString *error)
{
    // QSaveFile writes beside the old file and replaces it at commit(), so a failed write leaves
    // the earlier name in place.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) >= 0 && file.commit())
        return true;
    *error = QStringLiteral("The learner's name could not be written to %1: %2.")
                 .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

// The first text column of a database's profile, read without changing the file.
QString profileColumn(const QString &dbPath, const char *column)
{
    if (!QFileInfo::exists(dbPath))
        return {};
    Random random;
    QString error;
    auto db = Database::open(dbPath, random, &error, Database::Writing::Never);
    if (!db)
        return {};
    // A column name can't be a bound parameter, so it goes into the SQL as text. Pass fixed names
    // from the code here, not typed input.
    Statement row(*db, QStringLiteral("SELECT %1 FROM Table1 LIMIT 1").arg(QLatin1String(column)));
    if (!row.ok() || !row.step())
        return {};
    // The text belongs to the statement, so it is copied into a QString before row goes away. A
    // NULL column gives a null pointer and becomes an empty string.
    const auto *text = sqlite3_column_text(row.get(), 0);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool execAll(sqlite3 *db, const char *sql, QString *why)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *why = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // SQLite allocated the message, so SQLite frees it, after the text has been copied into why.
    // Freeing null does nothing.
    sqlite3_free(message);
    return false;
}

} // namespace

QString learnerName(const QString &typed)
{
    QString name = typed;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // Trimming comes after the replacement, so a line break at the end, by now a blank, goes too.
    name = name.trimmed();
    if (name.size() > kMaxNameLength) {
        // Never half a character: a pair of surrogates stays whole or goes.
        int cut = kMaxNameLength;
        // With a limit of 40 the last unit kept is at index 39. If that opens a surrogate pair,
        // its partner at index 40 would be lost, so the cut moves to 39.
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name.truncate(cut);
        // The cut can fall right after a blank. Trimming again means that cleaning a cleaned name
        // changes nothing.
        name = name.trimmed();
    }
    return name;
}

QString learnerFolderName(const QString &name)
{
    const QString folded = learnerName(name).toCaseFolded();
    QString readable;
    // A run of unsafe characters gives one dash. A typed dash also takes this path and comes out
    // as itself, so "ann-lee" survives unchanged.
    for (const QChar c : folded) {
        if (isSafeChar(c))
            readable += c;
        else if (!readable.endsWith(u'-'))
            readable += u'-';
    }
    while (readable.startsWith(u'-'))
        readable.remove(0, 1);
    while (readable.endsWith(u'-'))
        readable.chop(1);
    // "Ann" gives "ann" and needs no mark. "Ann Lee" folds to "ann lee" but reads "ann-lee", so it
    // gets eight hex digits appended and can't land in the folder of "ann-lee".
    if (readable == folded && !readable.isEmpty())
        return readable;
    // Something was lost on the way: the mark of the whole name keeps it apart from others.
    const QByteArray mark =
        QCryptographicHash::hash(folded.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return (readable.isEmpty() ? QStringLiteral("learner") : readable) + u'-' +
           QString::fromLatin1(mark);
}

// This is the name inside the database. rename() doesn't touch it, so it can differ from the name
// file.
QString storedLearnerName(const QString &dbPath)
{
    return profileColumn(dbPath, "Name");
}

QString storedCharacter(const QString &dbPath)
{
    return profileColumn(dbPath, "Agent");
}

LearnerRoster::LearnerRoster(QString dataDir, QString templateDb)
    : m_dataDir(std::move(dataDir)), m_templateDb(std::move(templateDb))
{
}

QString LearnerRoster::learnersDir() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("learners"));
}

QString LearnerRoster::removedDir() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("removed"));
}

QString LearnerRoster::firstNameFile() const
{
    return QDir(learnersDir()).filePath(QStringLiteral("first.") + NameFile);
}

// The name file wins over the database, since renaming the first learner writes just that file.
QString LearnerRoster::firstLearnerName() const
{
    QString name = readName(firstNameFile());
    if (name.isEmpty())
        name = learnerName(storedLearnerName(QDir(m_dataDir).filePath(DatabaseFile)));
    // "ks" is the profile of a learner not named yet.
    if (name.isEmpty() || name == u"ks")
        name = QStringLiteral("First learner");
    return name;
}

int LearnerRoster::count() const
{
    int n = QFileInfo::exists(QDir(m_dataDir).filePath(DatabaseFile)) ? 1 : 0;
    QDirIterator folders(learnersDir(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (folders.hasNext()) {
        if (QFileInfo::exists(QDir(folders.next()).filePath(DatabaseFile)))
            ++n;
    }
    return n;
}

QList<Learner> LearnerRoster::learners() const
{
    QList<Learner> others;
    QDirIterator folders(learnersDir(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (folders.hasNext()) {
        const QDir folder(folders.next());
        const QString db = folder.filePath(DatabaseFile);
        if (!QFileInfo::exists(db))
            continue;
        // With the name file missing or empty, the folder's own name stands in, so the learner
        // still shows up.
        QString name = readName(folder.filePath(NameFile));
        others.append({name.isEmpty() ? folder.dirName() : name, db, folder.path(), false});
    }
    // Directory order isn't fixed, so equal names are ordered by folder to keep the list steady
    // between calls.
    std::sort(others.begin(), others.end(), [](const Learner &a, const Learner &b) {
        const int order = QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded());
        return order != 0 ? order < 0 : a.folder < b.folder;
    });
    const QString firstDb = QDir(m_dataDir).filePath(DatabaseFile);
    // The first learner is added after the sort and so stays on top whatever the name.
    if (QFileInfo::exists(firstDb))
        others.prepend({firstLearnerName(), firstDb, m_dataDir, true});
    return others;
}

std::optional<Learner> LearnerRoster::find(const QString &name) const
{
    const QString wanted = learnerName(name);
    for (const Learner &learner : learners()) {
        if (Database::sameText(learner.name, wanted))
            return learner;
    }
    return std::nullopt;
}

// Copies the template into a temporary file beside target, resets it in one transaction, then
// renames it into place, so target never holds a partly reset database.
bool LearnerRoster::makeDatabase(const QString &target, const QString &name, QString *error) const
{
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("The database of %1 could not be made in %2: %3.")
                     .arg(name, QDir::toNativeSeparators(QFileInfo(target).path()), why);
        return false;
    };
    Random random;
    QString why;
    auto source = Database::open(m_templateDb, random, &why, Database::Writing::Never);
    if (!source)
        return fail(why);
    // The temporary file shares the target's folder, so the last step is a plain rename. Until
    // auto-removal is switched off, each early return deletes it.
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return fail(copy.errorString());
    sqlite3 *made = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy.fileName()).constData(), &made,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(made));
        // A failed open can still hand back a handle, which has to be closed, and its message must
        // be read before that.
        sqlite3_close(made);
        return fail(why);
    }
    bool ok = false;
    if (sqlite3_backup *backup = sqlite3_backup_init(made, "main", source->handle(), "main")) {
        ok = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        // The backup must be finished even when the step failed, so the finish call stands before
        // ok in the condition.
        ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    if (!ok)
        why = QString::fromUtf8(sqlite3_errmsg(made));
    // A fresh start: the name given, the character and outcomes a new database has, no
    // history. The libraries and their problems stay as the template has them.
    sqlite3_stmt *profile = nullptr;
    ok = ok && execAll(made, "PRAGMA journal_mode=DELETE; BEGIN", &why) &&
         sqlite3_prepare_v2(made, "UPDATE Table1 SET Name = ?1, Agent = 'genie'", -1, &profile,
                            nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(profile, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(profile) == SQLITE_DONE;
        if (!ok)
            why = QString::fromUtf8(sqlite3_errmsg(made));
    }
    // Open statements would make sqlite3_close() refuse, so both are finalized on success and
    // failure alike. Finalizing null does nothing.
    sqlite3_finalize(profile);
    ok = ok && execAll(made, "UPDATE Table2 SET correct = '', snoop = '', elephant = ''", &why);
    sqlite3_stmt *history = nullptr;
    // The Attempts table is optional: when the template has none, ok stays as it was and the copy
    // goes ahead.
    if (ok &&
        sqlite3_prepare_v2(made,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                           "'Attempts'",
                           -1, &history, nullptr) == SQLITE_OK &&
        sqlite3_step(history) == SQLITE_ROW)
        ok = execAll(made, "DELETE FROM Attempts", &why);
    sqlite3_finalize(history);
    ok = ok && execAll(made, "COMMIT", &why);
    // The handle is closed on failure too, which rolls back an open transaction. A close error is
    // reported just when nothing failed earlier, so the first reason is kept.
    if (sqlite3_close(made) != SQLITE_OK && ok) {
        ok = false;
        why = QStringLiteral("the copy could not be closed");
    }
    if (!ok)
        return fail(why);
    // Renaming never replaces a file: when another start made this learner meanwhile, that
    // database stays and this copy goes.
    copy.setAutoRemove(false);
    // Auto-removal had to be off by now, or the destructor would delete the finished database
    // under its new name.
    if (!copy.rename(target)) {
        why = copy.errorString();
        copy.remove();
        // A target that exists counts as success, so true means that a database stands there, not
        // that this call made it.
        if (!QFileInfo::exists(target))
            return fail(why);
    }
    return true;
}

std::optional<Learner> LearnerRoster::findOrCreate(const QString &typed, QString *error)
{
    const QString name = learnerName(typed);
    if (name.isEmpty()) {
        *error = QStringLiteral("A learner needs a name.");
        return std::nullopt;
    }
    if (auto known = find(name))
        return known;
    const QString folder = QDir(learnersDir()).filePath(learnerFolderName(name));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 could not be made.")
                     .arg(QDir::toNativeSeparators(folder));
        return std::nullopt;
    }
    const QString db = QDir(folder).filePath(DatabaseFile);
    // The name goes first: a database never stands in a folder without the name it was made
    // for.
    if (!QFileInfo::exists(QDir(folder).filePath(NameFile)) &&
        !writeName(QDir(folder).filePath(NameFile), name, error))
        return std::nullopt;
    if (!QFileInfo::exists(db) && !makeDatabase(db, name, error))
        return std::nullopt;
    // The name is read back because the file may predate this call. If an earlier try left "Ann"
    // without a database, typing "ANN" returns "Ann".
    return Learner{readName(QDir(folder).filePath(NameFile)), db, folder, false};
}

bool LearnerRoster::rename(const Learner &learner, const QString &typed, QString *error)
{
    const QString name = learnerName(typed);
    if (name.isEmpty()) {
        *error = QStringLiteral("A learner needs a name.");
        return false;
    }
    // A match with the same database is the learner being renamed, so changing "ann" to "Ann" is
    // allowed.
    if (auto other = find(name); other && other->dbPath != learner.dbPath) {
        *error = QStringLiteral("There is already a learner called %1.").arg(other->name);
        return false;
    }
    // The first learner's name file lives in learners/, which may not exist while there are no
    // others.
    if (learner.first && !QDir().mkpath(learnersDir())) {
        *error = QStringLiteral("The folder %1 could not be made.")
                     .arg(QDir::toNativeSeparators(learnersDir()));
        return false;
    }
    // The folder and the database keep their old names, and the caller's Learner is unchanged, so
    // list the learners again to see the new name.
    return writeName(learner.first ? firstNameFile() : QDir(learner.folder).filePath(NameFile),
                     name, error);
}

bool LearnerRoster::remove(const Learner &learner, QString *error)
{
    // The first learner's folder is the data folder itself; moving it would take learners/ and
    // removed/ along.
    if (learner.first) {
        *error = QStringLiteral("%1 is the first learner of %2, whose database stays where it is.")
                     .arg(learner.name, QDir::toNativeSeparators(m_dataDir));
        return false;
    }
    // A learner whose tutor is open keeps their folder. The lock is only tried: held through
    // the move, its file would stay behind in removed/.
    const StoreLock::State lock = StoreLock(learner.dbPath).take();
    // The lock object was a temporary, gone at the end of the statement above, so just its answer
    // is left to test here.
    if (lock == StoreLock::State::HeldHere || lock == StoreLock::State::OtherComputer) {
        *error =
            QStringLiteral("%1 is using Nivra Math right now; end it first.").arg(learner.name);
        return false;
    }
    if (!QDir().mkpath(removedDir())) {
        *error = QStringLiteral("The folder %1 could not be made.")
                     .arg(QDir::toNativeSeparators(removedDir()));
        return false;
    }
    // A learner removed twice under one name keeps both folders.
    const QString base = QFileInfo(learner.folder).fileName();
    QString target = QDir(removedDir()).filePath(base);
    // Numbers start at 2: "ann" goes to removed/ann, the next one to removed/ann-2, then
    // removed/ann-3.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(removedDir()).filePath(base + u'-' + QString::number(n));
    if (!QDir().rename(learner.folder, target)) {
        *error = QStringLiteral("The folder %1 could not be moved to %2.")
                     .arg(QDir::toNativeSeparators(learner.folder),
                          QDir::toNativeSeparators(removedDir()));
        return false;
    }
    return true;
}

} // namespace nivra
