// The character selection and story windows opened from the main window's menus, on a copy of
// the shipped database and the real character service (silent): the choice reaching the next
// start, the story read, printed and left, and the preview coming back to the story.
#include "clock.h"
#include "database.h"
#include "form1.h"
#include "frmagent.h"
#include "frmprint.h"
#include "frmspeaks.h"
#include "random.h"
#include "readabletext.h"
#include "screensmain.h"
#include "sound.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <QWindow>

#include <memory>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

struct Fixture
{
    test::TempAppDir app;
    Random random{5};
    ManualClock clock;
    std::unique_ptr<Database> db;
    test::ScriptedDialogs dialogs;
    SilentSound sound;
    std::unique_ptr<CharacterService> service;
    std::unique_ptr<Form1> form;
    // "genie speak ...": every request to any character.
    QStringList requests;

    explicit Fixture(bool showWindows = false)
    {
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        db->exec(u"UPDATE Table1 SET Name = 'Sam', Agent = 'genie'"_s);
        service = std::make_unique<CharacterService>(
            clock, CharacterService::Options{QDir(test::shippedAppDir()).filePath(u"characters"_s),
                                             true, QString(), showWindows, MainCommands::kHome});
        QObject::connect(
            service.get(), &CharacterService::traced, service.get(), [this](const QJsonObject &r) {
                const QString call = r.value("call"_L1).toString();
                QString line = r.value("character"_L1).toString() + u' ' + call;
                if (call == u"Play")
                    line += u' ' + r.value("animation"_L1).toString();
                else if (call == u"Speak")
                    line += u' ' + r.value("text"_L1).toString();
                else if (call == u"MoveTo")
                    line += u" %1,%2"_s.arg(r.value("x"_L1).toInt()).arg(r.value("y"_L1).toInt());
                if (!call.startsWith(u"Bookmark") && call != u"DblClick")
                    requests << line;
            });
    }
    void open()
    {
        form = std::make_unique<Form1>(
            Form1Services{app.path(), *db, random, clock, dialogs, sound, *service});
        form->load();
        form->show();
    }
    QStringList take()
    {
        QStringList r = requests;
        requests.clear();
        return r;
    }
    void activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(form.get(), &activation);
    }
    QString storedAgent() const
    {
        return test::storedValue(app.dbPath(), u"SELECT Agent FROM Table1"_s);
    }
};

} // namespace

class TestFrmChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceTakesEffectAtNextStart_data();
    void choiceTakesEffectAtNextStart();
    void agentWindowLayout();
    void lineUpStandsInPlace_data();
    void lineUpStandsInPlace();
    void storyWindowRoundTrip();
    void emptyStoryRemindsByName();
};

void TestFrmChooser::choiceTakesEffectAtNextStart_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("stored");
    QTest::newRow("peedy") << QStringList{u"peedy"_s} << u"peedy"_s;
    QTest::newRow("genie then merlin") << QStringList{u"genie"_s, u"merlin"_s} << u"merlin"_s;
    QTest::newRow("leaving at once") << QStringList{} << u"genie"_s;
}

void TestFrmChooser::choiceTakesEffectAtNextStart()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, stored);
    Fixture f;
    f.open();
    f.service->runUntilIdle();
    f.form->mnuChangeNivra->trigger();
    QPointer<frmAgent> window = f.form->characterChoice();
    QVERIFY(window);
    f.service->runUntilIdle();
    for (const QString &name : clicks) {
        const int agent = name == u"genie" ? 0 : name == u"robby" ? 1 : name == u"peedy" ? 2 : 3;
        Q_EMIT window->logic().lineUp().agent(agent).dblClick(name);
    }
    f.take();
    window->Command1->click();
    QVERIFY(window.isNull() || !window->isVisible());
    QCOMPARE(f.storedAgent(), stored);
    // The running program goes on with its own character, back where it stood; the others go.
    const QStringList leaving = f.take();
    // What any of the four was still saying ends with the window.
    QCOMPARE(leaving, (QStringList{u"genie StopAll"_s, u"robby StopAll"_s, u"peedy StopAll"_s,
                                   u"merlin StopAll"_s, u"genie MoveTo 10,200"_s, u"robby Hide"_s,
                                   u"peedy Hide"_s, u"merlin Hide"_s}));
    QCOMPARE(f.form->character().name(), u"genie"_s);
    f.service->runUntilIdle();
    QVERIFY(f.form->character().isVisible());

    // The next start loads and greets with the chosen one.
    f.form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.take();
    f.open();
    QCOMPARE(f.form->character().name(), stored);
    const QStringList greeting = f.take();
    QVERIFY2(greeting.contains(stored + u" Play greet"), qPrintable(greeting.join(u'\n')));
}

