// The learners of a data folder: names kept literally, safe folder names, databases of their
// own made from the shipped one with the first learner's file untouched, a lock each, and the
// class report over them all.
#include "classreport.h"
#include "classreportcommand.h"
#include "learnerfixture.h"
#include "learnerroster.h"
#include "learnerstart.h"
#include "printsurface.h"
#include "progressdocument.h"
#include "startup.h"
#include "storelock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace nivra;
using namespace nivra::test;

class TestLearners : public QObject
{
    Q_OBJECT

private slots:
    void name_data();
    void name();
    void folderName_data();
    void folderName();
    void sameFolder_data();
    void sameFolder();
    void newLearnerLeavesTheFirstUntouched();
    void learnersAreFoundLetterCaseAside();
    void renameAndRemove();
    void aLockPerLearner();
    void newLearnersTemplate_data();
    void newLearnersTemplate();
    void classReport();
    void classReportPdf();
    void classReportPageLooksAsThePrintedReport();
};

void TestLearners::name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << u"Anna"_s << u"Anna"_s;
    QTest::newRow("tags kept as typed") << u"<b>Bo</b> & co"_s << u"<b>Bo</b> & co"_s;
    QTest::newRow("blanks around") << u"  Tom  "_s << u"Tom"_s;
    QTest::newRow("line break") << u"Tom\nJones"_s << u"Tom Jones"_s;
    QTest::newRow("tab and bell") << u"A\tB\aC"_s << u"A B C"_s;
    QTest::newRow("300 characters") << QString(300, u'x') << QString(40, u'x');
    // The 40th place holds the first half of a pair of surrogates: the pair goes.
    QTest::newRow("cut before a pair") << QString(39, u'x') + u"\U0001F600y"_s << QString(39, u'x');
    QTest::newRow("only blanks") << u"   "_s << QString();
}

void TestLearners::name()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(learnerName(typed), stored);
}

void TestLearners::folderName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readable"); // the part before the mark; the whole when no mark
    QTest::addColumn<bool>("marked");
    QTest::newRow("plain") << u"Anna"_s << u"anna"_s << false;
    QTest::newRow("digits") << u"kid2"_s << u"kid2"_s << false;
    QTest::newRow("up a folder") << u"../x"_s << u"x"_s << true;
    QTest::newRow("a separator") << u"a/b"_s << u"a-b"_s << true;
    QTest::newRow("a backslash") << u"a\\b"_s << u"a-b"_s << true;
    QTest::newRow("dot") << u"."_s << u"learner"_s << true;
    QTest::newRow("dot dot") << u".."_s << u"learner"_s << true;
    QTest::newRow("empty") << QString() << u"learner"_s << true;
    QTest::newRow("blank inside") << u"Mary Jane"_s << u"mary-jane"_s << true;
    QTest::newRow("non-ASCII") << u"Zoë Ångström"_s << u"zo-ngstr-m"_s << true;
    QTest::newRow("only non-ASCII") << u"小明"_s << u"learner"_s << true;
    QTest::newRow("300 characters") << QString(300, u'a') << QString(40, u'a') << false;
    QTest::newRow("tags") << u"<b>x</b>"_s << u"b-x-b"_s << true;
    QTest::newRow("dash ends") << u"-x-"_s << u"x"_s << true;
}

void TestLearners::folderName()
{
    QFETCH(QString, name);
    QFETCH(QString, readable);
    QFETCH(bool, marked);
    const QString folder = learnerFolderName(name);
    static const QRegularExpression safe(u"^[a-z0-9]+(-[a-z0-9]+)*$"_s);
    QVERIFY2(safe.match(folder).hasMatch(), qPrintable(folder));
    QVERIFY(folder.size() <= kMaxNameLength + 9);
    if (marked) {
        QVERIFY2(folder.startsWith(readable + u'-'), qPrintable(folder));
        QCOMPARE(folder.size(), readable.size() + 9);
    } else {
        QCOMPARE(folder, readable);
    }
    // The same name always gives the same folder.
    QCOMPARE(learnerFolderName(name), folder);
}

