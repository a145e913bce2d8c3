// The main window on the real store and the real character service (silent): start-up,
// greetings and goodbyes by the hour, the first run, renaming, the activation protocol, the
// Edit cloud, hiding the character, Exit, the menus, help and the about box.
#include "contextids.h"
#include "database.h"
#include "firstpaint.h"
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmabout.h"
#include "frmedit.h"
#include "frmprint.h"
#include "frmselctlibrary.h"
#include "frmspeaks.h"
#include "frmtest.h"
#include "helpviewer.h"
#include "maincommands.h"
#include "qtdialogs.h"
#include "random.h"
#include "sound.h"
#include "startup.h"
#include "testrun.h"
#include "tutortrace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

using Fixture = test::Form1Fixture;

// Opens the window named as the rows name it over the main window; null for another name.
QWidget *openOver(Form1 &form, const QString &name)
{
    // Show first, ask afterwards: the accessor is read once the window has been opened.
    if (name == u"library"_s) {
        form.showLibrarySelection();
        return form.librarySelection();
    }
    if (name == u"editor"_s) {
        form.showLibraryEditor();
        return form.libraryEditor();
    }
    if (name == u"bigTest"_s) {
        form.showBigTest();
        return form.bigTest();
    }
    if (name == u"speaks"_s) {
        form.showStoryWindow();
        return form.storyWindow();
    }
    // Callers check the result, so a misspelled name in a row fails the test and does not run it
    // with no window open.
    return nullptr;
}

} // namespace

// Most tests follow one pattern: build a Fixture, open() the window, empty the record with
// requests(), act, and compare requests() again, which hands over what was asked of the character
// since the last call. Leaving by Exit sets an override cursor for the whole application, so the
// tests that do so take it off again lest it reach the next test.
class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void greeting_data();
    void greeting();
    void goodbye_data();
    void goodbye();
    void firstRun_data();
    void firstRun();
    void ksTypedIsWelcomedAgain();
    void rename_data();
    void rename();
    void namesAreCappedWhereTyped_data();
    void namesAreCappedWhereTyped();
    void answerBoxTakesTwentyCharacters_data();
    void answerBoxTakesTwentyCharacters();
    void activation_data();
    void activation();
    void editCloud_data();
    void editCloud();
    void hiddenStaysHidden();
    void exitMarksOnlyTheTestSet();
    void exitFailureResetsWholeTable();
    void exitPastADeletedProblem();
    void exitEnds_data();
    void exitEnds();
    void changeLearnerEndsAsExit_data();
    void changeLearnerEndsAsExit();
    void closingLeavesByExit_data();
    void closingLeavesByExit();
    void exitMnemonicOfTheWindowOnTop_data();
    void exitMnemonicOfTheWindowOnTop();
    void ownBoxesAreNotActivation_data();
    void ownBoxesAreNotActivation();
    void returnApologyOnce_data();
    void returnApologyOnce();
    void unknownCharacterLoadsNothing();
    void faultyCharacterFile_data();
    void faultyCharacterFile();
    void startUpFailure();
    void menus();
    void feedbackPicture_data();
    void feedbackPicture();
    void cloudPictures();
    void helpAndAbout();
    void printPreviewComesBackHere();
    void helpPath_data();
    void helpPath();
    void commandLine();
    void balloonKeepsOffTheControls();
    void learnerNameIsSpokenAsTyped();
    void startUpWaitsForTheFirstPaint();
    void picturesShowAtTheirLabelsSize();
};

void TestForm1::greeting_data()
{
    // The hours stand on both sides of each change: 11 is still morning, 12 and 17 are afternoon
    // and 18 is evening. The blank at the end of each text belongs to the speech and is compared
    // too.
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("text");
    QTest::newRow("11") << 11 << "Good morning Sam How are you this fine morning? ";
    QTest::newRow("12") << 12 << "Good afternoon Sam How are you this afternoon? ";
    QTest::newRow("17") << 17 << "Good afternoon Sam How are you this afternoon? ";
    QTest::newRow("18") << 18 << "Good evening Sam How are you on this glorious evening? ";
}

void TestForm1::greeting()
{
    QFETCH(int, hour);
    QFETCH(QString, text);
    Fixture f(hour);
    f.open();
    // Compared as one list, so the order counts and an extra request fails: the character appears,
    // greets by gesture, then by name, and last explains how to start.
    QCOMPARE(f.requests(),
             (QStringList{u"show"_s, u"play greet"_s, u"speak "_s + text,
                          u"speak Lets get started learning math. To take the entire test, click "
                          "on the start test clowd, on the main control island.  Or choose a "
                          "specific test, by clicking the library cloud."_s}));
    QCOMPARE(f.trace->handle.balloonStyle(), 0x0220000Eu);
    // A profile that already holds a name opens no box at start-up.
    QVERIFY(f.dialogs.asked.isEmpty());
    // Start-up loads the whole problem table. The Exit tests below rely on this number when they
    // expect 663 marked problems.
    QCOMPARE(f.form->Data2().rowCount(), 663);
    QVERIFY(!f.form->state().get(F::Date1).isEmpty());
}

void TestForm1::goodbye_data()
{
    // The same border hours as for the greeting. The morning text names the morning, the afternoon
    // one does not repeat its own, and from 18 on the wording is a different one altogether.
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("text");
    QTest::newRow("11") << 11
                        << "Goodbye  Sam.  Have a great day. It was fun playing with you this "
                           "morning. Come back soon to play Nivra Math.  You did a great job.";
    QTest::newRow("12") << 12
                        << "Goodbye  Sam.  Have a great afternoon. It was fun playing with you. "
                           "Come back soon to play Nivra Math.  You did a great job.";
    QTest::newRow("17") << 17
                        << "Goodbye  Sam.  Have a great afternoon. It was fun playing with you. "
                           "Come back soon to play Nivra Math.  You did a great job.";
    QTest::newRow("18") << 18
                        << "Good night Sam. Sleep tight. Stay warm and dry until the fourth of "
                           "July. And Don't forget to come back tomorrow and play Nivra Math";
}

