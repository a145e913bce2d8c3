// The platform stand-ins: sound never waits without a device, the dialogs and their filters,
// the help viewer, the generator.
#include "audiomodule.h"
#include "boxguard.h"
#include "clock.h"
#include "helpviewer.h"
#include "outputfile.h"
#include "qtdialogs.h"
#include "qtsound.h"
#include "random.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace nivra;
using namespace Qt::StringLiterals;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundModule();
    void soundReturns_data();
    void soundReturns();
    void fileFilter();
    void boxes_data();
    void boxes();
    void boxWhoseWindowGoes();
    void inputBoxTakesItsLength_data();
    void inputBoxTakesItsLength();
    void windowStaysWhileItsBoxIsOpen();
    void longPromptFitsTheScreen();
    void helpNavigation_data();
    void helpNavigation();
    void helpTextSize();
    void replyNumbersStayInRange();
    void clockSeedsRepeat();
    void documentFolderExists_data();
    void documentFolderExists();
};

void TestPlatform::soundReturns_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the pop") << QDir(test::shippedAppDir()).filePath(u"pop.wav"_s);
    QTest::newRow("missing") << u"/nonexistent/pop.wav"_s;
    QTest::newRow("not a wave") << QDir(test::shippedAppDir()).filePath(u"math.mdb"_s);
}

// The sound output is a module of its own, found beside the executable; anything else at its
// place is no module, and the program then plays nothing.
void TestPlatform::soundModule()
{
    const QDir app(test::shippedAppDir());
    const AudioModule *module = openAudioModule(app.filePath(u"nivra-audio.so"_s));
    QVERIFY(module);
    QVERIFY(module->deviceAvailable && module->openOutput && module->playWaveSync);
    QCOMPARE(openAudioModule(app.filePath(u"nivra-audio.so"_s)), module);
    QVERIFY(!openAudioModule(u"/nonexistent/nivra-audio.so"_s));
    QVERIFY(!openAudioModule(app.filePath(u"math.mdb"_s)));
    // From a test's own folder there is none: the pop is simply not heard.
    QtSound().playSync(app.filePath(u"pop.wav"_s));
}

void TestPlatform::soundReturns()
{
    QFETCH(QString, file);
    const AudioModule *module =
        openAudioModule(QDir(test::shippedAppDir()).filePath(u"nivra-audio.so"_s));
    QVERIFY(module);
    QElapsedTimer waited;
    waited.start();
    module->playWaveSync(file);
    // Never longer than the pop itself and the little the player allows on top, device or not.
    QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
}

void TestPlatform::fileFilter()
{
    QCOMPARE(QtDialogs::toQtFilter(u"ZPT Files (*.zpt)|*.zpt | All Files (*.*) | *.* "_s),
             u"ZPT Files (*.zpt);;All Files (*.*)"_s);
    QCOMPARE(QtDialogs::toQtFilter(u"ZPT Files (*.zpt)|*.zpt"_s), u"ZPT Files (*.zpt)"_s);
}

// Every box is a real dialog, kept above the character windows; the input and message boxes
// in the program's own large type. The person answers with the keyboard.
void TestPlatform::boxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::newRow("input, typed and Enter") << u"input"_s << u"Ann"_s << u"Ann"_s;
    QTest::newRow("input, Esc") << u"input"_s << QString() << QString();
    QTest::newRow("message, Enter") << u"message"_s << u"-"_s << u"Ok"_s;
    QTest::newRow("yes or no, Enter") << u"yesno"_s << u"-"_s << u"Yes"_s;
    QTest::newRow("yes or no, Esc") << u"yesno"_s << QString() << u"No"_s;
    QTest::newRow("open file, Esc") << u"open"_s << QString() << QString();
    QTest::newRow("save file, Esc") << u"save"_s << QString() << QString();
    QTest::newRow("printer, Esc") << u"printer"_s << QString() << u"false"_s;
}

void TestPlatform::boxes()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QtDialogs dialogs;
    QPointer<QDialog> seen;
    bool onTop = false, native = false;
    int textPx = 0;
    QTimer person;
    connect(&person, &QTimer::timeout, &person, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        person.stop();
        seen = box;
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        textPx = box->font().pixelSize();
        if (auto *files = qobject_cast<QFileDialog *>(box))
            native = !files->testOption(QFileDialog::DontUseNativeDialog);
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        if (typed.isEmpty()) {
            QTest::keyClick(focus, Qt::Key_Escape);
            return;
        }
        if (typed != u"-")
            QTest::keyClicks(focus, typed);
        QTest::keyClick(focus, Qt::Key_Return);
    });
    person.start(10);

    QString result;
    QPrinter printer;
    if (kind == u"input")
        result = dialogs.inputBox(nullptr, u"Please Enter Your Name"_s, u" Nivra Requests"_s, {});
    else if (kind == u"message" || kind == u"yesno") {
        const auto a =
            dialogs.messageBox(nullptr, u"Save File Before Exit??"_s, u"Nivra Math"_s,
                               kind == u"message" ? Dialogs::Buttons::Ok : Dialogs::Buttons::YesNo,
                               Dialogs::Icon::None);
        result = a == Dialogs::Answer::Ok    ? u"Ok"_s
                 : a == Dialogs::Answer::Yes ? u"Yes"_s
                                             : u"No"_s;
    } else if (kind == u"open")
        result = dialogs.openFileName(nullptr, u"ZPT Files (*.zpt)|*.zpt"_s);
    else if (kind == u"save")
        result = dialogs.saveFileName(nullptr, u"ZPT Files (*.zpt)|*.zpt"_s, true);
    else
        result = dialogs.choosePrinter(nullptr, printer) ? u"true"_s : u"false"_s;

    QCOMPARE(result, answer);
    QVERIFY(onTop);
    QVERIFY(!native);
    if (kind == u"input" || kind == u"message" || kind == u"yesno")
        QVERIFY2(textPx >= 20, qPrintable(QString::number(textPx)));
}

