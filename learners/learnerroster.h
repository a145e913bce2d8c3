#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace nivra {

// One learner of a data folder: a name and a math.mdb of their own.
struct Learner
{
    QString name;       // as typed, shown literally
    QString dbPath;     // the learner's math.mdb
    QString folder;     // the learner's own folder; for the first learner the data folder itself
    bool first = false; // the math.mdb the data folder held before there were learners
};

// A learner's name as it is stored and shown: line breaks and other control characters read
// as blanks, blanks around it dropped, at most kMaxNameLength characters.
QString learnerName(const QString &typed);
inline constexpr int kMaxNameLength = 40;

// The folder a learner's database lives in, below learners/, made from any name: lower-case
// ASCII letters, digits and dashes only, never empty, never "." or "..", no separator. Names
// that differ only in letter case share it (they are one learner); names that read alike once
// made safe ("a/b", "a b") get a short mark of the whole name to keep them apart.
QString learnerFolderName(const QString &name);

// The learners of a data folder (the per-user folder of an installed copy, or --app-dir's):
// the math.mdb the folder holds is the first learner, and each other has learners/<folder>/
// with a math.mdb and the name as typed. A learner made here gets a copy of the template (the
// database as it ships) with a fresh profile, outcomes and history; the first learner's file
// is only ever read.
class LearnerRoster
{
public:
    // templateDb: the database new learners are made from; when it is the data folder's own
    // math.mdb (no shipped copy beside the program), its learner's profile, outcomes and history
    // are left behind in the copy.
    LearnerRoster(QString dataDir, QString templateDb);

    QString dataDir() const { return m_dataDir; }
    // The folder removed learners' folders are moved into.
    QString removedDir() const;

    // The first learner (when the data folder has a math.mdb), then the others by name.
    QList<Learner> learners() const;
    // How many learners there are, without reading any database.
    int count() const;
    // The learner of that name, letter case aside.
    std::optional<Learner> find(const QString &name) const;

    // Makes a learner with a database of their own, or returns the one of that name. False with
    // *error (one line naming the file or folder) when it cannot be made; nothing half-made
    // stays behind.
    std::optional<Learner> findOrCreate(const QString &name, QString *error);
    // A new name for a learner; refused when another learner has it.
    bool rename(const Learner &learner, const QString &newName, QString *error);
    // Moves the learner's folder into removed/ (the database is kept, never deleted). The first
    // learner's database stays where it is, and a learner whose tutor is open is not moved.
    bool remove(const Learner &learner, QString *error);

private:
    QString learnersDir() const;
    QString firstNameFile() const;
    QString firstLearnerName() const;
    bool makeDatabase(const QString &target, const QString &name, QString *error) const;

    QString m_dataDir;
    QString m_templateDb;
};

// Reads the profile's name of a database without changing it; "" when it cannot be read.
QString storedLearnerName(const QString &dbPath);
// Reads the profile's character of a database without changing it; "" when it cannot be read.
QString storedCharacter(const QString &dbPath);

} // namespace nivra