void TestForm1::goodbye()
{
    QFETCH(int, hour);
    QFETCH(QString, text);
    Fixture f(hour);
    f.open();
    f.requests();
    f.form->Command1->click();
    // "show" comes first, so a hidden character is there to say goodbye; "stopAll" then clears
    // what it was still doing, or the goodbye would wait behind it.
    QCOMPARE(f.requests(), (QStringList{u"show"_s, u"stopAll"_s, u"play Wave"_s, u"speak "_s + text,
                                        u"play Hide"_s}));
    // This mark records that the goodbye has begun. In a window that nobody has left it still
    // reads "txtBye", as exitMnemonicOfTheWindowOnTop checks.
    QCOMPARE(f.form->state().get(F::txtBye), u"Bye"_s);
    QVERIFY(f.form->Timer2.isActive());
    // The program does not end with the click: the timer leaves 15 seconds for the goodbye. Tests
    // that want the end itself restart it with one millisecond.
    QCOMPARE(f.form->Timer2.interval(), 15000);
    QApplication::restoreOverrideCursor();

    // Pressed again during the goodbye, Exit neither says it again nor puts the end off.
    f.form->Timer2.stop();
    // The timer was stopped by hand just before, so if the button, the menu command or closing the
    // window started it again, isActive() below would show it.
    f.form->Command1->click();
    f.form->mnuEnd->trigger();
    f.form->close();
    QCOMPARE(f.requests(), QStringList());
    QVERIFY(!f.form->Timer2.isActive());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestForm1::firstRun_data()
{
    // The answers for the name box, in order. One entry is what was typed, possibly nothing; an
    // empty list stands for a cancelled box.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lastSpeech");
    const QString snaggle =
        u"You did not enter your name.  I will call you Snaggle Snoot which in my language stands "
        "for all knowing one. You may change this name in the future my clicking on the name "
        "button located on the control island. You may now begin a test by clicking on the start "
        "test button, or you may choose a specific library by clicking on the library button. "
        "These buttons are located up behind me on the control island.\""_s;
    QTest::newRow("typed name") << QStringList{u"Ann"_s} << "Ann"
                                << "Thank so much Ann . I have recorded your name into our system. "
                                   "You may change this name in the future my clicking on the "
                                   "options menu item. You may now begin a test by clicking on the "
                                   "start test cloud, or you may choose a specific library by "
                                   "clicking on the library cloud. These clouds are located up "
                                   "behind me on the control island.";
    QTest::newRow("empty") << QStringList{u""_s} << "Snaggle Snoot" << snaggle;
    QTest::newRow("cancelled") << QStringList{} << "Snaggle Snoot" << snaggle;
    QTest::newRow("Snaggle Snoot typed")
        << QStringList{u"Snaggle Snoot"_s} << "Snaggle Snoot" << snaggle;
}

void TestForm1::firstRun()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, name);
    QFETCH(QString, lastSpeech);
    QCOMPARE(lastSpeech.size() == 407, name == u"Snaggle Snoot"_s);
    Fixture f(9, QString()); // the shipped profile: "ks"
    f.dialogs.inputs = typed;
    f.open();
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.dialogs.asked.at(0).text, u"Please Enter Your Name"_s);
    QCOMPARE(f.dialogs.asked.at(0).title, u" Nivra Requests"_s);
    const QStringList r = f.requests();
    // These seven are the same in all rows: the welcome, the request for a name, then the
    // character moves and points to the box. What follows depends on the answer.
    QCOMPARE(r.mid(0, 7),
             (QStringList{u"show"_s, u"play greet"_s,
                          u"speak Welcome To Larkmoor Software's Nivra Math interactive math "
                          "tutor.  My name is Nivra."_s,
                          u"speak Please enter your name in the box that I have created for you."_s,
                          u"moveTo 250,200"_s, u"play GestureRight"_s, u"play Write"_s}));
    QCOMPARE(r.last(), u"speak "_s + lastSpeech);
    QCOMPARE(r.contains(u"play Announce"_s), name == u"Snaggle Snoot"_s);
    QCOMPARE(f.name(), name);
}

// "ks" is the name in the shipped profile and the sign of a first run. A learner who types just
// that is stored under it, so the next start takes the profile for a fresh one and asks again.
void TestForm1::ksTypedIsWelcomedAgain()
{
    Fixture f(9, QString());
    f.dialogs.inputs = {u"ks"_s};
    f.open();
    QCOMPARE(f.name(), u"ks"_s);
    // The first window has to go before a second is opened on the same database. The dialogs
    // object stays, so asked holds the boxes of both starts, two in all.
    f.form.reset();
    f.dialogs.inputs = {u"Kim"_s};
    f.open();
    QCOMPARE(f.dialogs.asked.size(), 2);
    QCOMPARE(f.name(), u"Kim"_s);
}

void TestForm1::rename_data()
{
    // Both an empty answer and "0" keep the old name.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << ""
                           << "Sam";
    QTest::newRow("zero") << "0"
                          << "Sam";
    QTest::newRow("new name") << "Bo"
                              << "Bo";
}

void TestForm1::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Fixture f;
    f.open();
    f.requests();
    f.dialogs.inputs = {typed};
    f.form->mnuFriend->trigger();
    QCOMPARE(f.dialogs.asked.last().text, u"Enter Your Name Here"_s);
    QCOMPARE(f.dialogs.asked.last().title, u"Nivra's New Friend "_s);
    // The part common to all rows: the character moves aside and points before the box opens. The
    // thanks and the way back to 10,200 follow only when the name really changed.
    QStringList expected{u"stopAll"_s, u"moveTo 200,175"_s,
                         u"speak Welcome New Friend To Nivra Math.  Type in your name in the box "
                         "that I have provided for you."_s,
                         u"play GestureRight"_s};
    if (name != u"Sam"_s)
        expected << u"speak Thank You Bo. It will be fun learning math problems with you."_s
                 << u"moveTo 10,200"_s;
    QCOMPARE(f.requests(), expected);
    QCOMPARE(f.form->state().txtName.text(), name);
    QCOMPARE(f.sound.count(), 0); // the menu command has no pop
    QCOMPARE(f.name(), name);     // stored at once: a program killed before Exit keeps it
    f.form->close();              // leaves by Exit, which stores the profile again
    QApplication::restoreOverrideCursor();
    // Exit stores the profile once more; this makes sure that the second writing carries the new
    // name and does not bring back the one read at start-up.
    QCOMPARE(f.name(), name);
}

void TestForm1::namesAreCappedWhereTyped_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QString>("typed");
    // Exactly at the limit: 9 + 10 + 10 + 8 letters and 3 blanks make 40. With one more letter the
    // cut is the smallest possible, and only the "x" may go.
    const QString forty = u"Alexandra Marguerite Wilhelmina Ottoline"_s;
    QTest::newRow("first run, 10,000 characters") << true << QString(10000, u'n');
    QTest::newRow("first run, 41 characters") << true << forty + u'x';
    QTest::newRow("first run, 40 characters") << true << forty;
    QTest::newRow("rename, 10,000 characters") << false << QString(10000, u'n');
    QTest::newRow("rename, 41 characters") << false << forty + u'x';
    QTest::newRow("rename, 40 characters") << false << forty;
}

// The box takes 40 characters; a longer answer (as a box of another kind could give) is cut
// there, in the stored profile, the speech and every printed page.
void TestForm1::namesAreCappedWhereTyped()
{
    QFETCH(bool, firstRun);
    QFETCH(QString, typed);
    QCOMPARE(MainCommands::MaxNameLength, 40);
    // The second argument is a statement run on the profile. A null one leaves the shipped
    // profile, whose name leads to the first-run question.
    Fixture f(9, firstRun ? QString() : u"UPDATE Table1 SET Name = 'Sam'"_s);
    if (firstRun)
        f.dialogs.inputs = {typed};
    f.open();
    // On a first run open() itself asks for the name, so the answer had to be ready before it.
    // Here the start asks nothing, and the answer is laid out just before the menu command.
    if (!firstRun) {
        f.dialogs.inputs = {typed};
        f.form->mnuFriend->trigger();
    }
    QCOMPARE(f.dialogs.asked.last().kind, u"input"_s);
    // The box is told the limit as well, so a real one stops the typing there. The scripted one
    // hands back the longer text, which tests the cut behind it.
    QCOMPARE(f.dialogs.asked.last().maxLength, 40);
    const QString name = typed.left(40);
    QCOMPARE(f.form->state().txtName.text(), name);
    QCOMPARE(f.name(), name);
    const QStringList r = f.requests();
    // The two ways thank in different words, and the first has a blank before the full stop.
    // Including the stop matters: a name spoken beyond its 40th character would put another letter
    // in its place.
    const QString thanks = firstRun ? u"speak Thank so much "_s + name + u" . "_s
                                    : u"speak Thank You "_s + name + u". "_s;
    QVERIFY(
        std::any_of(r.begin(), r.end(), [&](const QString &s) { return s.startsWith(thanks); }));
}

void TestForm1::answerBoxTakesTwentyCharacters_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typed") << u"typed"_s;
    QTest::newRow("pasted") << u"pasted"_s;
    QTest::newRow("digit pad") << u"pad"_s;
}

