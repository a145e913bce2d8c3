// The character and its balloon over the main window, on the screen sizes learners have:
// three screens side by side on the offscreen platform, one per size.
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "offscreenscreens.h"
#include "querycatalogue.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <QWindow>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

// The same list sizes the offscreen screens in main and names the data rows, so each row's size
// has a screen made for it.
const QList<QSize> &kScreens = test::kLearnerScreens;

// The main window filling one screen, its character shown in windows of its own.
struct Fixture : test::Form1Fixture
{
    // The name given here is the window title characterWindow searches for, so the two strings
    // must stay the same.
    Fixture() { trace = std::make_unique<test::CharacterTrace>(clock, u"genie"_s, true); }
    bool openOn(const QScreen *screen)
    {
        open();
        form->setGeometry(screen->availableGeometry());
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
};

// Figure and balloon share one title. Only the input flag tells them apart: the balloon lets
// clicks through, the figure takes them. Null when no such window exists.
QWindow *characterWindow(bool balloon)
{
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->title() == u"genie"_s &&
            w->flags().testFlag(Qt::WindowTransparentForInput) == balloon)
            return w;
    }
    return nullptr;
}

QString text(const QRect &r)
{
    return u"(%1,%2 %3x%4)"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A child widget's own geometry is relative to its parent, while a QWindow's is in screen
// coordinates, so the corner is mapped before the two are compared.
QRect onScreen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void balloonLeavesTheTestReadable_data();
    void balloonLeavesTheTestReadable();
    void movesStayOnScreenOffControls_data();
    void movesStayOnScreenOffControls();
    void windowOpenedOverTheCharacter_data();
    void windowOpenedOverTheCharacter();
};

void TestPlacement::balloonLeavesTheTestReadable_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &s : kScreens)
        QTest::newRow(qPrintable(u"%1x%2"_s.arg(s.width()).arg(s.height()))) << s;
}

// From "Here we go" through a wrong answer to the summary at the end, whenever the balloon
// shows it covers neither the problem, the answer box nor the result line, and it moves off
// them as soon as they appear.
void TestPlacement::balloonLeavesTheTestReadable()
{
    QFETCH(QSize, screen);
    QScreen *s = test::screenOfSize(screen);
    QVERIFY(s);
    Fixture f;
    QVERIFY(f.openOn(s));
    QVERIFY(f.form->Data2().requery(Query::librarySample(2, u"Addition"_s)));

    int shown = 0;
    const auto runChecking = [&](qint64 ms) {
        // Time here is the fixture's clock, moved by hand: 60000 ms is at most 1500 steps of 40
        // ms, each letting the service act and then Qt deliver its events.
        for (qint64 t = 0; t < ms; t += 40) {
            f.clock.advance(40);
            f.trace->service.process();
            QCoreApplication::processEvents();
            QWindow *balloon = characterWindow(true);
            // A step without a visible balloon skips everything below, the early exit included.
            if (!balloon || !balloon->isVisible())
                continue;
            ++shown;
            QVERIFY2(s->availableGeometry().contains(balloon->geometry()),
                     qPrintable(text(balloon->geometry())));
            QVERIFY2(s->availableGeometry().contains(characterWindow(false)->geometry()),
                     qPrintable(text(characterWindow(false)->geometry()) +
                                text(QRect(f.trace->handle.position(), QSize(1, 1)))));
            for (const QWidget *w : {static_cast<const QWidget *>(f.form->pod1),
                                     static_cast<const QWidget *>(f.form->txtSpell),
                                     static_cast<const QWidget *>(f.form->fxlabWord)}) {
                // The answer box counts from the start, the problem once it has text, and the
                // result line only while it is visible and its state field is filled. Before that
                // there is nothing to cover.
                const bool readable =
                    w == f.form->txtSpell ||
                    (w == f.form->pod1 && !f.form->pod1->text().isEmpty()) ||
                    (w->isVisible() && !f.form->state().get(F::fxlabWord).isEmpty());
                if (readable && balloon->geometry().intersects(onScreen(w))) {
                    QString clear;
                    for (const QRect &r : f.trace->service.balloonKeepClear())
                        clear += text(r);
                    QFAIL(qPrintable(
                        u"the balloon %1 covers %2 %3 at %4 ms; kept clear: %5"_s
                            .arg(text(balloon->geometry()), w->objectName(), text(onScreen(w)))
                            .arg(f.clock.elapsedMs())
                            .arg(clear)));
                }
            }
            // With a problem up and the character idle, nothing more is due. During the greeting
            // the problem is still empty, so that run lasts its full time.
            if (!f.form->pod1->text().isEmpty() && f.trace->handle.isBusy() == false)
                break;
        }
    };
    runChecking(60000); // the greeting
    f.trace->handle.stopAll();
    // Emits the signal by name, with no mouse event, so the start does not depend on where the
    // character or its balloon stands.
    QMetaObject::invokeMethod(f.form->FXImage2, "clicked"); // Start Test: "Here we go"
    QApplication::restoreOverrideCursor();
    runChecking(30000);
    QVERIFY(!f.form->pod1->text().isEmpty());
    QTest::keyClicks(f.form->txtSpell, u"999"_s); // wrong
    QTest::keyClick(f.form->txtSpell, Qt::Key_Return);
    runChecking(30000);
    // Two rounds at most, fewer if the test completes sooner. The answer is read from the current
    // record each round, so it follows the problem being asked.
    for (int i = 0; i < 2 && f.form->pod1->text() != u"This Test Is Completed"_s; ++i) {
        // Typed keys add to what the box holds: a leftover 999 followed by 7 would be sent as
        // 9997.
        f.form->txtSpell->clear();
        QTest::keyClicks(f.form->txtSpell, f.form->Data2().value(u"answer"_s));
        QTest::keyClick(f.form->txtSpell, Qt::Key_Return);
        runChecking(30000);
    }
    QCOMPARE(f.form->state().get(F::pod1), u"This Test Is Completed"_s);
    runChecking(60000); // the summary
    // Every check above sits behind a visible balloon, so without this a balloon that never
    // appeared would pass.
    QVERIFY(shown > 0);
}

