// Where the program finds its files: the application folder of the build tree, --app-dir, or
// an installed copy's share/nivra-math with the learner's database in the per-user folder;
// and how that database is made at the first start.
#include "startup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace nivra;

// Checks how the start-up code picks its folders, finds the per-user data home, spots a request
// for help or version, and makes the learner's database. Qt Test runs the private slots, and a
// slot whose name ends in _data fills the table of rows from which its partner is run once per
// row. The folder and option tests only look at returned values, while the database tests call
// prepareUserDatabase on an InstalledCopy and then inspect the disk. Files are made below
// temporary folders that go away with their owner, and the environment test puts back what it
// changed.
class TestAppFolders : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void appDirNeedsAFolder();
    void userDataHome_data();
    void userDataHome();
    void infoRequest_data();
    void infoRequest();
    void firstStartCopiesTheShippedDatabase();
    void existingDatabaseIsNeverReplaced();
    void folderOfItsOwnIsLeftAlone();
    void copyFailures_data();
    void copyFailures();
    void hiddenDatabaseIsNotTakenForMissing();

private:
    // Makes the parent folders first, since opening a file for writing does not create them.
    // QVERIFY returns from this helper alone: after a failed open the test is marked as failed,
    // yet the calling slot goes on.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

// Paths in the rows are relative to a temporary root that folders() makes anew for each row, so
// they can be compared without knowing where that root lies.
void TestAppFolders::folders_data()
{
    QTest::addColumn<QStringList>("folders"); // made below a fresh root
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QString>("appDirOption"); // "" when not given
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("dataDir");
    // True in the "installed" row alone, which is also the only one whose dataDir differs from its
    // appDir.
    QTest::addColumn<bool>("userCopy");

    const QStringList installed{u"usr/bin"_s, u"usr/share/nivra-math"_s};
    QTest::newRow("build tree") << QStringList{u"build/app"_s}
                                << QStringList{u"build/app/math.mdb"_s} << u"build/app"_s
                                << QString() << u"build/app"_s << u"build/app"_s << false;
    // From usr/bin the sibling usr/share/nivra-math is found and becomes appDir. The data home
    // passed in is home/data, so dataDir is home/data/nivra-math, and neither of those folders has
    // to exist beforehand.
    QTest::newRow("installed") << installed << QStringList{} << u"usr/bin"_s << QString()
                               << u"usr/share/nivra-math"_s << u"home/data/nivra-math"_s << true;
    QTest::newRow("installed, --app-dir") << installed << QStringList{} << u"usr/bin"_s
                                          << u"second"_s << u"second"_s << u"second"_s << false;
    QTest::newRow("build tree, --app-dir")
        << QStringList{u"build/app"_s} << QStringList{u"build/app/math.mdb"_s} << u"build/app"_s
        << u"second"_s << u"second"_s << u"second"_s << false;
    QTest::newRow("bin with no share folder")
        << QStringList{u"opt/bin"_s} << QStringList{} << u"opt/bin"_s << QString() << u"opt/bin"_s
        << u"opt/bin"_s << false;
    // The share folder exists here too, but a math.mdb beside the executable takes precedence over
    // it.
    QTest::newRow("bin with its own math.mdb")
        << installed << QStringList{u"usr/bin/math.mdb"_s} << u"usr/bin"_s << QString()
        << u"usr/bin"_s << u"usr/bin"_s << false;
    QTest::newRow("share beside a folder not called bin")
        << QStringList{u"pkg/app"_s, u"pkg/share/nivra-math"_s} << QStringList{} << u"pkg/app"_s
        << QString() << u"pkg/app"_s << u"pkg/app"_s << false;
    // The path exists but as a plain file, so a bare test for existence would wrongly choose it as
    // appDir.
    QTest::newRow("share/nivra-math is a file")
        << QStringList{u"usr/bin"_s} << QStringList{u"usr/share/nivra-math"_s} << u"usr/bin"_s
        << QString() << u"usr/bin"_s << u"usr/bin"_s << false;
}