void TestForm1::answerBoxTakesTwentyCharacters()
{
    QFETCH(QString, how);
    Fixture f;
    f.open();
    auto *box = f.form->findChild<QLineEdit *>(u"txtSpell"_s);
    QVERIFY(box);
    QCOMPARE(box->maxLength(), 20);
    // Twenty-five digits, five more than fit, so 12345678901234567890 is what must remain.
    const QString digits = u"1234567890123456789012345"_s;
    if (how == u"typed") {
        QTest::keyClicks(box, digits);
    } else if (how == u"pasted") {
        QGuiApplication::clipboard()->setText(digits);
        box->paste();
        // Some platforms offer no working clipboard; the paste then leaves the box empty, which
        // says nothing about its limit.
        if (box->text().isEmpty())
            QSKIP("no clipboard on this platform");
    } else {
        // The pad is clicked digit by digit through the test run, so no key events reach the box:
        // the limit has to hold on this way too.
        for (int i = 0; i < digits.size(); ++i)
            f.form->testRun().digitPad().click(digits.at(i).digitValue());
    }
    QCOMPARE(box->text(), digits.left(20));
    // The box and the state are two places for one answer; a cut in only one of them would have
    // the tutor judge something other than what the child sees.
    QCOMPARE(f.form->state().get(TutorState::txtSpell), digits.left(20));
    // An answer set from elsewhere is cut the same way.
    QCOMPARE(f.form->testRun().answerEdited(digits), digits.left(20));
    // answerEdited hands back the cut text and also keeps it, so both results are checked.
    QCOMPARE(f.form->state().get(TutorState::txtSpell), digits.left(20));
}

void TestForm1::activation_data()
{
    // The position tells which window or box the character was moved aside for, and so which
    // apology goes with its return. An empty expected list means that activating the window brings
    // no request at all.
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("txtPosition") << "txtPosition" << QStringList{};
    QTest::newRow("Cal") << "Cal" << QStringList{};
    // The one position from which it comes home without a word.
    QTest::newRow("Speaks") << "Speaks" << QStringList{u"moveTo 10,200"_s};
    QTest::newRow("PositionTest") << "PositionTest"
                                  << QStringList{u"play Surprised"_s,
                                                 u"speak Oops!, there I go again. Pardon me."_s,
                                                 u"moveTo 10,200"_s};
    QTest::newRow("Position2") << "Position2"
                               << QStringList{u"play Surprised"_s,
                                              u"speak Good grief! I am in the way again. There is "
                                              "just no place to float on this screen."_s,
                                              u"moveTo 10,200"_s};
    QTest::newRow("Position3") << "Position3"
                               << QStringList{u"play Surprised"_s,
                                              u"speak Oops, sorry, I am in the way"_s,
                                              u"moveTo 10,200"_s};
    QTest::newRow("PositionAgents")
        << "PositionAgents"
        << QStringList{u"play GetAttention"_s, u"speak Okay, lets get back to work."_s,
                       u"moveTo 10,200"_s};
    QTest::newRow("other") << "Elsewhere" << QStringList{};
}

void TestForm1::activation()
{
    QFETCH(QString, position);
    QFETCH(QStringList, expected);
    Fixture f;
    f.open();
    f.requests();
    f.form->state().set(F::txtPosition, position);
    f.activate();
    QCOMPARE(f.requests(), expected);
    // A return ends in "Cal", itself one of the silent positions; that is why the second
    // activation below brings nothing. A position without a reaction is left as it was.
    QCOMPARE(f.form->state().get(F::txtPosition), expected.isEmpty() ? position : u"Cal"_s);
    f.activate(); // a second activation says nothing
    QCOMPARE(f.requests(), QStringList{});
}

void TestForm1::editCloud_data()
{
    // Where the character stands decides whether it must step aside: from "Cal" or "txtPosition"
    // it apologises and ends in "Position2", while in "Position3" it is already out of the way and
    // stays.
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("after");
    QTest::newRow("Cal")
        << "Cal"
        << QStringList{u"stopAll"_s, u"show"_s, u"play Surprised"_s,
                       u"speak Oops, sorry, I'm in the way of the option buttons."_s,
                       u"moveTo 155,245"_s}
        << "Position2";
    QTest::newRow("txtPosition")
        << "txtPosition"
        << QStringList{u"stopAll"_s, u"show"_s, u"play Surprised"_s,
                       u"speak Goodness!, Look At Me, I'm in the way of the problem entry box."_s,
                       u"moveTo 155,245"_s}
        << "Position2";
    // The editor it opens shows the character first.
    QTest::newRow("Position3") << "Position3" << QStringList{u"stopAll"_s, u"show"_s}
                               << "Position3";
}

void TestForm1::editCloud()
{
    QFETCH(QString, position);
    QFETCH(QStringList, expected);
    QFETCH(QString, after);
    Fixture f;
    f.open();
    f.requests();
    f.form->state().set(F::txtPosition, position);
    // Set to 1 beforehand so that the 0 expected below proves a reset by the click and not just an
    // untouched start value.
    f.form->state().setFxlabWordEffect(1);
    // Raises the label's own signal by name, so the test needs neither a mouse nor the place of
    // the cloud on the screen.
    QMetaObject::invokeMethod(f.form->FXImage3, "clicked");
    QCOMPARE(f.requests(), expected);
    QCOMPARE(f.form->state().get(F::txtPosition), after);
    QCOMPARE(f.form->state().fxlabWordEffect(), 0);
    // One pop for the cloud. The menu command in rename makes none.
    QCOMPARE(f.sound.count(), 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (position == u"Cal"_s) {
        // The platform passing activation back while the editor is still up is no return.
        f.activate();
        QCOMPARE(f.requests(), QStringList{});
        // Back at the main window once the editor closed, the character floats home, once.
        f.form->libraryEditor()->cmdExit->click();
        // Lets the closing of the editor finish before the activations, which count as a return
        // only when no such window is up any more.
        QCoreApplication::processEvents();
        f.activate();
        f.activate();
        // The apology is filtered out and counted, since activation may also reach the window from
        // the platform itself. Three chances to apologise must still give one apology.
        QCOMPARE(f.requests()
                     .filter(u"speak Good grief! I am in the way again. There is just "
                             "no place to float on this screen."_s)
                     .size(),
                 1);
        QCOMPARE(f.form->state().get(F::txtPosition), u"Cal"_s);
    }
}

void TestForm1::hiddenStaysHidden()
{
    Fixture f;
    f.open();
    f.requests();
    f.form->mnuHide->trigger();
    // "stop" comes before "hide", so speech in progress does not go on after the character has
    // gone.
    QCOMPARE(f.requests(), (QStringList{u"stop"_s, u"hide"_s}));
    // The two menu entries take turns: whichever would change something is the one on view.
    QVERIFY(f.form->mnuShowNivra->isVisible() && !f.form->mnuHide->isVisible());
    f.activate();
    // Coming back to the window repeats "hide" and does not bring the character back; only the
    // menu command or Exit shows it again.
    QCOMPARE(f.requests(), (QStringList{u"hide"_s}));
    f.form->mnuShowNivra->trigger();
    QCOMPARE(f.requests(), (QStringList{u"show"_s}));
    QVERIFY(!f.form->mnuShowNivra->isVisible() && f.form->mnuHide->isVisible());
    f.form->mnuHide->trigger();
    f.requests();
    f.form->mnuEnd->trigger(); // Exit shows it for the goodbye
    QCOMPARE(f.requests().value(0), u"show"_s);
    QApplication::restoreOverrideCursor();
}

void TestForm1::exitMarksOnlyTheTestSet()
{
    Fixture f;
    f.open();
    // Narrows the loaded set from the whole table to one library, in shuffled order. Exit walks
    // over whatever set is loaded at that moment.
    QVERIFY(f.form->Data2().requery(Query::libraryShuffled(u"Division"_s)));
    f.dialogs.inputs = {u"Bea"_s};
    f.form->mnuFriend->trigger();
    f.form->Command1->click();
    QApplication::restoreOverrideCursor();
    // The pair of counts makes the proof: 156 marked problems belong to Division, and 156 are
    // marked in the whole table, so no problem outside the set was touched.
    QCOMPARE(
        test::storedValue(
            f.app.dbPath(),
            u"SELECT count(*) FROM Table2 WHERE elephant = 'Unanswered' AND week = 'Division'"_s),
        u"156"_s);
    QCOMPARE(
        test::storedValue(f.app.dbPath(), u"SELECT count(*) FROM Table2 WHERE elephant <> ''"_s),
        u"156"_s);
    QCOMPARE(f.name(), u"Bea"_s);
    // The single box is the one that asked for the new name, so Exit itself had nothing to report.
    QVERIFY(f.dialogs.asked.size() == 1); // no failure was reported
}

void TestForm1::exitFailureResetsWholeTable()
{
    Fixture f;
    f.open();
    f.requests();
    // A value pending on the set cannot be stored, so the walk over the set fails and every
    // problem of the table is reset instead.
    QVERIFY(f.form->Data2().requery(Query::libraryProblems(u"Addition"_s)));
    // Fails just the updates that set num1. The marks go into another column, so the reset of the
    // whole table can still succeed after the walk has failed.
    QVERIFY(f.db->exec(u"CREATE TRIGGER jam BEFORE UPDATE OF num1 ON Table2 BEGIN "
                       "SELECT RAISE(ABORT, 'disk full'); END;"_s));
    // Leaves a changed number waiting on the current problem. Storing it is what sets off the
    // trigger once Exit begins its walk.
    QVERIFY(f.form->state().Num1.setText(u"70"_s));
    f.form->Command1->click();
    QApplication::restoreOverrideCursor();
    // All 663 problems and not just those of Addition: this is how the fallback is told from a
    // walk that succeeded.
    QCOMPARE(test::storedValue(f.app.dbPath(),
                               u"SELECT count(*) FROM Table2 WHERE elephant = 'Unanswered'"_s),
             u"663"_s);
    // Skips "show" and "stopAll". After the failure the goodbye is a plain one that names no time
    // of day, but it is still said, and the mark below is set as usual.
    QCOMPARE(f.requests().mid(2, 2),
             (QStringList{u"play Wave"_s,
                          u"speak Goodbye  Sam.  It was fun playing with you. Come back soon to "
                          "play Nivra Math.  You did a great job."_s}));
    QCOMPARE(f.form->state().get(F::txtBye), u"Bye"_s);
}

// A problem of the set deleted by another window is passed without a word: Exit goes on with
// the rest.
void TestForm1::exitPastADeletedProblem()
{
    Fixture f;
    f.open();
    QVERIFY(f.form->Data2().requery(Query::libraryProblems(u"Addition"_s)));
    // Done behind the back of the set, which was loaded before and still lists the problem; the
    // walk comes upon a row that is no longer there.
    QVERIFY(f.db->exec(u"DELETE FROM Table2 WHERE id = 5"_s));
    f.requests();
    f.form->Command1->click();
    QApplication::restoreOverrideCursor();
    // One fewer than the set had when it was loaded. A count of 663 would mean that the walk had
    // given up and reset the whole table.
    QCOMPARE(test::storedValue(f.app.dbPath(),
                               u"SELECT count(*) FROM Table2 WHERE elephant = 'Unanswered'"_s),
             u"168"_s);
    QCOMPARE(f.dialogs.asked.size(), 0);
    QCOMPARE(f.requests().mid(2, 1), QStringList{u"play Wave"_s});
}

// The end timer runs out while a box of the Exit walk is still open (a read-only database):
// the program ends as soon as the box is closed.
void TestForm1::exitEnds_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("boxes");
    QTest::newRow("the timer after the goodbye") << false << 0;
    QTest::newRow("a box held open past the timer") << true << 1;
}