void TestPlacement::movesStayOnScreenOffControls_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("to");
    for (const QSize &s : kScreens) {
        const QString size = u"%1x%2"_s.arg(s.width()).arg(s.height());
        // The library tour's last stop lies below a small screen.
        QTest::newRow(qPrintable(size + u" far below"_s)) << s << QPoint(120, 900);
        QTest::newRow(qPrintable(size + u" far right"_s)) << s << QPoint(3000, 10);
        QTest::newRow(qPrintable(size + u" on the answer box"_s)) << s << QPoint(330, 290);
        QTest::newRow(qPrintable(size + u" on the digit pad"_s)) << s << QPoint(420, 330);
        QTest::newRow(qPrintable(size + u" home"_s)) << s << QPoint(10, 200);
    }
}

// Wherever a window sends the character, it lands on the screen, on no control of the
// window the learner works in.
void TestPlacement::movesStayOnScreenOffControls()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, to);
    QScreen *s = test::screenOfSize(screen);
    QVERIFY(s);
    Fixture f;
    QVERIFY(f.openOn(s));
    // The controls checked at the end are those of the active window, so the form must be active
    // before the character moves.
    f.form->activateWindow();
    QTRY_VERIFY(f.form->isActiveWindow());
    f.trace->handle.stopAll();
    f.trace->handle.show();
    f.trace->handle.moveTo(to.x(), to.y());
    f.trace->service.runUntilIdle();
    // Lets pending window events through before the figure's geometry is read.
    QCoreApplication::processEvents();
    QWindow *figure = characterWindow(false);
    QVERIFY(figure && figure->isVisible());
    QVERIFY2(s->availableGeometry().contains(figure->geometry()),
             qPrintable(text(figure->geometry())));
    // The whole window must fit the screen, but only the body inside it must keep off the
    // controls.
    const QRect body = f.trace->handle.screenBody();
    QVERIFY(figure->geometry().contains(body));
    for (const QRect &control : activeWindowControls())
        QVERIFY2(!body.intersects(control), qPrintable(text(body) + u" on "_s + text(control)));
}

void TestPlacement::windowOpenedOverTheCharacter_data()
{
    QTest::addColumn<bool>("speaking");
    QTest::newRow("standing still") << false;
    QTest::newRow("while it speaks") << true;
}

// A window that opens where the character stands (help, the about box) has it glide off the
// window's controls, once it has said what it was saying.
void TestPlacement::windowOpenedOverTheCharacter()
{
    QFETCH(bool, speaking);
    QScreen *s = test::screenOfSize(kScreens.first());
    QVERIFY(s);
    Fixture f;
    QVERIFY(f.openOn(s));
    f.trace->handle.stopAll();
    f.trace->handle.show();
    f.trace->service.runUntilIdle();
    QCoreApplication::processEvents();
    // Taken before the help window opens, because that window is placed around this spot.
    const QRect body = f.trace->handle.screenBody();
    QVERIFY(!body.isEmpty());
    QWidget help;
    // Declared after its parent, so it is destroyed first and the parent does not delete a stack
    // object.
    QPushButton contents(u"Contents"_s, &help);
    // A body of 100x120 gives a window of 180x200 and a button of 140x160, which reaches 20 pixels
    // past the body on each side. The character cannot stay put without touching it.
    help.setGeometry(body.adjusted(-40, -40, 40, 40));
    contents.setGeometry(QRect(QPoint(0, 0), help.size()).adjusted(20, 20, -20, -20));
    help.show();
    help.activateWindow();
    if (speaking)
        f.trace->handle.speak(u"Lets get started learning math."_s);
    QVERIFY(QTest::qWaitForWindowActive(&help));
    // Without this wait, runUntilIdle could return before the glide has been asked for. In the
    // speaking row the speech alone already makes the character busy.
    QTRY_VERIFY(f.trace->handle.isBusy());
    f.trace->service.runUntilIdle();
    QCoreApplication::processEvents();
    // A second run, for a move requested only when the events after the first are delivered.
    f.trace->service.runUntilIdle();
    QVERIFY(!f.trace->handle.screenBody().intersects(
        QRect(contents.mapToGlobal(QPoint(0, 0)), contents.size())));
    QVERIFY(s->availableGeometry().contains(characterWindow(false)->geometry()));
}

int main(int argc, char **argv)
{
    // Declared before the application, so the directory is removed only after the application is
    // gone.
    QTemporaryDir dir;
    // Must come before QApplication, whose constructor loads the platform plugin and its screens.
    // On failure no test runs and the exit code is 1.
    if (!test::useOffscreenScreens(kScreens, dir.path()))
        return 1;
    QApplication app(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