void TestAppFolders::folders()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, executableDir);
    QFETCH(QString, appDirOption);
    QTemporaryDir root;
    const QDir r(root.path());
    for (const QString &f : folders)
        QVERIFY(r.mkpath(f));
    for (const QString &f : files)
        touch(r.filePath(f));
    // The first argument stands for the program name, as in a real command line, so options begin
    // at the second.
    QStringList arguments{u"nivra-math"_s};
    if (!appDirOption.isEmpty())
        arguments << u"--app-dir"_s << r.filePath(appDirOption);
    const StartOptions o =
        parseStartOptions(arguments, r.filePath(executableDir), {}, r.filePath(u"home/data"_s));
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    // Turned back into paths relative to the root, because the options hold absolute ones: with
    // the root at /tmp/t, /tmp/t/usr/bin is compared as usr/bin.
    QTEST(QDir(root.path()).relativeFilePath(o.appDir), "appDir");
    QTEST(QDir(root.path()).relativeFilePath(o.dataDir), "dataDir");
    QTEST(o.userCopy, "userCopy");
}

void TestAppFolders::appDirNeedsAFolder()
{
    // The option is present but its value is an empty string, which has to give an error and not
    // count as a folder.
    const StartOptions o =
        parseStartOptions({u"nivra-math"_s, u"--app-dir"_s, QString()}, u"/x"_s, {});
    QVERIFY(!o.error.isEmpty());
}

void TestAppFolders::userDataHome_data()
{
    // The marker is needed because an unset variable and an empty one are separate cases, and an
    // empty QByteArray already stands for the second.
    QTest::addColumn<QByteArray>("xdg"); // "-" when unset
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << QByteArray("/srv/learner/data") << u"/srv/learner/data"_s;
    QTest::newRow("unset") << QByteArray("-") << u"/srv/home/.local/share"_s;
    QTest::newRow("empty") << QByteArray("") << u"/srv/home/.local/share"_s;
    QTest::newRow("relative, so ignored") << QByteArray("data") << u"/srv/home/.local/share"_s;
}

void TestAppFolders::userDataHome()
{
    QFETCH(QByteArray, xdg);
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so whether
    // it was set is remembered separately for the restoring below.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("HOME", "/srv/home");
    if (xdg == "-")
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdg);
    const QString home = nivra::userDataHome();
    // The environment belongs to the whole process, so it is restored before the comparison: QTEST
    // returns from the slot on failure and would skip anything after it.
    qputenv("HOME", oldHome);
    if (hadXdg)
        qputenv("XDG_DATA_HOME", oldXdg);
    else
        qunsetenv("XDG_DATA_HOME");
    QTEST(home, "expected");
}

void TestAppFolders::infoRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The enum travels as an int, a type that QTest can already store in a column and print when a
    // comparison fails.
    QTest::addColumn<int>("request");
    const int none = int(InfoRequest::None), help = int(InfoRequest::Help),
              version = int(InfoRequest::Version);
    QTest::newRow("nothing") << QStringList{} << none;
    QTest::newRow("--help") << QStringList{u"--help"_s} << help;
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("after other options")
        << QStringList{u"--app-dir"_s, u"/x"_s, u"--version"_s} << version;
    QTest::newRow("with --print") << QStringList{u"--print"_s, u"sheet"_s, u"--help"_s} << help;
    QTest::newRow("the first one counts") << QStringList{u"--version"_s, u"--help"_s} << version;
    // --trace takes the next argument as its value, so --help is used up as a file name and no
    // request is left. A plain search of the list for "--help" would fail this row and the next
    // one.
    QTest::newRow("a value, not an option") << QStringList{u"--trace"_s, u"--help"_s} << none;
    QTest::newRow("a PDF called --version") << QStringList{u"--pdf"_s, u"--version"_s} << none;
    QTest::newRow("beside an unknown option") << QStringList{u"--bogus"_s, u"--help"_s} << help;
}

void TestAppFolders::infoRequest()
{
    QFETCH(QStringList, arguments);
    QTEST(int(nivra::infoRequest(QStringList{u"nivra-math"_s} + arguments)), "request");
}

// An installed layout of a temporary folder: the shipped database in share/nivra-math and a
// per-user data home with nothing in it yet.
struct InstalledCopy
{
    // Owns the tree on disk, which is deleted with this object, so the paths in folders are valid
    // only as long as the InstalledCopy lives.
    QTemporaryDir root;
    AppFolders folders;
    InstalledCopy()
    {
        const QDir r(root.path());
        r.mkpath(u"share/nivra-math"_s);
        QFile::copy(test::shippedDatabase(), r.filePath(u"share/nivra-math/math.mdb"_s));
        folders.appDir = r.filePath(u"share/nivra-math"_s);
        // Only named here, not created: neither home nor anything below it exists until
        // prepareUserDatabase or a test makes it.
        folders.dataDir = r.filePath(u"home/.local/share/nivra-math"_s);
        folders.userCopy = true;
    }
    QString userDb() const { return QDir(folders.dataDir).filePath(u"math.mdb"_s); }
};