void TestForm1::exitEnds()
{
    QFETCH(bool, readOnly);
    QFETCH(int, boxes);
    Fixture f;
    f.open();
    // Makes SQLite refuse every write on this connection, so Exit has a failure to report and
    // opens a box.
    if (readOnly)
        QVERIFY(f.db->exec(u"PRAGMA query_only = 1"_s));
    QSignalSpy ends(&f.form->commands(), &MainCommands::endProgram);
    bool firedWhileOpen = false;
    // Called while a scripted box counts as open. A box that comes before the end timer has been
    // started is let through, since there is nothing yet to outlast.
    f.dialogs.whileOpen = [&] {
        // The person leaves the box open until the end timer has run out.
        if (!f.form->Timer2.isActive())
            return;
        // Cuts the 15 seconds to one millisecond. The wait on the next line runs the event loop,
        // so the timeout is handled while the box is still up.
        f.form->Timer2.start(1);
        QTRY_VERIFY(!f.form->Timer2.isActive());
        // True when the timer has run out but the program has not been told to end; it must hold
        // back until the box is closed.
        firedWhileOpen = ends.isEmpty();
    };
    f.form->Command1->click();
    QApplication::restoreOverrideCursor();
    QCOMPARE(f.dialogs.asked.size(), boxes);
    QCOMPARE(firedWhileOpen, readOnly);
    // With no box the callback did not run, so the timer still has its full length: nothing may
    // have ended yet, and it is shortened here.
    if (!readOnly) {
        QVERIFY(ends.isEmpty());
        f.form->Timer2.start(1);
    }
    // Exactly one signal: neither a lost end, when the timer ran out behind a box, nor a second
    // one on top of it.
    QTRY_COMPARE(ends.size(), 1);
}

// Change Learner leaves as Exit does (the set stored, the goodbye, the end timer), ending with
// the status after which the picker follows. Once Exit has begun, the program ends as asked.
void TestForm1::changeLearnerEndsAsExit_data()
{
    // The commands are given one after the other. In the last row Exit comes first, and the later
    // Change Learner must not alter the status already settled, so it stays 0.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("status");
    QTest::newRow("Exit") << QStringList{u"Command1"_s} << 0;
    QTest::newRow("Change Learner") << QStringList{u"mnuChangeLearner"_s} << Form1::kChangeLearner;
    QTest::newRow("Exit, then Change Learner")
        << QStringList{u"Command1"_s, u"mnuChangeLearner"_s} << 0;
}

void TestForm1::changeLearnerEndsAsExit()
{
    QFETCH(QStringList, commands);
    QFETCH(int, status);
    Fixture f;
    f.open();
    QCOMPARE(f.form->mnuChangeLearner->text(), u"Change Learner"_s);
    for (const QString &command : commands) {
        if (command == u"Command1")
            f.form->Command1->click();
        else
            f.form->mnuChangeLearner->trigger();
    }
    // Override cursors stack up, and a row may give two commands, so they are taken off until none
    // is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QVERIFY(f.form->Timer2.isActive());
    // The whole table is the loaded set here, so no problem may be left with another mark.
    QCOMPARE(test::storedValue(f.app.dbPath(),
                               u"SELECT count(*) FROM Table2 WHERE elephant <> 'Unanswered'"_s),
             u"0"_s);
    QSignalSpy ends(&f.form->commands(), &MainCommands::endProgram);
    f.form->Timer2.start(1);
    QTRY_COMPARE(ends.size(), 1);
    // Read once the end has been signalled; this is the status after which the caller decides
    // whether the picker follows.
    QCOMPARE(f.form->endStatus(), status);
}

// Closing the main window (its frame, Alt+F4) leaves by Exit whatever else is open: the other
// windows go, even those with no way out but their own command, the set reads "Unanswered",
// the character says goodbye from the main window, and the end timer ends the program.
void TestForm1::closingLeavesByExit_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("nothing else") << "";
    QTest::newRow("the library window mid-tour") << "library";
    QTest::newRow("the editor") << "editor";
    QTest::newRow("the Big Test") << "bigTest";
    QTest::newRow("the story window") << "speaks";
}