// The person in front of the box: once a box is open, acts on it, once.
class Person : public QTimer
{
public:
    explicit Person(std::function<void(QWidget *box)> act) : m_act(std::move(act))
    {
        connect(this, &QTimer::timeout, this, [this] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                stop();
                m_act(box);
            }
        });
        start(10);
    }

private:
    std::function<void(QWidget *box)> m_act;
};

void TestPlatform::inputBoxTakesItsLength_data()
{
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("kept");
    QTest::newRow("no limit") << 0 << 45;
    QTest::newRow("name box") << 40 << 40;
}

// The person types 45 characters; the box keeps what it takes.
void TestPlatform::inputBoxTakesItsLength()
{
    QFETCH(int, maxLength);
    QFETCH(int, kept);
    QtDialogs dialogs;
    const QString typed(45, u'm');
    const Person person([&](QWidget *box) {
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClicks(focus, typed);
        QTest::keyClick(focus, Qt::Key_Return);
    });
    QCOMPARE(dialogs.inputBox(nullptr, u"Enter Your Name Here"_s, u"Nivra's New Friend "_s, {},
                              maxLength),
             typed.left(kept));
}

// A box counts as open while it waits; should the window that asked go meanwhile, the box goes
// with it, once, and answers Cancel.
void TestPlatform::boxWhoseWindowGoes()
{
    QtDialogs dialogs;
    auto *window = new QWidget;
    window->show();
    bool openMeanwhile = false;
    const Person person([&](QWidget *) {
        openMeanwhile = dialogs.boxOpen();
        delete window;
    });
    QVERIFY(!dialogs.boxOpen());
    QCOMPARE(dialogs.inputBox(window, u"Enter Your Name Here"_s, u"Nivra's New Friend "_s, {}),
             QString());
    QVERIFY(openMeanwhile);
    QVERIFY(!dialogs.boxOpen());
    QVERIFY(!QApplication::activeModalWidget());
}

// A window asked to close while a box of its own is open stays until the box is answered:
// deleted on close, it would take the box and the code waiting on it along.
void TestPlatform::windowStaysWhileItsBoxIsOpen()
{
    BoxGuard::installOnApplication();
    QtDialogs dialogs;
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    bool closedMeanwhile = true;
    const Person person([&](QWidget *box) {
        closedMeanwhile = window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        box->close();
    });
    dialogs.messageBox(window.data(), u"Please Enter A Library Name."_s, u"Nivra Math"_s,
                       Dialogs::Buttons::Ok, Dialogs::Icon::None);
    QVERIFY(!closedMeanwhile);
    QVERIFY(window);
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

// The longest prompts wrap: the box stays whole on the screen, whatever its size.
void TestPlatform::longPromptFitsTheScreen()
{
    QtDialogs dialogs;
    QWidget window;
    window.show();
    const QRect room = window.screen()->availableGeometry();
    QRect seen;
    const Person person([&](QWidget *box) {
        QCoreApplication::processEvents();
        seen = box->frameGeometry();
        box->close();
    });
    dialogs.inputBox(&window,
                     u"Enter Number Of Problems You Would Like Included From The Entire Library "
                     "Of Math Problems."_s,
                     u"Create Random Test From "_s, {});
    QVERIFY(!seen.isEmpty());
    QVERIFY2(room.contains(seen), qPrintable(u"box %1,%2 %3x%4 on a %5x%6 screen"_s.arg(seen.x())
                                                 .arg(seen.y())
                                                 .arg(seen.width())
                                                 .arg(seen.height())
                                                 .arg(room.width())
                                                 .arg(room.height())));
}

namespace {

// Clicks the link to the anchor as a person would: scrolled into view, then pressed.
void followLink(QTextBrowser *browser, const QString &anchor)
{
    const QString href = u'#' + anchor;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(it.fragment().position() + 1);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect().center() - QPoint(2, 0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    }
    QFAIL(qPrintable(u"no link to "_s + href));
}

} // namespace

// Steps: "link ANCHOR", "contents", "back", "forward"; then where the page stands.
void TestPlatform::helpNavigation_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::newRow("opened") << QStringList{} << QString() << true << false << false;
    QTest::newRow("a link") << QStringList{u"link test"_s} << u"test"_s << false << true << false;
    QTest::newRow("Contents after two links")
        << QStringList{u"link welcome"_s, u"link test"_s, u"contents"_s} << QString() << true
        << true << false;
    QTest::newRow("Back after two links")
        << QStringList{u"link welcome"_s, u"link test"_s, u"back"_s} << u"welcome"_s << false
        << true << true;
    QTest::newRow("Forward after Back") << QStringList{u"link pad"_s, u"back"_s, u"forward"_s}
                                        << u"pad"_s << false << true << false;
}

