// The learner picker: a big button per learner with their name as typed and their
// character's face, the keyboard, New learner, and renaming and removing behind a parent's Yes.
#include "frmlearners.h"
#include "learnerfixture.h"
#include "learnerroster.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace nivra;
using namespace nivra::test;

namespace {

// The faces come from the shipped folder; the temporary folder of each test holds the learners'
// data.
QString characterDir()
{
    return QDir(shippedAppDir()).filePath(u"characters"_s);
}

// Reads the names off the labels inside the buttons, in button order, so a test sees what the
// picker shows and not what the roster holds.
QStringList names(const frmLearners &picker)
{
    QStringList out;
    for (QPushButton *b : picker.learnerButtons())
        out << b->findChild<QLabel *>(u"lblLearnerName"_s)->text();
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// starts with the same two learners in a folder of its own.
class TestFrmLearners : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonsShowNamesAndFaces();
    void keys_data();
    void keys();
    void doubleClickChoosesOnce();
    void newLearnerIsMadeAndChosen();
    void renameAsksAParent_data();
    void renameAsksAParent();
    void removeMovesTheFolder();

private:
    // The roster works on files inside this folder, so the folder is made first and dropped last.
    std::unique_ptr<TempAppDir> m_app;
    std::unique_ptr<LearnerRoster> m_roster;
    // The pickers use this very object: tests fill answers and inputs after building a picker,
    // then read from asked what was put to the user.
    ScriptedDialogs m_dialogs;
};

// Leaves Tom as the first learner and a second one whose name has tags and an ampersand, which
// would show at once if a name were taken as markup.
void TestFrmLearners::init()
{
    m_app = std::make_unique<TempAppDir>();
    QVERIFY(m_app->isValid());
    QVERIFY(runSql(m_app->dbPath(), u"UPDATE Table1 SET Name = 'Tom', Agent = 'merlin'"_s));
    m_roster = std::make_unique<LearnerRoster>(m_app->path(), m_app->dbPath());
    QString error;
    const auto bo = m_roster->findOrCreate(u"<b>Bo</b> & Al"_s, &error);
    QVERIFY2(bo, qPrintable(error));
    // A character other than Tom's, so that the two faces can be told apart.
    QVERIFY(runSql(bo->dbPath, u"UPDATE Table1 SET Agent = 'peedy'"_s));
    // Drops the replies and recorded questions of the row before.
    m_dialogs = ScriptedDialogs();
}

void TestFrmLearners::cleanup()
{
    m_roster.reset();
    m_app.reset();
}

void TestFrmLearners::buttonsShowNamesAndFaces()
{
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    picker.resize(1024, 600);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(names(picker), QStringList({u"Tom"_s, u"<b>Bo</b> & Al"_s}));
    // The faces may come after the window is shown, so this runs the event loop until they are
    // ready; the pixmaps are read only after it.
    QTRY_VERIFY(picker.facesReady());
    QImage faces[2];
    for (int i = 0; i < 2; ++i) {
        QPushButton *b = picker.learnerButtons().at(i);
        auto *name = b->findChild<QLabel *>(u"lblLearnerName"_s);
        // The label's text() is the same in either format, so comparing names would not notice
        // tags drawn as bold type.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        // A font set in points reports -1 pixels and the other way round, so either may satisfy
        // this. Points are converted at 96 dpi: 12 pt * 96 / 72 = 16 pixels.
        QVERIFY(name->font().pixelSize() >= 16 || name->font().pointSizeF() * 96 / 72 >= 16);
        QVERIFY(b->height() >= 40);
        QCOMPARE(b->accessibleName(), name->text());
        faces[i] = b->findChild<QLabel *>(u"lblLearnerFace"_s)->pixmap().toImage();
        QVERIFY(!faces[i].isNull());
    }
    // Each learner's own character: merlin and peedy do not look alike.
    QVERIFY(faces[0] != faces[1]);
    QVERIFY(picker.cmdNewLearner->height() >= 40);
    for (QPushButton *b : picker.findChildren<QPushButton *>())
        QVERIFY2(b->height() >= 40, qPrintable(b->text()));
}

void TestFrmLearners::keys_data()
{
    // The keys are pressed in list order, starting from the focus the picker sets itself: Enter
    // alone takes Tom.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("chosen"); // "" for none
    QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << u"Tom"_s;
    // Past Tom's Rename; his Remove is off, the first learner staying where he is.
    QTest::newRow("Right twice, Enter")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Enter} << u"<b>Bo</b> & Al"_s;
    // Tab makes the same two steps as Right: from Tom to his Rename, then to the second learner.
    QTest::newRow("Tab twice, Enter")
        << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << u"<b>Bo</b> & Al"_s;
    QTest::newRow("there and back")
        << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << u"Tom"_s;
    QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << QString();
}

void TestFrmLearners::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, chosen);
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.activateWindow();
    QSignalSpy finished(&picker, &frmLearners::finished);
    // The focus is looked up anew for each key, since an arrow or Tab moves it; with no focus
    // widget the key goes to the picker itself.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                    : static_cast<QWidget *>(&picker),
                        Qt::Key(key));
    QCOMPARE(finished.size(), 1);
    // No choice becomes an empty string, which is what the Escape row expects.
    QCOMPARE(picker.choice() ? picker.choice()->name : QString(), chosen);
    QVERIFY(m_dialogs.asked.isEmpty());
}