void TestForm1::closingLeavesByExit()
{
    QFETCH(QString, open);
    Fixture f;
    f.open();
    Form1 &form = *f.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!open.isEmpty())
        QVERIFY(openOver(form, open));
    if (open == u"library"_s) {
        // Starts the tour, so the library window is closed in the middle of something. The check
        // after it makes sure the row really tests that state.
        QMetaObject::invokeMethod(form.librarySelection()->cmdNivra, "click");
        QVERIFY(form.librarySelection()->logic().touring());
    }
    // Names the visible windows that belong to the main one, which is not in its own list of
    // children. Returning names and not a count lets a failed comparison tell which window stayed.
    const auto otherWindows = [&] {
        QStringList shown;
        for (QWidget *w : form.findChildren<QWidget *>()) {
            if (w->isWindow() && w->isVisible())
                shown << w->objectName();
        }
        return shown;
    };
    // Checks the preparation: a row that names a window must really show one, and the first row
    // must show none, or the empty list expected after the close would prove nothing.
    QCOMPARE(otherWindows().isEmpty(), open.isEmpty());
    QSignalSpy ends(&form.commands(), &MainCommands::endProgram);
    f.requests();

    // The close is refused: close() returns false because the main window has to stay on view for
    // the goodbye, and the timer ends the program later.
    QVERIFY(!form.close());
    QApplication::restoreOverrideCursor();
    QVERIFY(form.isVisible());
    QCOMPARE(otherWindows(), QStringList{});
    QCOMPARE(form.state().get(F::txtBye), u"Bye"_s);
    QVERIFY(form.Timer2.isActive());
    QCOMPARE(form.Timer2.interval(), MainCommands::kEndDelayMs);
    QCOMPARE(test::storedValue(f.app.dbPath(),
                               u"SELECT count(*) FROM Table2 WHERE elephant = 'Unanswered'"_s),
             u"663"_s);
    QCoreApplication::processEvents(); // whatever the closed windows still had to say
    const QStringList said = f.requests();
    QVERIFY2(said.contains(u"play Wave"_s), qPrintable(said.join(u" | "_s)));
    // "play Hide" must be the very last request, so nothing that a closed window still had to say
    // may come after the goodbye.
    QCOMPARE(said.last(), u"play Hide"_s);

    // Closed again meanwhile, it says goodbye no second time; the end comes with the timer.
    QVERIFY(!form.close());
    // The refused second close may ask other things of the character, so just the wave that opens
    // a goodbye is looked for.
    QVERIFY(!f.requests().contains(u"play Wave"_s));
    QVERIFY(ends.isEmpty());
    form.Timer2.start(1);
    QTRY_COMPARE(ends.size(), 1);
}

// Alt+X in a window over the main one is that window's own "E&xit", never the main window's.
void TestForm1::exitMnemonicOfTheWindowOnTop_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("the story window") << "speaks";
    QTest::newRow("the editor") << "editor";
    QTest::newRow("the Big Test") << "bigTest";
}

void TestForm1::exitMnemonicOfTheWindowOnTop()
{
    QFETCH(QString, open);
    Fixture f;
    f.open();
    Form1 &form = *f.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window may be deleted when it closes; the guarded pointer then turns null, where a plain
    // one would dangle in the check below.
    const QPointer<QWidget> window = openOver(form, open);
    QVERIFY(window);
    // The key goes to whichever window has the focus, so pressing it before the new window is
    // active would test the main window.
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
    // Sent to the focused native window and not to a widget, so it passes through shortcut
    // handling as a real key press does.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(!window || !window->isVisible());
    // The value before a goodbye: the main window's Exit was not reached, and neither was its
    // timer.
    QCOMPARE(form.state().get(F::txtBye), u"txtBye"_s);
    QVERIFY(!form.Timer2.isActive());
}

// Under a window manager every box of the window re-activates it when it closes; only coming
// back from another window is an activation.
void TestForm1::ownBoxesAreNotActivation_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("rename cancelled while the character stands aside")
        << false
        << QStringList{u"stopAll"_s, u"moveTo 200,175"_s,
                       u"speak Welcome New Friend To Nivra Math.  Type in your name in the box "
                       "that I have provided for you."_s,
                       u"play GestureRight"_s};
    QTest::newRow("back from another window while the character stands aside")
        << true
        << QStringList{u"play Surprised"_s,
                       u"speak Good grief! I am in the way again. There is just no place to float "
                       "on this screen."_s,
                       u"moveTo 10,200"_s};
}

void TestForm1::ownBoxesAreNotActivation()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs a window manager: runs as tst_form1_wm, under Xvfb and openbox");
    QFETCH(bool, elsewhere);
    QFETCH(QStringList, expected);
    Fixture f;
    // Real boxes in place of the scripted ones, because the test is about the activation a window
    // manager takes away and gives back around a box on the screen.
    QtDialogs boxes;
    f.open(&boxes);
    f.form->resize(900, 640);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // Where the Edit cloud leaves it (the cloud itself now opens the editor: see editCloud).
    f.form->state().set(F::txtPosition, u"Position2"_s);
    f.requests();

    // Declared outside the branch so that it lives until the last check; closing it earlier would
    // bring about an activation of its own.
    QWidget other;
    if (elsewhere) {
        other.setWindowTitle(u"Another window"_s);
        other.resize(300, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        f.form->activateWindow();
    } else {
        // The learner presses Esc in the name box once the window manager has given it focus.
        QTimer esc;
        int tries = 0;
        // Looks every 50 ms for a modal box. Esc is sent when the box is the active window, or
        // after 100 further looks in any case, since the click below does not return while the box
        // is open and the test would hang.
        connect(&esc, &QTimer::timeout, &esc, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (box && (QApplication::activeWindow() == box || ++tries > 100))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                                Qt::Key_Escape);
        });
        esc.start(50);
        // Does not return until the name box is closed; the timer above fires from the event loop
        // of the box.
        QMetaObject::invokeMethod(f.form->FXImage4, "clicked");
        QVERIFY(tries <= 100); // the box had the focus, so closing it hands focus back
    }
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // Gives a late activation the time to arrive, because the first row proves that something does
    // not happen.
    QTest::qWait(300); // any late activation
    QCOMPARE(f.requests(), expected);
    // After its own box the character is still aside in "Position2"; after another window it has
    // gone home.
    QCOMPARE(f.form->state().get(F::txtPosition), elsewhere ? u"Cal"_s : u"Position2"_s);
}

void TestForm1::returnApologyOnce_data()
{
    // Which window moved the character aside, and the words that go with its return. They differ
    // from window to window just as the positions do in activation.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("speech");
    QTest::newRow("editor") << "editor"
                            << "Good grief! I am in the way again. There is just no place to "
                               "float on this screen.";
    QTest::newRow("Big Test") << "bigtest"
                              << "Oops!, there I go again. Pardon me.";
    QTest::newRow("story window") << "speaks"
                                  << "";
}

// The window that moved the character aside opens and closes: nothing while it is open, the
// return once the main window is active again (with a window manager, without one, and
// offscreen), nothing on a second activation.
void TestForm1::returnApologyOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, speech);
    Fixture f;
    f.open();
    f.form->resize(900, 640);
    f.form->show();
    f.form->activateWindow(); // what a window manager does for a new window
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // Sets a known starting place, so each window finds the character at home and has to move it
    // aside.
    f.form->state().set(F::txtPosition, u"Cal"_s);
    QWidget *away = nullptr;
    if (window == u"editor"_s) {
        QMetaObject::invokeMethod(f.form->FXImage3, "clicked");
        away = f.form->libraryEditor();
    } else if (window == u"bigtest"_s) {
        f.form->showBigTest();
        away = f.form->bigTest();
    } else {
        f.form->showStoryWindow();
        away = f.form->storyWindow();
    }
    QApplication::restoreOverrideCursor();
    QVERIFY(away);
    QVERIFY(QTest::qWaitForWindowExposed(away));
    // requests() empties the record, so each call counts the returns since the last one and the
    // same return is not counted twice.
    const auto homes = [&] { return f.requests().filter(u"moveTo 10,200"_s).size(); };
    // Whatever the platform does with activation while it is open is no return.
    f.activate();
    QCoreApplication::processEvents();
    QCOMPARE(homes(), 0);
    QPointer<QWidget> closing(away);
    // The editor is left by its own Exit button, the other two by closing the window; the return
    // must follow either way.
    if (window == u"editor"_s)
        f.form->libraryEditor()->cmdExit->click();
    else
        away->close();
    QTRY_VERIFY(!closing || !closing->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    // The position changes to "Cal" as part of the return, so waiting for it keeps the record from
    // being read too early.
    QTRY_COMPARE(f.form->state().get(F::txtPosition), u"Cal"_s);
    const QStringList back = f.requests();
    // One way home, although the platform and the test may both have activated the window.
    QCOMPARE(back.filter(u"moveTo 10,200"_s).size(), 1);
    if (!speech.isEmpty())
        QCOMPARE(back.filter(u"speak "_s + speech).size(), 1);
    f.activate();
    QCOMPARE(homes(), 0);
}