void TestLearners::sameFolder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("letter case") << u"Anna"_s << u"ANNA"_s << true;
    QTest::newRow("letter case, non-ASCII") << u"Zoë"_s << u"ZOË"_s << true;
    QTest::newRow("blanks around") << u"Tom"_s << u" Tom "_s << true;
    QTest::newRow("separator or blank") << u"a/b"_s << u"a b"_s << false;
    QTest::newRow("up a folder or not") << u"../x"_s << u"x"_s << false;
    QTest::newRow("accent or none") << u"Zoë"_s << u"Zoe"_s << false;
    QTest::newRow("dot or two") << u"."_s << u".."_s << false;
}

void TestLearners::sameFolder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(learnerFolderName(a) == learnerFolderName(b), same);
}

void TestLearners::newLearnerLeavesTheFirstUntouched()
{
    TempAppDir app;
    QVERIFY(app.isValid());
    // The first learner has answered: outcomes, history and a name of their own.
    QVERIFY(runSql(app.dbPath(), u"UPDATE Table1 SET Name = 'Tom', Agent = 'robby';"
                                 "UPDATE Table2 SET snoop = 'No', correct = 'No' WHERE id < 5;"_s +
                                     attemptsSql(3, 1, 1700000000)));
    const QByteArray before = sha256(app.dbPath());
    LearnerRoster roster(app.path(), app.dbPath());
    QCOMPARE(roster.count(), 1);

    QString error;
    const auto anna = roster.findOrCreate(u"Anna"_s, &error);
    QVERIFY2(anna, qPrintable(error));
    QCOMPARE(anna->dbPath, app.filePath(u"learners/anna/math.mdb"_s));
    QCOMPARE(sha256(app.dbPath()), before);
    QCOMPARE(roster.count(), 2);
    // Her own fresh start, with every library and problem of the shipped database.
    QCOMPARE(storedValue(anna->dbPath, u"SELECT Name || ',' || Agent FROM Table1"_s),
             u"Anna,genie"_s);
    QCOMPARE(storedValue(anna->dbPath, u"SELECT count(*) FROM Attempts"_s), u"0"_s);
    QCOMPARE(storedValue(anna->dbPath, u"SELECT count(*) FROM Table2 WHERE snoop <> ''"_s), u"0"_s);
    for (const QString &count :
         {u"SELECT count(*) FROM Table2"_s, u"SELECT count(*) FROM Table3"_s})
        QCOMPARE(storedValue(anna->dbPath, count), storedValue(app.dbPath(), count));
    QCOMPARE(QDir(app.filePath(u"learners/anna"_s)).entryList(QDir::Files),
             QStringList({u"math.mdb"_s, u"name.txt"_s}));

    // Her answers stay hers.
    QVERIFY(runSql(anna->dbPath,
                   attemptsSql(5, 5, 1700000500) + u"UPDATE Table1 SET Agent = 'peedy';"_s));
    QCOMPARE(sha256(app.dbPath()), before);
    QCOMPARE(storedValue(app.dbPath(), u"SELECT count(*) FROM Attempts"_s), u"3"_s);
    QCOMPARE(storedCharacter(app.dbPath()), u"robby"_s);
    QCOMPARE(storedCharacter(anna->dbPath), u"peedy"_s);
}