void TestFrmChooser::agentWindowLayout()
{
    Fixture f;
    f.open();
    f.form->mnuChangeNivra->trigger();
    frmAgent *window = f.form->characterChoice();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(window->Command1->objectName(), u"Command1"_s);
    QCOMPARE(window->Command1->text(), u"&Update And Leave"_s);
    QCOMPARE(window->Command1->accessibleName(), u"Update And Leave"_s);
    // The button keeps its design place in the window: 2640, 3120 of 6960 x 3690 twips.
    const QRectF r = QRectF(window->Command1->geometry());
    QVERIFY(qAbs(r.x() / window->width() - 2640.0 / 6960) < 0.01);
    QVERIFY(qAbs(r.y() / window->height() - 3120.0 / 3690) < 0.01);
    // Asking again brings the same window forward.
    f.form->mnuChangeNivra->trigger();
    QCOMPARE(f.form->characterChoice(), window);
    // A close from elsewhere leaves as Update And Leave does.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.form->characterChoice());
    QCOMPARE(f.storedAgent(), u"genie"_s);
}

void TestFrmChooser::lineUpStandsInPlace_data()
{
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("after the greeting") << true << QString() << QString();
    QTest::newRow("greeting still playing") << false << QString() << QString();
    QTest::newRow("still speaking") << true << u"Speak"_s << QString();
    QTest::newRow("still animating") << true << u"Congratulate"_s << QString();
    QTest::newRow("greeting playing, robby chosen") << false << QString() << u"robby"_s;
    QTest::newRow("merlin chosen") << true << QString() << u"merlin"_s;
}

// Whatever the main window's character is doing when the window opens, the four end in their
// places, one beside the other, and stay there through a choice, their balloons clear of them.
void TestFrmChooser::lineUpStandsInPlace()
{
    QFETCH(bool, settled);
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    Fixture f(true);
    f.open();
    // As the program shows it.
    f.form->showMaximized();
    QCoreApplication::processEvents();
    if (settled)
        f.service->runUntilIdle();
    if (before == u"Speak")
        f.form->character().speak(u"A long story about numbers "_s.repeated(20));
    else if (!before.isEmpty())
        f.form->character().play(before);
    f.service->process();
    f.form->mnuChangeNivra->trigger();
    QPointer<frmAgent> window = f.form->characterChoice();
    QVERIFY(window);
    QApplication::setActiveWindow(window);
    CharacterLineUp &lineUp = window->logic().lineUp();
    if (!chosen.isEmpty()) {
        f.service->process();
        const int agent = CharacterLineUp::nameOf(1) == chosen ? 1 : 3;
        Q_EMIT lineUp.agent(agent).dblClick(chosen);
    }
    // Up to the invitation, no balloon, the greeting's that may still be playing included,
    // covers a name plate or one of the four where it stands. (A choice's long answer finds
    // no room clear of them beside the window on the smallest screen.)
    const bool watched = chosen.isEmpty() && before.isEmpty();
    QStringList faults;
    int balloons = 0;
    // A minute: the greeting, the glides to the line-up and the invitation.
    for (int step = 0; watched && step < 1200 && faults.size() < 5; ++step) {
        f.clock.advance(50);
        QCoreApplication::processEvents();
        f.service->process();
        QList<std::pair<QString, QRect>> inSight;
        for (const QString &name : {u"merlin"_s, u"genie"_s, u"peedy"_s, u"robby"_s}) {
            const QString plate = u"lblName"_s + name.left(1).toUpper() + name.mid(1);
            const auto *sign = window->findChild<QLabel *>(plate);
            inSight.append({plate, QRect(sign->mapToGlobal(QPoint(0, 0)), sign->size())});
            const CharacterHandle c = lineUp.character(name);
            if (c.isVisible() && c.position() == CharacterChoice::placeOf(name))
                inSight.append({name, c.screenBody()});
        }
        for (const QWindow *w : QGuiApplication::topLevelWindows()) {
            // A balloon: above every window, letting the mouse through.
            if (!w->isVisible() || !(w->flags() & Qt::WindowTransparentForInput) ||
                !(w->flags() & Qt::WindowStaysOnTopHint) || w->inherits("QWidgetWindow"))
                continue;
            ++balloons;
            for (const auto &[what, r] : inSight)
                if (w->frameGeometry().intersects(r))
                    faults << u"at %1 ms a balloon (%2,%3 %4x%5) covers %6"_s
                                  .arg(f.clock.elapsedMs())
                                  .arg(w->x())
                                  .arg(w->y())
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(what);
        }
    }
    QVERIFY(!watched || balloons > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    f.service->runUntilIdle();
    QRect previous;
    for (const QString &name : {u"merlin"_s, u"genie"_s, u"peedy"_s, u"robby"_s}) {
        const CharacterHandle c = lineUp.character(name);
        QVERIFY(c.isVisible());
        QCOMPARE(c.position(), CharacterChoice::placeOf(name));
        // Each stands on the window's stage, right of the one before.
        const QRect body = c.screenBody();
        QVERIFY2(previous.isNull() || body.center().x() > previous.center().x(), qPrintable(name));
        previous = body;
        // Under its name plate, clear of the button.
        const QLabel *plate =
            window->findChild<QLabel *>(u"lblName"_s + name.left(1).toUpper() + name.mid(1));
        QVERIFY(plate);
        const QRect sign(plate->mapToGlobal(QPoint(0, 0)), plate->size());
        QVERIFY2(body.center().x() > sign.left() && body.center().x() < sign.right(),
                 qPrintable(name));
        QVERIFY(!body.intersects(
            QRect(window->Command1->mapToGlobal(QPoint(0, 0)), window->Command1->size())));
    }
    // Words for a child: 16 px or more, inside their places; a button to hit.
    const QStringList unreadable = test::unreadableText(window, 16);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u'\n')));
    if (!chosen.isEmpty())
        QCOMPARE(f.form->state().txtAgent.text(), chosen);
}