void TestForm1::unknownCharacterLoadsNothing()
{
    // A character name in the profile that the service does not know. This loads nothing and asks
    // nothing, unlike the known character with a faulty file in faultyCharacterFile.
    Fixture f(9, u"UPDATE Table1 SET Name = 'Sam', Agent = 'bert'"_s);
    f.open();
    QVERIFY(f.form->character().isNull());
    QVERIFY(f.requests().isEmpty());
    f.form->mnuHide->trigger(); // requests on no character do nothing and fail nothing
    // The menu entries still change places, so they follow the command and not an answer from a
    // character.
    QVERIFY(f.form->mnuShowNivra->isVisible());
}

void TestForm1::faultyCharacterFile_data()
{
    // The learner's choice is peedy in all rows. The first two differ only in the kind of fault,
    // the third takes genie away as well so that merlin is next, and the last spoils four files in
    // two ways until none loads.
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("damaged");
    QTest::addColumn<QString>("standIn"); // "" for none
    QTest::addColumn<QString>("told");
    QTest::newRow("learner's file missing")
        << QStringList{u"peedy"_s} << QStringList{} << u"genie"_s
        << u"Genie takes Peedy's place for now."_s;
    QTest::newRow("learner's file damaged")
        << QStringList{} << QStringList{u"peedy"_s} << u"genie"_s
        << u"Genie takes Peedy's place for now."_s;
    QTest::newRow("genie's too") << QStringList{u"genie"_s} << QStringList{u"peedy"_s}
                                 << u"merlin"_s << u"Merlin takes Peedy's place for now."_s;
    QTest::newRow("none loads") << QStringList{u"genie"_s, u"robby"_s}
                                << QStringList{u"merlin"_s, u"peedy"_s} << QString()
                                << u"Nivra Math works on without a character."_s;
}

namespace {

// Counts just the message boxes under the program's own title, so a name box or another question
// would not be mistaken for the warning.
int messages(const test::ScriptedDialogs &d)
{
    return int(std::count_if(d.asked.begin(), d.asked.end(), [](const auto &a) {
        return a.kind == u"message" && a.title == u"Nivra Math";
    }));
}

} // namespace

// The learner's character file is missing or damaged in the application folder: a box says
// so, once, another character greets the learner, and the learner's choice is kept.
void TestForm1::faultyCharacterFile()
{
    QFETCH(QStringList, missing);
    QFETCH(QStringList, damaged);
    QFETCH(QString, standIn);
    QFETCH(QString, told);
    // Built by hand and not with the Fixture, because the service needs a characters folder of its
    // own in which files can be left out or spoiled.
    test::TempAppDir app;
    QVERIFY(app.isValid());
    QDir chars(app.path());
    QVERIFY(chars.mkdir(u"characters"_s) && chars.cd(u"characters"_s));
    const QDir shipped(QDir(test::shippedAppDir()).filePath(u"characters"_s));
    for (const QString &n : CharacterService::knownCharacters()) {
        const QString file = n + u".nvc"_s;
        if (missing.contains(n))
            continue;
        // Keeps the first 4000 bytes of the real file: it begins as it should and then breaks off,
        // so the fault lies in the content and not in a missing name.
        if (damaged.contains(n)) {
            QFile f(chars.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(test::fileBytes(shipped.filePath(file)).left(4000));
        } else {
            QVERIFY(QFile::copy(shipped.filePath(file), chars.filePath(file)));
        }
    }
    Random random{5};
    ManualClock clock;
    clock.setTimeOfDay(QTime(9, 30));
    QString error;
    auto db = Database::open(app.dbPath(), random, &error);
    QVERIFY2(db, qPrintable(error));
    db->exec(u"UPDATE Table1 SET Name = 'Sam', Agent = 'peedy'"_s);
    test::ScriptedDialogs dialogs;
    SilentSound sound;
    CharacterService service(clock, {chars.path(), true, QString(), false});
    QStringList spoken;
    // Collects the text of the Speak calls alone, so the greeting can be looked for without the
    // gestures and moves around it.
    connect(&service, &CharacterService::traced, &service, [&](const QJsonObject &r) {
        if (r.value(u"call"_s).toString() == u"Speak")
            spoken << r.value(u"text"_s).toString();
    });
    auto form = std::make_unique<Form1>(
        Form1Services{app.path(), *db, random, clock, dialogs, sound, service});
    form->load();

    // One box, however many files were tried before a character loaded or none was left.
    QCOMPARE(messages(dialogs), 1);
    QVERIFY2(dialogs.asked.first().text.contains(told), qPrintable(dialogs.asked.first().text));
    QCOMPARE(form->character().isNull(), standIn.isEmpty());
    if (!standIn.isEmpty()) {
        QCOMPARE(form->character().name(), standIn);
        QVERIFY(spoken.contains(u"Good morning Sam How are you this fine morning? "_s));
    }
    QCOMPARE(form->state().txtAgent.text(), u"peedy"_s);
    // The tutor works on: a test starts, and the next window to load the character says
    // nothing more.
    form->testRun().startTest();
    QVERIFY(!form->state().get(F::pod1).isEmpty());
    AgentConnection another(service);
    QCOMPARE(another.load(u"peedy"_s, service.characterFile(u"peedy"_s)), !standIn.isEmpty());
    QCOMPARE(messages(dialogs), 1);
    // The window goes first, so that the value read next is what remains after anything it may
    // still store on its way out.
    form.reset();
    QCOMPARE(test::storedValue(app.dbPath(), u"SELECT Agent FROM Table1"_s), u"peedy"_s);
}

void TestForm1::startUpFailure()
{
    test::TempAppDir app;
    QFile::remove(app.dbPath());
    Random random;
    test::ScriptedDialogs dialogs;
    QVERIFY(!openProblemStore(app.path(), random, dialogs));
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, u"Nivra Math"_s);
    // The message names the path, so the reader can tell which folder was searched.
    QVERIFY(dialogs.asked.at(0).text.contains(app.dbPath()));
    // SQLite creates a missing file on an ordinary open; an empty database left here would hide
    // the real trouble at the next start.
    QVERIFY(!QFile::exists(app.dbPath())); // never created
}

void TestForm1::feedbackPicture_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("picture");
    QTest::newRow("right") << true << u":/app/feedback-right.svg"_s;
    QTest::newRow("wrong") << false << u":/app/feedback-wrong.svg"_s;
}