void TestPlatform::helpNavigation()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, fragment);
    QFETCH(bool, atTop);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    HelpViewer viewer(nullptr);
    viewer.showContents(QDir(test::shippedAppDir()).filePath(u"MATH.HLP"_s));
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto *browser = viewer.findChild<QTextBrowser *>(u"helpText"_s);
    QVERIFY(browser);
    auto button = [&](const char *name) {
        return viewer.findChild<QPushButton *>(QString::fromLatin1(name));
    };
    for (const QString &step : steps) {
        if (step.startsWith(u"link "))
            followLink(browser, step.mid(5));
        else
            button(step.toLatin1().constData())->click();
        QApplication::processEvents();
    }
    QCOMPARE(browser->source().fileName(), u"MATH.HLP"_s);
    QCOMPARE(browser->source().fragment(), fragment);
    QCOMPARE(browser->verticalScrollBar()->value() == 0, atTop);
    QCOMPARE(button("back")->isEnabled(), back);
    QCOMPARE(button("forward")->isEnabled(), forward);
    // The pictures load from the application folder.
    QVERIFY(!browser->document()
                 ->resource(QTextDocument::ImageResource, QUrl(u"pics/help-pad.jpg"_s))
                 .isNull());
}

// The help is written for children: its text is never smaller than the given size.
void TestPlatform::helpTextSize()
{
    HelpViewer viewer(nullptr);
    auto *browser = viewer.findChild<QTextBrowser *>(u"helpText"_s);
    QVERIFY(browser);
    QCOMPARE(browser->document()->defaultFont().pixelSize(), HelpViewer::kSmallestTextPx);
    viewer.setTextPixelSize(12);
    QCOMPARE(browser->document()->defaultFont().pixelSize(), HelpViewer::kSmallestTextPx);
    viewer.setTextPixelSize(27);
    QCOMPARE(browser->document()->defaultFont().pixelSize(), 27);
}

void TestPlatform::replyNumbersStayInRange()
{
    Random random(1);
    QList<int> seen(19, 0);
    for (int i = 0; i < 18000; ++i) {
        const int n = random.oneTo(18);
        QVERIFY(n >= 1 && n <= 18);
        ++seen[n];
    }
    for (int n = 1; n <= 18; ++n)
        QVERIFY2(seen[n] > 800 && seen[n] < 1200, qPrintable(QString::number(n)));
}

void TestPlatform::clockSeedsRepeat()
{
    ManualClock clock;
    Random a, b;
    a.seedFromClock(clock);
    b.seedFromClock(clock);
    QCOMPARE(a.fraction(), b.fraction());
    clock.advance(1);
    b.seedFromClock(clock);
    QVERIFY(a.fraction() != b.fraction());
}

// With no printer the document is offered as a PDF file in this folder: one that is there.
void TestPlatform::documentFolderExists_data()
{
    QTest::addColumn<QString>("made");     // the folder made in the home folder, "" for none
    QTest::addColumn<QString>("userDirs"); // XDG_DOCUMENTS_DIR in user-dirs.dirs, "" for none
    QTest::addColumn<QString>("offered");  // below the home folder
    QTest::newRow("no documents folder") << QString() << QString() << QString();
    QTest::newRow("Documents") << u"Documents"_s << QString() << u"Documents"_s;
    QTest::newRow("Documents is a file") << u"Documents="_s << QString() << QString();
    QTest::newRow("the desktop's own") << u"Papers"_s << u"$HOME/Papers"_s << u"Papers"_s;
    QTest::newRow("the desktop's own, gone") << u"Documents"_s << u"$HOME/Papers"_s << QString();
}

void TestPlatform::documentFolderExists()
{
    QFETCH(QString, made);
    QFETCH(QString, userDirs);
    QFETCH(QString, offered);
    const test::TempHome fresh;
    const QDir home(fresh.path());
    if (made.endsWith(u'=')) {
        QFile file(home.filePath(made.chopped(1)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!made.isEmpty()) {
        QVERIFY(home.mkdir(made));
    }
    if (!userDirs.isEmpty()) {
        QFile dirs(QDir(fresh.configPath()).filePath(u"user-dirs.dirs"_s));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + userDirs.toUtf8() + "\"\n");
    }
    const QString folder = defaultDocumentFolder();
    QCOMPARE(folder, offered.isEmpty() ? home.path() : home.filePath(offered));
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