void TestLearners::learnersAreFoundLetterCaseAside()
{
    TempAppDir app;
    QVERIFY(app.isValid());
    LearnerRoster roster(app.path(), app.dbPath());
    QString error;
    const auto bo = roster.findOrCreate(u"<b>Bo</b>"_s, &error);
    QVERIFY2(bo, qPrintable(error));
    QVERIFY(roster.findOrCreate(u"zoë"_s, &error));
    QCOMPARE(roster.findOrCreate(u"<B>BO</B>"_s, &error)->dbPath, bo->dbPath);
    QCOMPARE(roster.find(u"  ZOË "_s)->name, u"zoë"_s);
    QVERIFY(!roster.find(u"Zoe"_s));
    QVERIFY(!roster.findOrCreate(u"  "_s, &error));
    QVERIFY(!error.isEmpty());
    // The first learner first (not named yet), then the others by name.
    QStringList names;
    for (const Learner &learner : roster.learners())
        names << learner.name;
    QCOMPARE(names, QStringList({u"First learner"_s, u"<b>Bo</b>"_s, u"zoë"_s}));
    QVERIFY(roster.learners().first().first);
}

void TestLearners::renameAndRemove()
{
    TempAppDir app;
    QVERIFY(app.isValid());
    const QByteArray first = sha256(app.dbPath());
    LearnerRoster roster(app.path(), app.dbPath());
    QString error;
    const auto anna = roster.findOrCreate(u"Anna"_s, &error);
    const auto ben = roster.findOrCreate(u"Ben"_s, &error);
    QVERIFY(anna && ben);

    QVERIFY(!roster.rename(*ben, u"anna"_s, &error));
    QVERIFY2(error.contains(u"Anna"_s), qPrintable(error));
    QVERIFY2(roster.rename(*ben, u"Benjamin"_s, &error), qPrintable(error));
    QCOMPARE(roster.find(u"Benjamin"_s)->dbPath, ben->dbPath);
    QVERIFY2(roster.rename(roster.learners().first(), u"Tom"_s, &error), qPrintable(error));
    QVERIFY(roster.find(u"Tom"_s)->first);
    QCOMPARE(sha256(app.dbPath()), first);

    // In use: not moved.
    {
        StoreLock held(anna->dbPath);
        QCOMPARE(held.take(), StoreLock::State::Taken);
        QVERIFY(!roster.remove(*anna, &error));
        QVERIFY(QFileInfo::exists(anna->dbPath));
    }
    QVERIFY2(roster.remove(*anna, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(anna->dbPath));
    QVERIFY(QFileInfo::exists(app.filePath(u"removed/anna/math.mdb"_s)));
    QVERIFY(!QFileInfo::exists(app.filePath(u"removed/anna/math.mdb.lock"_s)));
    // Made again and removed again, both removed folders stay.
    const auto again = roster.findOrCreate(u"Anna"_s, &error);
    QVERIFY(again && roster.remove(*again, &error));
    QVERIFY(QFileInfo::exists(app.filePath(u"removed/anna-2/math.mdb"_s)));
    QVERIFY(!roster.remove(roster.learners().first(), &error));
    QCOMPARE(sha256(app.dbPath()), first);
    QCOMPARE(roster.count(), 2);
}

// Two learners at once each hold the lock of their own database; the same learner twice is
// refused.
void TestLearners::aLockPerLearner()
{
    TempAppDir app;
    QVERIFY(app.isValid());
    LearnerRoster roster(app.path(), app.dbPath());
    QString error;
    const auto anna = roster.findOrCreate(u"Anna"_s, &error);
    QVERIFY(anna);
    StoreLock first(app.dbPath()), second(anna->dbPath), again(anna->dbPath);
    QCOMPARE(first.take(), StoreLock::State::Taken);
    QCOMPARE(second.take(), StoreLock::State::Taken);
    QCOMPARE(again.take(), StoreLock::State::HeldHere);
}

// New learners start from the database as it ships: beside an installed program that is the
// shipped file; a copy with one folder has only its own.
void TestLearners::newLearnersTemplate_data()
{
    QTest::addColumn<bool>("userCopy");
    QTest::addColumn<QString>("templateDb");
    QTest::newRow("installed") << true << u"/usr/share/nivra-math/math.mdb"_s;
    QTest::newRow("one folder") << false << u"/home/kid/nivra/math.mdb"_s;
}

void TestLearners::newLearnersTemplate()
{
    QFETCH(bool, userCopy);
    QFETCH(QString, templateDb);
    AppFolders folders;
    folders.appDir = userCopy ? u"/usr/share/nivra-math"_s : u"/home/kid/nivra"_s;
    folders.dataDir = u"/home/kid/nivra"_s;
    folders.userCopy = userCopy;
    QCOMPARE(newLearnerTemplate(folders), templateDb);
}

void TestLearners::classReport()
{
    TempAppDir app;
    QTemporaryDir pupil, empty, out;
    QVERIFY(app.isValid() && pupil.isValid() && empty.isValid());
    LearnerRoster roster(app.path(), app.dbPath());
    QString error;
    const auto anna = roster.findOrCreate(u"=Anna"_s, &error);
    const auto ben = roster.findOrCreate(u"Ben, Jr."_s, &error);
    QVERIFY(anna && ben);
    const qint64 noon = QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toSecsSinceEpoch();
    QVERIFY(runSql(anna->dbPath, attemptsSql(4, 3, noon)));
    // A pupil's own data folder, and a damaged database beside them.
    QVERIFY(QFile::copy(app.dbPath(), pupil.filePath(u"math.mdb"_s)));
    QVERIFY(runSql(pupil.filePath(u"math.mdb"_s),
                   u"UPDATE Table1 SET Name = 'Cleo';"_s + attemptsSql(2, 0, noon - 86400)));
    QVERIFY(QDir().mkpath(app.filePath(u"learners/broken"_s)));
    QFile broken(app.filePath(u"learners/broken/math.mdb"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
    broken.close();

    QStringList missing;
    const QList<Learner> learners =
        classLearners(app.path(), {pupil.path(), empty.path(), app.path()}, &missing);
    QCOMPARE(missing, QStringList{empty.path()});
    const QList<ClassReportRow> rows = readClassReport(learners, QDate(2026, 3, 5));
    QStringList lines;
    for (const ClassReportRow &row : rows)
        lines << u"%1|%2|%3|%4|%5|%6|%7"_s.arg(row.learner.name)
                     .arg(row.answered)
                     .arg(shareRight(row))
                     .arg(row.known)
                     .arg(row.toPractise)
                     .arg(row.lastDay.toString(Qt::ISODate),
                          row.problem.isEmpty() ? u"read"_s : u"problem"_s);
    QCOMPARE(lines, QStringList({u"First learner|0||0|0||read"_s,
                                 u"=Anna|4|75|1|0|2026-03-04|read"_s, u"Ben, Jr.|0||0|0||read"_s,
                                 u"broken|0||0|0||problem"_s, u"Cleo|2|0|0|1|2026-03-03|read"_s}));

    const QString csv = out.filePath(u"class.csv"_s);
    QCOMPARE(runClassReportCommand(app.path(), {pupil.path(), empty.path()}, csv, &error), 0);
    const QString text = QString::fromUtf8(fileBytes(csv));
    QVERIFY2(text.startsWith(u"Learner,Problems answered,Share right (%),Facts known,Facts to "
                             "practise,Last day practised,Problem,Database\r\n"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"\r\n'=Anna,4,75,1,0,2026-03-04,,"_s), qPrintable(text));
    QVERIFY(text.contains(u"\r\n\"Ben, Jr.\",0,,0,0,,,"_s));
    QVERIFY(text.contains(u"\r\nbroken,,,,,,"_s));
    QVERIFY(text.contains(u"no math.mdb and no learners folder in "_s + empty.path()));
    QCOMPARE(text.count(u"\r\n"_s), 7);
    // Only read: nothing beside the databases.
    QCOMPARE(QDir(anna->folder).entryList(QDir::Files),
             QStringList({u"math.mdb"_s, u"name.txt"_s}));
}

void TestLearners::classReportPdf()
{
    TempAppDir app;
    QTemporaryDir out;
    QVERIFY(app.isValid());
    LearnerRoster roster(app.path(), app.dbPath());
    QString error;
    for (const QString &name : {u"Anna"_s, u"Ben"_s})
        QVERIFY(roster.findOrCreate(name, &error));
    const QString pdf = out.filePath(u"class.pdf"_s);
    QCOMPARE(runClassReportCommand(app.path(), {}, pdf, &error), 0);
    const QByteArray bytes = fileBytes(pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    // The summary, then a page per learner.
    static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(QString::fromLatin1(bytes).count(page), 4);
    // A file that cannot be written is said so, and nothing is left behind.
    QCOMPARE(runClassReportCommand(app.path(), {}, out.filePath(u"none/class.pdf"_s), &error), 2);
    QVERIFY(!error.isEmpty());
}

namespace {

// One page of a PDF as pdftoppm draws it, blurred; null when it could not.
QImage renderedPage(const QString &pdf, int page, const QString &prefix)
{
    QProcess render;
    render.start(u"pdftoppm"_s, {u"-r"_s, u"80"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                 QString::number(page), u"-singlefile"_s, u"-png"_s, pdf, prefix});
    if (!render.waitForFinished() || render.exitCode() != 0)
        return {};
    // Shrunk four times over, edges that fall a little differently as lines or as pictures
    // blur into the same pixels.
    const QImage shot(prefix + u".png"_s);
    return shot.scaled(shot.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// How far two pictures of the same size differ, on average per pixel and channel (0 to 255).
double meanDifference(const QImage &a, const QImage &b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

} // namespace

// A learner's page of the class report, its grids and charts drawn straight onto the page,
// looks as the learner's own printed report with its pictures.
void TestLearners::classReportPageLooksAsThePrintedReport()
{
    TempAppDir app;
    QTemporaryDir out;
    QVERIFY(app.isValid() && out.isValid());
    const qint64 noon = QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toSecsSinceEpoch();
    QString misses = u"BEGIN;"_s;
    for (int i = 0; i < 6; ++i)
        misses += u"INSERT INTO Attempts (problem, library, type, num1, num2, answer, right, "
                  "asked_at, seconds) VALUES (1, 'Times', 'time', '%1', '8', '0', %2, %3, 3.0);"_s
                      .arg(3 + i)
                      .arg(i % 2)
                      .arg(noon - 86400 * (i % 3));
    QVERIFY(runSql(app.dbPath(), attemptsSql(4, 3, noon) + misses + u"COMMIT;"_s));
    const QDate today(2026, 3, 5);
    const QList<ClassReportRow> rows =
        readClassReport(classLearners(app.path(), {}, nullptr), today);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().problem.isEmpty(), qPrintable(rows.first().problem));
    const QString classPdf = out.filePath(u"class.pdf"_s);
    QString error;
    QVERIFY2(writeClassReportPdf(rows, classPdf, today, &error), qPrintable(error));

    PrintSurface own;
    composeProgressDocument(own, rows.first().report, rows.first().learner.name, today);
    const QString ownPdf = out.filePath(u"own.pdf"_s);
    QVERIFY2(own.printToPdf(ownPdf), qPrintable(own.lastError()));

    const QImage page = renderedPage(classPdf, 2, out.filePath(u"class"_s));
    const QImage expected = renderedPage(ownPdf, 1, out.filePath(u"own"_s));
    QVERIFY(!page.isNull() && !expected.isNull());
    QCOMPARE(page.size(), expected.size());
    QImage blank(expected.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Drawn as lines or as pictures, the grids and charts cover the same pixels but for their
    // edges and the shading of their words: the page is much nearer the printed report than
    // the printed report is to a blank page.
    const double apart = meanDifference(page, expected);
    const double figures = meanDifference(expected, blank);
    QVERIFY2(apart < figures / 4, qPrintable(u"%1 against %2"_s.arg(apart).arg(figures)));
}

QTEST_MAIN(TestLearners)
#include "tst_learners.moc"