// A child who cannot read the result line and hears nothing still sees how the answer went:
// the picture beside the problem shows from the judgement until the next answer is typed.
void TestForm1::feedbackPicture()
{
    QFETCH(bool, right);
    QFETCH(QString, picture);
    Fixture f;
    f.open();
    FeedbackPicture *shown = f.form->picFeedback;
    // Asks whether the picture would be seen if the window were shown. isVisible() would be false
    // for as long as the window itself is not on the screen.
    const auto visible = [&] { return shown->isVisibleTo(f.form.get()); };
    QVERIFY(!visible());
    TestRun &run = f.form->testRun();
    run.startTest();
    QVERIFY(!f.form->state().get(F::pod1).isEmpty());
    QVERIFY(!visible());

    // txtWord holds the right answer to the current problem, and 99999 serves as a wrong one. The
    // answer is put into the state directly, as no typing is needed for the judgement.
    f.form->state().set(F::txtSpell, right ? f.form->state().txtWord.text() : u"99999"_s);
    run.checkAnswer();
    QVERIFY(visible());
    // The mood picks the file. The next line makes sure that the file is built into the program
    // and can be read as a drawing, since a wrong path would just show nothing.
    QCOMPARE(FeedbackPicture::pictureFor(shown->mood()), picture);
    QVERIFY(QSvgRenderer(picture).isValid());
    // The picture begins to the right of the problem's last pixel, so it does not cover the
    // numbers.
    QVERIFY(shown->geometry().left() > f.form->pod1->geometry().right());

    // Typing the next answer takes the picture away with the result line.
    run.keyPressed(Qt::Key_1, u"1"_s);
    QVERIFY(!visible());
    // A new test starts with none, whatever the last answer was.
    f.form->state().set(F::txtSpell, right ? f.form->state().txtWord.text() : u"99999"_s);
    run.checkAnswer();
    QVERIFY(visible());
    // Starting again while the picture is still up: the new problem has not been judged, so the
    // old verdict must go.
    run.startTest();
    QVERIFY(!visible());
    // "I Give Up" shows the answer, not a judgement.
    run.giveUp();
    QVERIFY(!f.form->fxlabWord->text().isEmpty());
    QVERIFY(!visible());
}

void TestForm1::menus()
{
    Fixture f;
    f.open();
    QStringList menus;
    for (QAction *top : f.form->menuBar()->actions()) {
        QStringList entries{top->text()};
        // Writes each menu as one line: its title, then "-" for a separator or name=text for an
        // entry, so the last becomes "&Help|mnuContents=Contents|-|mnuAbout=About". Order, object
        // names and wording are all compared at once.
        for (QAction *a : top->menu()->actions())
            entries << (a->isSeparator() ? u"-"_s : a->objectName() + u'=' + a->text());
        menus << entries.join(u'|');
    }
    QCOMPARE(
        menus,
        (QStringList{
            u"&File|mnuOpen=Open A Problem Library|-|mnuResults=Print Test Results|-|"
            "mnuPrintList=Print List Of Currently Displayed Test Problems|"
            "mnuAnswerSheets=Print Test Sheets|-|mnuFlash=Print Flashcards|-|"
            "mnuSpeaks=Open Nivra Speaks Window|-|mnuTest=Take The Big Test|-|mnuEnd=End"_s,
            u"&Library|mnuSelectLibrary=Select Library|-|mnuEditList=Edit Math Problem Libraries"_s,
            u"&Options|mnuChangeNivra=Change Nivra's Appearance|-|mnuHide=Hide Nivra|"
            "mnuShowNivra=Show Nivra|-|mnuThisTest=Review Problems Missed In This Test|-|"
            "mnuFriend=Change Friend's Name|mnuChangeLearner=Change Learner|-|mnuProgress=Show Progress"_s,
            u"&Help|mnuContents=Contents|-|mnuAbout=About"_s}));
    // The walk above goes one level deep, so these two entries are not in its lines and are
    // checked by themselves.
    QCOMPARE(f.form->mnuSide1->text(), u"Print Side One Of Flashcards"_s);
    QCOMPARE(f.form->mnuSide2->text(), u"Print Side Two Of Flash Cards"_s);
    QCOMPARE(f.form->windowTitle(), u"Nivra Math 1.0"_s);
    // Every control is found by its name and has an accessible name.
    for (const char *name :
         {"FXImage1", "FXImage2", "FXImage3",  "FXImage4", "FXImage5",  "lblChapter", "txtRight",
          "txtWrong", "txtTotal", "txtScore",  "pod1",     "fxlabWord", "txtSpell",   "Mh3dFrame1",
          "leta",     "letj",     "cmdRepeat", "cmdShow",  "Command3",  "Command1"}) {
        // The lookup goes by object name, so a renamed control fails here; an accessible name is
        // what a screen reader has to say for a picture.
        auto *w = f.form->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(w && !w->accessibleName().isEmpty(), name);
    }
    QCOMPARE(f.form->FXImage2->toolTip(), u"Starts Math Test"_s);
    QCOMPARE(f.form->cmdShow->text(), u"I &Give Up"_s);
}

void TestForm1::cloudPictures()
{
    Fixture f;
    f.open();
    // Gives the file names in the order Start, Library, Edit, Name. The steps below build on one
    // another: each expects the pictures the step before left, changed only by its own signal.
    auto pictures = [&] {
        QStringList files;
        for (PictureLabel *cloud :
             {f.form->FXImage2, f.form->FXImage5, f.form->FXImage3, f.form->FXImage4})
            files << QFileInfo(cloud->pictureFile()).fileName();
        return files.join(u' ');
    };
    QCOMPARE(pictures(), u"start.jpg library.jpg edit.jpg name.jpg"_s);
    // The signals are raised directly, so the test does not depend on where the real mouse pointer
    // is.
    Q_EMIT f.form->FXImage3->hovered();
    QCOMPARE(pictures(), u"start.jpg library.jpg edit2.jpg name.jpg"_s);
    Q_EMIT f.form->FXImage4->hovered(); // Name resets Edit
    QCOMPARE(pictures(), u"start.jpg library.jpg edit.jpg name2.jpg"_s);
    Q_EMIT f.form->FXImage5->pressed();
    // Pressing has a third picture besides the plain one and the one for hovering. Name stays lit,
    // as Library does not reset it.
    QCOMPARE(pictures(), u"start.jpg lib3.jpg edit.jpg name2.jpg"_s);
    Q_EMIT f.form->FXImage2->hovered(); // Start resets Library
    QCOMPARE(pictures(), u"start2.jpg library.jpg edit.jpg name2.jpg"_s);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The label takes part through its plain mouse moves and has no hover signal raised here, so
    // an event is made for it. It puts Start back but leaves Name lit.
    QApplication::sendEvent(f.form->lblChapter, &move); // just above the Start Test cloud
    QCOMPARE(pictures(), u"start.jpg library.jpg edit.jpg name2.jpg"_s);
    Q_EMIT f.form->FXImage1->hovered();
    // The island behind the clouds takes back the last lit one, so all four are plain again.
    QCOMPARE(pictures(), u"start.jpg library.jpg edit.jpg name.jpg"_s);
}

void TestForm1::helpAndAbout()
{
    Fixture f;
    f.open();
    QCOMPARE(f.form->help().helpFile(), f.app.path() + u"/MATH.HLP"_s);
    QCOMPARE(f.form->help().owner(), f.form.get());
    f.form->mnuContents->trigger();
    HelpViewer *viewer = f.form->help().viewer();
    QVERIFY(viewer && viewer->isVisible());
    f.form->mnuContents->trigger();
    // The same object and not merely an equal one: a second request brings back the window already
    // open.
    QCOMPARE(f.form->help().viewer(), viewer); // one help window
    f.form->close();                           // unload closes it
    QApplication::restoreOverrideCursor();
    QVERIFY(!f.form->help().viewer());

    // A fresh window, because the first one has been through Exit.
    Fixture g;
    g.open();
    g.form->mnuAbout->trigger();
    g.form->mnuAbout->trigger();
    const auto boxes = g.form->findChildren<frmAbout *>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0)->windowTitle(), u"About Nivra Math Version 1.0"_s);
    QCOMPARE(boxes.at(0)->FXLabel1->text(), u"Version 1.0"_s);
    QVERIFY(boxes.at(0)->cmdOK->isDefault());
    boxes.at(0)->cmdOK->click();
    // The box is deleted from the event loop after the click and not within it, so the check has
    // to wait.
    QTRY_VERIFY(g.form->findChildren<frmAbout *>().isEmpty());
}