void TestFrmChooser::storyWindowRoundTrip()
{
    Fixture f;
    f.open();
    f.take();
    f.form->mnuSpeaks->trigger();
    QPointer<frmSpeaks> window = f.form->storyWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Nivra Speaks"_s);
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(f.form->state().get(F::txtPosition), u"Speaks"_s);
    // The main window's character shows and stops first; the four move to where they read.
    const QStringList opening = f.take();
    QCOMPARE(opening.mid(0, 2), (QStringList{u"genie Show"_s, u"genie StopAll"_s}));
    QCOMPARE(opening.mid(2, 4),
             (QStringList{u"genie Load"_s, u"robby Load"_s, u"peedy Load"_s, u"merlin Load"_s}));
    QCOMPARE(opening.mid(6), (QStringList{u"genie MoveTo 1,130"_s, u"robby MoveTo 1,130"_s,
                                          u"peedy MoveTo 1,130"_s, u"merlin MoveTo 1,130"_s}));
    for (const char *name : {"txtSpeak", "cmdSpeak", "cmdPrint", "cmdExit"})
        QVERIFY2(window->findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(window->cmdSpeak->text(), u"&Nivra Speak"_s);
    QCOMPARE(window->cmdPrint->text(), u"&Print"_s);
    QCOMPARE(window->cmdExit->text(), u"E&xit"_s);

    const QString story = u"<b>Hi</b> \\mrk=1\\\nSecond line"_s;
    window->txtSpeak->setPlainText(story);
    window->cmdSpeak->click();
    const QString spoken = u" Speak <b>Hi</b> \\\\mrk=1\\\\\nSecond line"_s;
    QCOMPARE(f.take(), (QStringList{u"genie"_s + spoken, u"robby"_s + spoken, u"peedy"_s + spoken,
                                    u"merlin"_s + spoken}));

    window->cmdPrint->click();
    QVERIFY(f.form->printPreviewLoaded());
    frmPrint &preview = f.form->printPreview();
    QCOMPARE(preview.txtShowText(), u"Speaks"_s);
    QCOMPARE(preview.title(), u"A Story By:     Sam"_s);
    QVERIFY(preview.isVisible());

    // Leaving the preview brings the story window back, story and all.
    f.dialogs.answers = {Dialogs::Answer::No};
    preview.exitPreview();
    QTRY_VERIFY(!f.form->printPreviewLoaded());
    QVERIFY(window && window->isVisible());
    // Activation passing through the covered main window does not bring its character home.
    QCOMPARE(f.form->state().get(F::txtPosition), u"Speaks"_s);
    QCOMPARE(window->txtSpeak->toPlainText(), story);

    // Exit stops the four at once and unloads the window; the main window, active again,
    // brings its character home.
    window->txtSpeak->setPlainText(u"A long story "_s.repeated(200));
    window->cmdSpeak->click();
    f.take();
    window->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    const QStringList exit = f.take();
    QCOMPARE(exit.mid(0, 4), (QStringList{u"genie StopAll"_s, u"robby StopAll"_s,
                                          u"peedy StopAll"_s, u"merlin StopAll"_s}));
    QVERIFY(!f.form->character().isBusy());
    f.activate();
    const QStringList back = f.take();
    QVERIFY2(back.contains(u"genie MoveTo 10,200"_s),
             qPrintable(back.join(u'\n') + f.form->state().get(F::txtPosition)));
    QCOMPARE(f.form->state().get(F::txtPosition), u"Cal"_s);
}

void TestFrmChooser::emptyStoryRemindsByName()
{
    Fixture f;
    f.open();
    f.form->mnuSpeaks->trigger();
    frmSpeaks *window = f.form->storyWindow();
    QVERIFY(window);
    f.take();
    window->cmdSpeak->click();
    const QString reminder =
        u" Speak Hey Sam You did not type anything into the text box. Try again."_s;
    QCOMPARE(f.take(), (QStringList{u"genie"_s + reminder, u"robby"_s + reminder,
                                    u"peedy"_s + reminder, u"merlin"_s + reminder}));
}

// On the smallest screen the program is made for.
int main(int argc, char **argv)
{
    return test::execOnScreens<TestFrmChooser>(argc, argv, {QSize(1024, 600)});
}
#include "tst_frmchooser.moc"