void TestFrmLearners::doubleClickChoosesOnce()
{
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy finished(&picker, &frmLearners::finished);
    QPushButton *bo = picker.learnerButtons().at(1);
    // The first click decides. The double-click and the click on Tom that follow must neither
    // change the choice nor emit finished again.
    QTest::mouseClick(bo, Qt::LeftButton);
    QTest::mouseDClick(bo, Qt::LeftButton);
    QTest::mouseClick(picker.learnerButtons().at(0), Qt::LeftButton);
    // Closing it afterwards (Alt+F4) changes nothing.
    picker.close();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(picker.choice()->name, u"<b>Bo</b> & Al"_s);

    // Closed without a click, a picker still finishes once, but with no choice.
    frmLearners closed(*m_roster, m_dialogs, characterDir());
    closed.show();
    QSignalSpy left(&closed, &frmLearners::finished);
    closed.close();
    QCOMPARE(left.size(), 1);
    QVERIFY(!closed.choice());
}

void TestFrmLearners::newLearnerIsMadeAndChosen()
{
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    QSignalSpy finished(&picker, &frmLearners::finished);
    // A null string plays the part of a cancelled name box.
    m_dialogs.inputs = {QString()};
    picker.cmdNewLearner->click();
    QCOMPARE(finished.size(), 0); // cancelled
    m_dialogs.inputs = {u" Zoë "_s};
    picker.cmdNewLearner->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(picker.choice()->name, u"Zoë"_s);
    QVERIFY(QFileInfo::exists(picker.choice()->dbPath));
    // The trimmed name must be in the new learner's own database too, not only in the roster.
    QCOMPARE(storedValue(picker.choice()->dbPath, u"SELECT Name FROM Table1"_s), u"Zoë"_s);
    QCOMPARE(m_dialogs.asked.last().maxLength, kMaxNameLength);
    QCOMPARE(m_roster->count(), 3);
}

// Each row gives the parent's reply, what is then typed (null for cancelled) and the name the
// second learner must end up with.
void TestFrmLearners::renameAsksAParent_data()
{
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("No") << QList<Dialogs::Answer>{Dialogs::Answer::No} << u"Robin"_s
                        << u"<b>Bo</b> & Al"_s;
    QTest::newRow("Yes, then a name")
        << QList<Dialogs::Answer>{Dialogs::Answer::Yes} << u"Robin"_s << u"Robin"_s;
    QTest::newRow("Yes, then cancelled")
        << QList<Dialogs::Answer>{Dialogs::Answer::Yes} << QString() << u"<b>Bo</b> & Al"_s;
    // TOM equals Tom but for letter case, so the rename is refused and the old name stays.
    QTest::newRow("Yes, then the other's name")
        << QList<Dialogs::Answer>{Dialogs::Answer::Yes} << u"TOM"_s << u"<b>Bo</b> & Al"_s;
}

void TestFrmLearners::renameAsksAParent()
{
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    // Replies are set before the click, because the questions are asked and answered within
    // click().
    m_dialogs.answers = answers;
    m_dialogs.inputs = {typed};
    // Each learner's Rename shares a parent with their big button, so going through the parent
    // finds the right one.
    picker.learnerButtons()
        .at(1)
        ->parentWidget()
        ->findChild<QPushButton *>(u"cmdRename"_s)
        ->click();
    // The parent's question comes first, before any name box, and No is its default, so a stray
    // Enter renames nobody.
    QCOMPARE(m_dialogs.asked.first().buttons, Dialogs::Buttons::YesNoDefaultNo);
    QVERIFY(m_dialogs.asked.first().text.contains(u"<b>Bo</b> & Al"_s));
    QCOMPARE(names(picker).last(), name);
    QCOMPARE(m_roster->learners().last().name, name);
    QVERIFY(!picker.choice());
}

void TestFrmLearners::removeMovesTheFolder()
{
    frmLearners picker(*m_roster, m_dialogs, characterDir());
    // Kept now, because the learner is gone from the roster after the removal.
    const QString db = m_roster->learners().last().dbPath;
    // Finds the button afresh on each call, so no pointer is held across a removal that changes
    // the rows.
    auto removeOf = [&](int i) {
        return picker.learnerButtons().at(i)->parentWidget()->findChild<QPushButton *>(
            u"cmdRemove"_s);
    };
    // The first learner's database stays where it is.
    QVERIFY(!removeOf(0)->isEnabled());
    m_dialogs.answers = {Dialogs::Answer::No};
    removeOf(1)->click();
    QVERIFY(QFileInfo::exists(db));
    m_dialogs.answers = {Dialogs::Answer::Yes};
    removeOf(1)->click();
    QVERIFY(!QFileInfo::exists(db));
    // Removing moves the learner's folder here, so one folder must have arrived.
    QCOMPARE(QDir(m_roster->removedDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(names(picker), QStringList{u"Tom"_s});
}

// Makes the QApplication that the widgets need, then runs the private slots as tests.
QTEST_MAIN(TestFrmLearners)
#include "tst_frmlearners.moc"