void TestAppFolders::firstStartCopiesTheShippedDatabase()
{
    InstalledCopy copy;
    QString error;
    QVERIFY2(prepareUserDatabase(copy.folders, &error), qPrintable(error));
    // The bytes and the listing are compared before the query further down opens the file, so that
    // what they show comes from the copying alone.
    QCOMPARE(test::fileBytes(copy.userDb()), test::fileBytes(test::shippedDatabase()));
    // Nothing of the copying is left behind.
    QCOMPARE(QDir(copy.folders.dataDir).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"math.mdb"_s});
    QCOMPARE(test::storedValue(copy.userDb(), u"SELECT Name FROM Table1"_s), u"ks"_s);
}

void TestAppFolders::existingDatabaseIsNeverReplaced()
{
    InstalledCopy copy;
    QString error;
    QVERIFY(prepareUserDatabase(copy.folders, &error));
    QFile db(copy.userDb());
    // Truncating and writing plain text leaves something that is not even a database, so the
    // second call must go by the file's presence and not by its content.
    QVERIFY(db.open(QIODevice::ReadWrite | QIODevice::Truncate));
    db.write("the learner's own");
    db.close();
    QVERIFY(prepareUserDatabase(copy.folders, &error));
    QCOMPARE(test::fileBytes(copy.userDb()), QByteArray("the learner's own"));
}

void TestAppFolders::folderOfItsOwnIsLeftAlone()
{
    InstalledCopy copy;
    copy.folders.userCopy = false; // --app-dir or the build tree: math.mdb is where it is
    QString error;
    // Having nothing to do counts as success, and the per-user folder is not created either.
    QVERIFY(prepareUserDatabase(copy.folders, &error));
    QVERIFY(!QFileInfo::exists(copy.folders.dataDir));
}

void TestAppFolders::copyFailures_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no shipped database") << u"shipped"_s << u"cannot be read"_s;
    QTest::newRow("a file where the folder goes") << u"folder"_s << u"cannot be created"_s;
}

void TestAppFolders::copyFailures()
{
    QFETCH(QString, breakage);
    QFETCH(QString, reason);
    InstalledCopy copy;
    // Each row breaks one end of the copy. Without the shipped file there is no source; with a
    // plain file at home/.local/share, the nivra-math folder cannot be made below it.
    if (breakage == u"shipped")
        QVERIFY(QFile::remove(QDir(copy.folders.appDir).filePath(u"math.mdb"_s)));
    else
        touch(QFileInfo(copy.folders.dataDir).path()); // .local/share is a file
    QString error;
    QVERIFY(!prepareUserDatabase(copy.folders, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // Whatever the reason, the message has to name the database, and no partial file may be left
    // under its final name.
    QVERIFY(error.contains(u"math.mdb"_s));
    QVERIFY(!QFileInfo::exists(copy.userDb()));
}

// A per-user folder the learner may not look into hides the database it holds: nothing is
// copied over it, and the reading commands read that file (and say why they cannot) instead of
// the shipped problems.
void TestAppFolders::hiddenDatabaseIsNotTakenForMissing()
{
    InstalledCopy copy;
    QString error;
    QVERIFY(prepareUserDatabase(copy.folders, &error));
    const auto mode = QFile::permissions(copy.folders.dataDir);
    // An empty set of permissions takes away reading, writing and searching, so even a lookup of
    // math.mdb inside the folder is refused to a user bound by them.
    QVERIFY(QFile::setPermissions(copy.folders.dataDir, {}));
    bool prepared = false;
    QString reading;
    {
        test::WithoutOverride asLearner;
        // Permissions that do not bind the process would leave the folder open, and the two calls
        // below would then prove nothing.
        QVERIFY(asLearner.binding());
        prepared = prepareUserDatabase(copy.folders, &error);
        reading = readingDatabasePath(copy.folders);
    }
    // Put back before the results are checked, since a failed check returns at once; the listing
    // below and the removal of the temporary root both need access to the folder.
    QFile::setPermissions(copy.folders.dataDir, mode);
    QVERIFY2(prepared, qPrintable(error));
    QCOMPARE(reading, copy.userDb());
    QCOMPARE(QDir(copy.folders.dataDir).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"math.mdb"_s});
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_appfolders.moc"