void TestForm1::printPreviewComesBackHere()
{
    Fixture f;
    f.open();
    frmPrint &preview = f.form->printPreview();
    QCOMPARE(&f.form->printPreview(), &preview); // one preview window while it is loaded
    preview.setTxtShow(u"Test"_s);
    preview.showPreview();
    // The answer to the question about saving that exitPreview asks; No leaves without writing a
    // file.
    f.dialogs.answers = {Dialogs::Answer::No};
    preview.exitPreview();
    QCOMPARE(f.dialogs.asked.last().text, u"Save File Before Exit??"_s);
    // The preview is unloaded from the event loop, so it may still be there right after
    // exitPreview returns. Once it is gone, printPreview() would have to make a new one.
    QTRY_VERIFY(!f.form->printPreviewLoaded());
    QVERIFY(f.form->isVisible());
}

void TestForm1::helpPath_data()
{
    // The root keeps its single slash and gives "/MATH.HLP" and not "//MATH.HLP"; blanks around
    // the folder and a slash at its end are dropped before the name is added.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << "/opt/nivra"
                            << "/opt/nivra/MATH.HLP";
    QTest::newRow("root") << "/"
                          << "/MATH.HLP";
    QTest::newRow("blanks") << " /opt/nivra/ "
                            << "/opt/nivra/MATH.HLP";
}

void TestForm1::helpPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(ContextIDs::helpFilePath(folder), path);
}

void TestForm1::commandLine()
{
    // The second argument is the folder used when --app-dir is absent, the third the trace file
    // from the environment. Here the option replaces the first and, with no --trace, the second
    // comes through unchanged.
    const StartOptions o = parseStartOptions(
        {u"nivra-math"_s, u"--app-dir"_s, u"/tmp"_s, u"--character-demo"_s, u"peedy"_s},
        u"/usr/lib/nivra"_s, u"/tmp/env.trace"_s);
    QCOMPARE(o.appDir, u"/tmp"_s);
    QCOMPARE(o.characterDemo, u"peedy"_s);
    QCOMPARE(o.traceFile, u"/tmp/env.trace"_s);
    QVERIFY(o.error.isEmpty());
    // An option without its value and an unknown option both set error; the call itself returns
    // normally, so the caller has to look at that field.
    QVERIFY(!parseStartOptions({u"nivra-math"_s, u"--trace"_s}, u"/x"_s, {}).error.isEmpty());
    QVERIFY(!parseStartOptions({u"nivra-math"_s, u"--bogus"_s}, u"/x"_s, {}).error.isEmpty());
}

// What the first sight of the window does not need runs once, from the event loop, after the
// window has been painted; a window never painted gets it all the same.
void TestForm1::startUpWaitsForTheFirstPaint()
{
    struct Painted : QWidget
    {
        bool painted = false;
        void paintEvent(QPaintEvent *) override { painted = true; }
    };
    Painted window;
    window.resize(200, 100);
    int runs = 0;
    bool paintedFirst = false;
    // The limit of ten minutes lies far beyond the test, so a run seen here can only have been
    // brought about by the paint and not by the fallback.
    afterFirstPaint(&window, 600000, [&] {
        ++runs;
        // Noted at the moment of the call: painted read after the wait would be true even if the
        // work had come first.
        paintedFirst = window.painted;
    });
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintedFirst);
    // A second paint must not start the work again.
    window.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);

    QWidget hidden;
    int late = 0;
    // The window is not shown at all, so no paint will come; with a limit of 0 the fallback has to
    // do the work, and it does so from the event loop.
    afterFirstPaint(&hidden, 0, [&] { ++late; });
    QTRY_COMPARE(late, 1);
    QCoreApplication::processEvents();
    QCOMPARE(late, 1);
}

// A picture is read when first shown, at the size its label has, and read again when that
// size changes; a missing file shows nothing.
void TestForm1::picturesShowAtTheirLabelsSize()
{
    const QString file = QDir(test::shippedAppDir()).filePath(u"pics/island.jpg"_s);
    const QImage whole(file);
    QVERIFY(!whole.isNull());
    PictureLabel label;
    label.setPictureFile(file);
    // The second size is three times the first on both sides, so a picture kept from the first and
    // merely enlarged would differ clearly from one read again.
    for (const QSize size : {QSize(330, 113), QSize(990, 339)}) {
        label.resize(size);
        const QImage shown = label.grab().toImage();
        // The reference scales the whole picture in one step. The label may reach its size another
        // way, so the two are compared by their average difference and not pixel by pixel.
        const QImage expected = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < size.height(); y += 7) {
            for (int x = 0; x < size.width(); x += 7) {
                const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
                // The differences of the three colours are added up, so one sample can add up to
                // 765.
                difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) +
                              qAbs(a.blue() - b.blue());
            }
        }
        // The number of points visited, rounded up because both loops start at 0: for 330 x 113
        // that is 48 x 17 = 816, for 990 x 339 it is 142 x 49 = 6958. The division below would be
        // wrong with the plain area.
        const qint64 samples = qint64((size.width() + 6) / 7) * ((size.height() + 6) / 7);
        // Below 30 for the sum of three colours, so less than 10 of 255 for each on average.
        QVERIFY2(difference / samples < 30,
                 qPrintable(u"%1 apart on average"_s.arg(difference / samples)));
    }
    PictureLabel missing;
    missing.setPictureFile(QDir(test::shippedAppDir()).filePath(u"pics/none.jpg"_s));
    missing.resize(100, 50);
    // There is nothing to compare: the test is passed when painting a label whose file is missing
    // comes back at all.
    missing.grab();
}

// The two tests defined below it run as well: they are declared as slots in the class, and that is
// where the test run finds them.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"

void TestForm1::balloonKeepsOffTheControls()
{
    Fixture f;
    f.open();
    f.form->resize(1000, 700);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // Lets the layout settle and its news reach the service before the obstacles are read; an
    // earlier list could hold the places from before the resize.
    QCoreApplication::processEvents();
    // Every cloud and the answer box, where they stand on the screen, is one the balloon avoids.
    const QList<QRect> obstacles = f.trace->service.balloonObstacles();
    for (const char *name : {"FXImage2", "FXImage5", "FXImage3", "FXImage4", "txtSpell"}) {
        auto *w = f.form->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w, name);
        // The obstacles are in screen coordinates, so the control's rectangle is moved from its
        // own to the screen's before the two are compared.
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        const bool avoided = std::any_of(obstacles.begin(), obstacles.end(), [&](const QRect &r) {
            // Two pixels of play on each side for rounding; the control must otherwise lie whole
            // inside one obstacle and not be covered by several together.
            return r.adjusted(-2, -2, 2, 2).contains(onScreen);
        });
        QVERIFY2(avoided, name);
    }
}

void TestForm1::learnerNameIsSpokenAsTyped()
{
    // Backslashes in a name are the learner's, never speech tags.
    Fixture f(9, u"UPDATE Table1 SET Name = 'a\\b\\c \\Spd=1\\ \\mrk=5\\'"_s);
    f.open();
    const QStringList spoken = f.requests().filter(u"speak Good morning"_s);
    QCOMPARE(spoken.size(), 1);
    // Drops the six characters of "speak ", which belong to the record and not to the speech.
    const SpeechScript said = parseSpeech(spoken.first().mid(6));
    QCOMPARE(said.display,
             u"Good morning a\\b\\c \\Spd=1\\ \\mrk=5\\ How are you this fine morning? "_s);
    // A tag that had taken effect would show up as a piece of another kind or with a rate of its
    // own; plain speech at rate 0 throughout means none did.
    for (const SpeechPiece &piece : said.pieces)
        QVERIFY(piece.kind == SpeechPiece::Say && piece.rate == 0);
}
