/*
 * Drives the real preview window through its buttons, keys and public calls, with scripted dialogs
 * in place of real ones and a host that records which opener is shown again. Before each test or
 * data row, init() builds a temporary folder, database, two data sources, tutor state and a window
 * holding a short composed document; cleanup() takes them down in reverse. The tests queue answers
 * and file names in m_dialogs, act on the window, then read back what was asked, what the surface
 * holds and what m_host was told. Exit, Save, Open and Print are covered first, then the page bar,
 * the button looks, the layout on several screen sizes and the zoom.
 */
#include "database.h"
#include "datasource.h"
#include "frmprint.h"
#include "fxcontrols.h"
#include "printsurfaceview.h"
#include "printtestutil.h"
#include "random.h"
#include "screensmain.h"
#include "testsupport.h"
#include "tutorstate.h"
#include "zptformat.h"

#include <QLabel>
#include <QLineEdit>
#include <qplatformdefs.h>
#include <QPointer>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using namespace nivra;
using test::ScriptedDialogs;

namespace {

// Keeps the calls in order, so a test can check both which opener came back and that it was called
// just once; an empty list means that the preview was not left.
struct Host final : PreviewHost
{
    QList<PreviewOpener> shown;
    void showOpener(PreviewOpener opener) override { shown << opener; }
};

// Writes a whole new document on the surface: a header and then one paragraph for each line. Text
// goes between beginDocument and endDocument, and each alignment is set before the text it is
// meant for.
void compose(PrintSurface &s, const QString &title, int lines = 3)
{
    s.setPreview(true);
    s.beginDocument();
    s.setAlignment(1);
    s.setHeader(title);
    s.setAlignment(2);
    // The first arg() fills every %1 and the second fills %2, so n = 3 gives "3)     3 + 3 = 6".
    // With lines = 0 only the header is written.
    for (int n = 1; n <= lines; ++n)
        s.addParagraph(QStringLiteral("%1)     %1 + %1 = %2").arg(n).arg(2 * n));
    s.endDocument();
}

// Counts the message boxes under the program's title whose text contains the given words. Every
// string contains the empty one, so messages(d) counts them all, and a result of 0 means that the
// user was told nothing.
int messages(const ScriptedDialogs &d, const QString &text = {})
{
    int n = 0;
    for (const auto &a : d.asked)
        n += a.kind == u"message" && a.title == u"Nivra Math" && a.text.contains(text);
    return n;
}

// A pointer move straight to the widget, as the window system delivers one with no button down.
void hover(QWidget *w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the widget has already reacted when hover() returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Counts the dialogs of one kind, such as "save" or "printer", whatever their text.
int asked(const ScriptedDialogs &d, const QString &kind)
{
    int n = 0;
    for (const auto &a : d.asked)
        n += a.kind == kind;
    return n;
}

PrintSurfaceView *pageView(const frmPrint &w)
{
    return w.findChild<PrintSurfaceView *>(QStringLiteral("vsPrinter1"));
}

// The page's paper where the viewport shows it, in the viewport's pixels.
QRect paperInViewport(const frmPrint &w)
{
    // mapTo() needs the viewport to be an ancestor of the view. The result takes scrolling into
    // account, so a page scrolled to the left has a negative left edge.
    const PrintSurfaceView *view = pageView(w);
    const QWidget *viewport = w.findChild<QScrollArea *>(QStringLiteral("vsViewPort1"))->viewport();
    // Rounds outwards to whole pixels, so a paper edge that covers part of a pixel still counts as
    // paper.
    const QRect paper = view->paperRect().toAlignedRect();
    return QRect(view->mapTo(viewport, paper.topLeft()), paper.size());
}

// The whole width of the paper is in view, and the paper takes that width but for margins.
bool pageFitsTheWidth(const frmPrint &w)
{
    const QWidget *viewport = w.findChild<QScrollArea *>(QStringLiteral("vsViewPort1"))->viewport();
    const QRect paper = paperInViewport(w);
    // QRect::right() is the last column inside the rectangle, hence the - 1. In a viewport 500
    // wide the paper may reach column 499 and must be at least 450 wide.
    const bool inside = paper.left() >= 0 && paper.right() <= viewport->width() - 1;
    const bool wide = paper.width() >= viewport->width() * 0.9;
    if (!inside || !wide)
        qWarning() << "paper" << paper << "in a viewport of" << viewport->size();
    return inside && wide;
}

// The mnemonic letter of a caption, lower case; null when it has none.
QChar mnemonic(const QString &caption)
{
    // "E&xit" has its ampersand at 1 and gives 'x'. An ampersand at the very end has no letter
    // after it and gives null, as does a caption without one.
    const qsizetype amp = caption.indexOf(u'&');
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
}

} // namespace

// Lets the enum be a test data column and be fetched back; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(nivra::PreviewOpener)

class TestFrmPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void designValues();
    void leavingByTxtShow_data();
    void leavingByTxtShow();
    void exitAfterSaves();
    void yesThenCancelledSaveStaysOpen();
    void saveKeepsTheNameAsChosen();
    void failedSaveTellsWhy();
    void saveOnlyOntoAFile_data();
    void saveOnlyOntoAFile();
    void openShowsSavedTestAndKeepsTxtShow();
    void failedOpenTellsWhyAndChangesNothing();
    void printWritesThePagesShown();
    void cancelledOrFailedPrint();
    void noPrinterOffersAFolderThatExists();
    void pageScrollBarPassesItsValue();
    void pageBarReachesTheLastPage_data();
    void pageBarReachesTheLastPage();
    void recomposingWhileOpen();
    void buttonLooks();
    void closesOnlyThroughExit();
    void windowGrowsWithTheScreen_data();
    void windowGrowsWithTheScreen();
    void zoomButtonsScaleThePage();
    void zoomKeys_data();
    void zoomKeys();

private:
    QString file(const QString &name) const { return m_app->filePath(name); }

    // These are made anew by init() for each run. Each one is built on those above it, so they
    // have to be released from the bottom up.
    std::unique_ptr<test::TempAppDir> m_app;
    Random m_random{3};
    std::unique_ptr<Database> m_db;
    std::unique_ptr<DataSource> m_data1, m_data2;
    std::unique_ptr<TutorState> m_state;
    // The dialogs and the host live as long as the test object, since each window is built on
    // references to them; init() empties them instead of making new ones.
    ScriptedDialogs m_dialogs;
    Host m_host;
    // A guarded pointer, because leaving the preview deletes the window: it turns null by itself
    // and cleanup() then has nothing to delete.
    QPointer<frmPrint> m_w;
};

void TestFrmPrint::init()
{
    m_app = std::make_unique<test::TempAppDir>();
    QVERIFY(m_app->isValid());
    QString error;
    m_db = Database::open(m_app->dbPath(), m_random, &error);
    QVERIFY2(m_db, qPrintable(error));
    m_data1 = std::make_unique<DataSource>(*m_db);
    m_data2 = std::make_unique<DataSource>(*m_db);
    QVERIFY(m_data1->requery(Query::profileSource()));
    QVERIFY(m_data2->requery(Query::startupSet()));
    m_state = std::make_unique<TutorState>(*m_data1, *m_data2);
    // Clears the answers, file names and records left by the run before, which would otherwise add
    // to this run's counts.
    m_dialogs = ScriptedDialogs();
    m_host = Host();
    // The window has no parent and belongs to this test until it deletes itself.
    m_w = new frmPrint(*m_state, m_dialogs, m_host);
    compose(m_w->surface(),
            QStringLiteral("These Are The Math Problems From Library:    Addition"));
    m_w->setTitle(QStringLiteral("Math Problems From Library:     Addition"));
    m_w->showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.data()));
}

void TestFrmPrint::cleanup()
{
    // The window goes first, as it refers to the state, and the state goes before its data
    // sources, then the database, then the folder holding the database file. Deleting null does
    // nothing, so tests that left the preview need no special case.
    delete m_w.data();
    m_state.reset();
    m_data1.reset();
    m_data2.reset();
    m_db.reset();
    m_app.reset();
}

void TestFrmPrint::designValues()
{
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Nivra Prints"));
    QCOMPARE(m_w->palette().color(QPalette::Window), QColor(Qt::black));
    // With no close button on the frame, Exit is the way out that the window offers.
    QVERIFY(!(m_w->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(m_w->txtShowText(), QStringLiteral("txtShow"));
    // The field is there to hold a value, not to be seen: its text decides which opener comes back
    // on leaving.
    QVERIFY(!m_w->findChild<QLineEdit *>(QStringLiteral("txtShow"))->isVisible());
    QVERIFY(!m_w->docSaved());
    auto *bar = m_w->findChild<QScrollBar *>(QStringLiteral("HScroll1"));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("FXLabel1"))->text(),
             QStringLiteral("Math Problems From Library:     Addition"));
    // Looks the parts up by object name. A missing one ends the test with its name as the message,
    // before anything uses it.
    for (const char *name : {"vsViewPort1", "vsPrinter1", "Mh3dFrame1", "FXLabel2", "FXImage1",
                             "FXImage2", "FXImage3"})
        QVERIFY2(m_w->findChild<QWidget *>(QString::fromLatin1(name)), name);
    const QList<std::array<QString, 3>> buttons = {
        {QStringLiteral("ButSave"), QStringLiteral("&Save"),
         QStringLiteral("Saves content to be printed later")},
        {QStringLiteral("cmdOpen"), QStringLiteral("&Open"), QStringLiteral("Opens a saved file")},
        {QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral("Prints content")},
        {QStringLiteral("cmdExit"), QStringLiteral("E&xit"),
         QStringLiteral("Returns to previous screen")}};
    for (const auto &[name, caption, tip] : buttons) {
        auto *b = m_w->findChild<FXButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), tip);
        // The spoken name is the caption without its mnemonic mark, so "E&xit" is read as "Exit".
        QCOMPARE(b->accessibleName(), QString(caption).remove(u'&'));
        QCOMPARE(b->bOuterStyle(), int(FXButton::Flat));
        QVERIFY(b->isVisible());
    }
    // The page opens fitted to the viewport's width (the window grows with the screen, so the
    // surface no longer has one fixed size).
    QVERIFY(m_w->fitsWidth());
    QVERIFY(pageFitsTheWidth(*m_w));
}

void TestFrmPrint::leavingByTxtShow_data()
{
    QTest::addColumn<QString>("txtShow");
    QTest::addColumn<PreviewOpener>("opener");
    // Main is also the fallback: the design value, an empty text and "test" in lower case all lead
    // to it. The match is case-sensitive, and only the exact "Test" and "Speaks" lead elsewhere.
    QTest::newRow("design value") << QStringLiteral("txtShow") << PreviewOpener::Main;
    QTest::newRow("Main") << QStringLiteral("Main") << PreviewOpener::Main;
    QTest::newRow("Test") << QStringLiteral("Test") << PreviewOpener::Test;
    QTest::newRow("Speaks") << QStringLiteral("Speaks") << PreviewOpener::Speaks;
    QTest::newRow("test, other case") << QStringLiteral("test") << PreviewOpener::Main;
    QTest::newRow("empty") << QString() << PreviewOpener::Main;
}

void TestFrmPrint::leavingByTxtShow()
{
    QFETCH(QString, txtShow);
    QFETCH(PreviewOpener, opener);
    m_w->setTxtShow(txtShow);
    // Data1 stands past its record, so a move back to the first record shows.
    m_data1->moveNext();
    QVERIFY(m_data1->atEnd());
    QSignalSpy left(m_w.data(), &frmPrint::left);
    // No leaves without saving, so the one question is all that is asked.
    m_dialogs.answers = {Dialogs::Answer::No};
    QTest::mouseClick(m_w->findChild<FXButton *>(QStringLiteral("cmdExit")), Qt::LeftButton);

    QCOMPARE(m_dialogs.asked.size(), 1);
    QCOMPARE(m_dialogs.asked.first().text, QStringLiteral("Save File Before Exit??"));
    QCOMPARE(m_dialogs.asked.first().title, QStringLiteral("Nivra Math"));
    QCOMPARE(m_host.shown, QList<PreviewOpener>{opener});
    QCOMPARE(left.size(), 1);
    QVERIFY(!m_w->isVisible());
    // Going back to Main moves Data1 to its first record, so it is no longer at the end. The other
    // two openers leave it where it stood.
    QCOMPARE(m_data1->atEnd(), opener != PreviewOpener::Main);
    // Leaving unloads the window with its document and settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_w.isNull());
}

void TestFrmPrint::exitAfterSaves()
{
    // A cancelled save changes nothing: Exit asks again.
    QVERIFY(!m_w->save());
    QVERIFY(!m_w->docSaved());
    // Yes leads to the save dialog, which is cancelled again for want of a name, so the window
    // stays and the host hears nothing.
    m_dialogs.answers = {Dialogs::Answer::Yes};
    m_w->exitPreview();
    QCOMPARE(messages(m_dialogs, QStringLiteral("Save File Before Exit??")), 1);
    QVERIFY(m_host.shown.isEmpty());

    m_dialogs.fileNames = {file(QStringLiteral("sums.zpt"))};
    QVERIFY(m_w->save());
    QVERIFY(m_w->docSaved());
    // The count of questions stays at 1: once the document is saved, Exit leaves without asking.
    m_w->exitPreview();
    QCOMPARE(messages(m_dialogs, QStringLiteral("Save File Before Exit??")), 1);
    QCOMPARE(m_host.shown, QList<PreviewOpener>{PreviewOpener::Main});
}

void TestFrmPrint::yesThenCancelledSaveStaysOpen()
{
    const PrintDocument before = m_w->surface().document();
    m_dialogs.answers = {Dialogs::Answer::Yes};
    m_w->exitPreview();
    QCOMPARE(asked(m_dialogs, QStringLiteral("save")), 1);
    // The last dialog asked is the save dialog, so the question came before it. The record's text
    // holds the filter that was offered.
    QCOMPARE(m_dialogs.asked.last().text, frmPrint::SaveFilter);
    QVERIFY(m_w->isVisible());
    QVERIFY(m_host.shown.isEmpty());
    QCOMPARE(m_w->surface().document(), before);

    // Yes with a completed save stays open too; the next Exit leaves without asking.
    m_dialogs.answers = {Dialogs::Answer::Yes};
    m_dialogs.fileNames = {file(QStringLiteral("kept.zpt"))};
    m_w->exitPreview();
    QVERIFY(m_w->isVisible());
    QVERIFY(m_w->docSaved());
    m_w->exitPreview();
    // Three exits give two questions: one for the cancelled save, one for the completed save and
    // none for the last exit.
    QCOMPARE(messages(m_dialogs, QStringLiteral("Save File Before Exit??")), 2);
    QCOMPARE(m_host.shown.size(), 1);
}

void TestFrmPrint::saveKeepsTheNameAsChosen()
{
    const QString name = file(QStringLiteral("mytest"));
    m_dialogs.fileNames = {name};
    QVERIFY(m_w->save());
    // A name typed without an ending is used just as it is. Adding ".zpt" unasked would write to a
    // file that the user did not choose.
    QVERIFY(QFile::exists(name));
    QVERIFY(!QFile::exists(name + QStringLiteral(".zpt")));
    QString error;
    // Reading the file back and comparing the documents shows that saving loses nothing that the
    // comparison covers.
    const auto doc = zpt::read(test::fileBytes(name), &error);
    QVERIFY2(doc, qPrintable(error));
    QCOMPARE(*doc, m_w->surface().document());
}

void TestFrmPrint::failedSaveTellsWhy()
{
    // The folders in this path do not exist, so the file cannot be created.
    m_dialogs.fileNames = {file(QStringLiteral("no/such/folder/sums.zpt"))};
    QVERIFY(!m_w->save());
    QVERIFY(!m_w->docSaved());
    QCOMPARE(messages(m_dialogs, QStringLiteral("was not saved")), 1);
    QVERIFY(m_dialogs.asked.last().text.contains(QStringLiteral("sums.zpt")));
    // The learner is still asked on Exit, since nothing was kept.
    m_w->exitPreview();
    QCOMPARE(messages(m_dialogs, QStringLiteral("Save File Before Exit??")), 1);
}

// Save makes a new name and replaces a plain file; a named pipe or a folder is refused with a
// word of why and left as it was.
void TestFrmPrint::saveOnlyOntoAFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("why"); // "": saved
    QTest::newRow("a new name") << QStringLiteral("new.zpt") << QString();
    QTest::newRow("a plain file") << QStringLiteral("old.zpt") << QString();
    QTest::newRow("a named pipe") << QStringLiteral("pipe") << QStringLiteral("It is a named pipe");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("It is a folder");
}

void TestFrmPrint::saveOnlyOntoAFile()
{
    QFETCH(QString, target);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The pipe has no reader. Opening it for writing in the ordinary way would wait for one, so it
    // has to be recognised before it is opened.
    QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(d.mkdir(QStringLiteral("folder")));
    QFile old(d.filePath(QStringLiteral("old.zpt")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    // QDir::System is needed for the pipe to be listed at all. Comparing the whole listing also
    // catches a temporary file left behind by a save.
    const QStringList before = d.entryList(QDir::AllEntries | QDir::System);
    m_dialogs.fileNames = {d.filePath(target)};
    // An empty reason means that the save must succeed, so one expression covers both outcomes;
    // docSaved() has to agree with it.
    QCOMPARE(m_w->save(), why.isEmpty());
    QCOMPARE(m_w->docSaved(), why.isEmpty());
    QStringList after = d.entryList(QDir::AllEntries | QDir::System);
    if (why.isEmpty()) {
        QVERIFY(zpt::read(test::fileBytes(d.filePath(target)), nullptr));
        // The new file is the one addition allowed. For "old.zpt" the name is not in the list and
        // nothing is removed, so the listing must match as it is.
        after.removeOne(QStringLiteral("new.zpt"));
    } else {
        QCOMPARE(messages(m_dialogs, QStringLiteral("was not saved")), 1);
        QVERIFY2(m_dialogs.asked.last().text.contains(why),
                 qPrintable(m_dialogs.asked.last().text));
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("folder"))).isDir());
        QCOMPARE(test::fileBytes(d.filePath(QStringLiteral("old.zpt"))), QByteArray("old"));
    }
    QCOMPARE(after, before);
    // Looks at the entry itself without opening it. A save that replaced the pipe with a plain
    // file of the same name would pass the listing check but fail here.
    QT_STATBUF st;
    QCOMPARE(QT_LSTAT(QFile::encodeName(d.filePath(QStringLiteral("pipe"))).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void TestFrmPrint::openShowsSavedTestAndKeepsTxtShow()
{
    m_dialogs.fileNames = {file(QStringLiteral("saved.zpt"))};
    QVERIFY(m_w->save());
    const PrintDocument saved = m_w->surface().document();
    // A longer document with another header takes the place of the saved one, so the comparison
    // below can only hold if open() really loaded the file.
    compose(m_w->surface(), QStringLiteral("Something else"), 40);
    m_w->setTxtShow(QStringLiteral("Test"));

    m_dialogs.fileNames = {file(QStringLiteral("saved.zpt"))};
    QVERIFY(m_w->open());
    QCOMPARE(m_dialogs.asked.last().text, frmPrint::OpenFilter);
    QCOMPARE(m_w->title(), QStringLiteral("Saved Test"));
    // Opening a file changes the document and the title but not the way back: Exit still goes to
    // the opener that was set before.
    QCOMPARE(m_w->txtShowText(), QStringLiteral("Test"));
    QCOMPARE(m_w->surface().document(), saved);
    m_w->exitPreview();
    QCOMPARE(m_host.shown, QList<PreviewOpener>{PreviewOpener::Test});
}

void TestFrmPrint::failedOpenTellsWhyAndChangesNothing()
{
    const QString bad = file(QStringLiteral("homework.zpt"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a saved document");
    f.close();
    const PrintDocument before = m_w->surface().document();
    const QString title = m_w->title();
    // Three ways to fail: a file with the wrong content, a file that is not there, and an empty
    // name, which is a cancelled dialog. The document and title are checked after each, so a
    // half-finished load would show.
    for (const QString &name : {bad, file(QStringLiteral("missing.zpt")), QString()}) {
        m_dialogs.fileNames = {name};
        QVERIFY(!m_w->open());
        QCOMPARE(m_w->surface().document(), before);
        QCOMPARE(m_w->title(), title);
    }
    // Two failures are told; the cancelled dialog is not.
    QCOMPARE(messages(m_dialogs, QStringLiteral("could not be opened")), 2);
    // One of the two failures names the wrong format, so a file that is no document is not
    // reported in the same words as one that is missing.
    QCOMPARE(messages(m_dialogs, QStringLiteral("not a Nivra Math document")), 1);
}

void TestFrmPrint::printWritesThePagesShown()
{
    compose(m_w->surface(), QStringLiteral("These Are The Answers For Library:    Division"), 120);
    const QString pdf = file(QStringLiteral("printed.pdf"));
    // The printer dialog is accepted, and the queued name sends the pages to a PDF file that can
    // be read back.
    m_dialogs.printerChoices = {true};
    m_dialogs.fileNames = {pdf};
    QVERIFY(m_w->print());
    QCOMPARE(asked(m_dialogs, QStringLiteral("printer")), 1);
    // Printing switches the surface out of preview, while the window itself stays open.
    QVERIFY(!m_w->surface().preview());
    QVERIFY(m_w->isVisible());
    // Compares the text page by page, so a line that moved to another page fails even if no text
    // is lost.
    QCOMPARE(test::pdfPageTexts(pdf), test::documentPageTexts(m_w->surface().document()));
    QCOMPARE(messages(m_dialogs), 0);
}

void TestFrmPrint::cancelledOrFailedPrint()
{
    // A cancelled printer dialog leaves the surface in preview and says nothing; only a real
    // failure, as in the second half, is told.
    m_dialogs.printerChoices = {false};
    QVERIFY(!m_w->print());
    QVERIFY(m_w->surface().preview());
    QCOMPARE(messages(m_dialogs), 0);

    m_dialogs.printerChoices = {true};
    m_dialogs.fileNames = {file(QStringLiteral("no/such/folder/out.pdf"))};
    QVERIFY(!m_w->print());
    QCOMPARE(messages(m_dialogs, QStringLiteral("was not printed")), 1);
}

// With no printer the pages go to a PDF file, offered in a folder that is there: the home
// folder when the desktop's documents folder is not.
void TestFrmPrint::noPrinterOffersAFolderThatExists()
{
    // With a printer installed the path asked for below is never offered, so there is nothing to
    // test.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed: no file is offered");
    const test::TempHome home;
    m_dialogs.printerChoices = {false};
    QVERIFY(!m_w->print());
    QCOMPARE(asked(m_dialogs, QStringLiteral("printer")), 1);
    // The last record is the offer of a file, and its text is the suggested path.
    const QString offered = m_dialogs.asked.constLast().text;
    QCOMPARE(offered, QDir(home.path()).filePath(QStringLiteral("Nivra Prints.pdf")));
}

void TestFrmPrint::pageScrollBarPassesItsValue()
{
    auto *bar = m_w->findChild<QScrollBar *>(QStringLiteral("HScroll1"));
    // Each value differs from the one before, and the first differs from the bar's starting 0,
    // since a scroll bar signals only real changes. 99 shows that the value is handed on even when
    // the document has no such page.
    for (int v : {3, 0, 99, 1}) {
        bar->setValue(v);
        QCOMPARE(m_w->surface().shownPage(), v);
    }
    // A new document does not reset the bar or the page shown.
    compose(m_w->surface(), QStringLiteral("again"));
    // The loop ended on 1 and not 0, so a reset to the first page would be seen here.
    QCOMPARE(bar->value(), 1);
    QCOMPARE(m_w->surface().shownPage(), 1);
}

void TestFrmPrint::pageBarReachesTheLastPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("maximum");
    // Pages count from 0, so 101 pages need a maximum of 100 and 171 need 170. A short document
    // does not shrink the range below 99.
    QTest::newRow("short document keeps the design range") << 3 << 99;
    QTest::newRow("101 pages") << 101 << 100;
    QTest::newRow("whole set of flashcards") << 171 << 170;
}

// One line on each page, naming it: the end of the bar shows the last page.
void TestFrmPrint::pageBarReachesTheLastPage()
{
    QFETCH(int, pages);
    QFETCH(int, maximum);
    PrintSurface &s = m_w->surface();
    s.setPreview(true);
    s.beginDocument();
    // A form feed starts the next page. It is left out before the first one, which would otherwise
    // stay empty and make the count one too high.
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            s.addText(QString(QChar(0x0c)));
        s.addParagraph(QStringLiteral("Page %1").arg(p));
    }
    s.endDocument();
    QCOMPARE(s.document().pageCount(), pages);
    auto *bar = m_w->findChild<QScrollBar *>(QStringLiteral("HScroll1"));
    QCOMPARE(bar->maximum(), maximum);
    bar->setFocus();
    // End jumps to the bar's maximum, the way a keyboard user would get there.
    QTest::keyClick(bar, Qt::Key_End);
    QCOMPARE(bar->value(), maximum);
    QCOMPARE(s.shownPage(), maximum);
    // Only when the maximum is the last page's index is there a page to look at. With 3 pages the
    // bar stands at 99, and asking the document for that page would be out of range.
    if (maximum == pages - 1) {
        QCOMPARE(s.document().page(s.shownPage()).items.last().text,
                 QStringLiteral("Page %1").arg(pages));
        // The view paints it: ink on the paper.
        const QImage shown = m_w->findChild<QWidget *>(QStringLiteral("vsPrinter1"))
                                 ->grab()
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        int ink = 0;
        // Skips the outermost pixels, so a border round the widget is not taken for text. Pixels
        // darker than mid grey count as ink.
        for (int y = 1; y < shown.height() - 1; ++y)
            for (int x = 1; x < shown.width() - 1; ++x)
                ink += qGray(shown.pixel(x, y)) < 128;
        QVERIFY(ink > 0);
    }
    // A shorter document next keeps the bar where it stands.
    compose(s, QStringLiteral("again"));
    QCOMPARE(bar->value(), maximum);
    QCOMPARE(s.shownPage(), maximum);
}

void TestFrmPrint::recomposingWhileOpen()
{
    m_dialogs.fileNames = {file(QStringLiteral("first.zpt"))};
    QVERIFY(m_w->save());
    // A second opener now uses the window that is still open: it sets its own way back, document
    // and title, then shows the preview again. Exit must follow the latest txtShow and go to
    // Speaks.
    m_w->setTxtShow(QStringLiteral("Speaks"));
    compose(m_w->surface(), QStringLiteral(" A Story Written By Sam"), 1);
    m_w->setTitle(QStringLiteral("A Story By:     Sam"));
    m_w->showPreview();
    QCOMPARE(m_w->surface().document().page(0).items.first().text,
             QStringLiteral(" A Story Written By Sam"));
    QVERIFY(m_w->docSaved());
    m_w->exitPreview();
    QCOMPARE(m_host.shown, QList<PreviewOpener>{PreviewOpener::Speaks});
}

void TestFrmPrint::buttonLooks()
{
    auto *save = m_w->findChild<FXButton *>(QStringLiteral("ButSave"));
    auto *open = m_w->findChild<FXButton *>(QStringLiteral("cmdOpen"));
    auto *frame = m_w->findChild<QWidget *>(QStringLiteral("Mh3dFrame1"));
    const QPoint middle = save->rect().center();

    hover(save, middle);
    QCOMPARE(save->bOuterStyle(), int(FXButton::Raised));
    hover(open, open->rect().center());
    QCOMPARE(open->bOuterStyle(), int(FXButton::Raised));
    // Over the frame, every raised button goes flat again.
    hover(frame, QPoint(3, 3));
    QCOMPARE(save->bOuterStyle(), int(FXButton::Flat));
    QCOMPARE(open->bOuterStyle(), int(FXButton::Flat));

    QTest::mousePress(save, Qt::LeftButton, {}, middle);
    QCOMPARE(save->bOuterStyle(), int(FXButton::Inset));
    // A small move with the button held down must not turn the pressed look back into the raised
    // one.
    hover(save, middle + QPoint(2, 1), Qt::LeftButton);
    QCOMPARE(save->bOuterStyle(), int(FXButton::Inset));
    // Releasing cancels nothing here: the save dialog is answered with Cancel.
    QTest::mouseRelease(save, Qt::LeftButton, {}, middle);
    // The pointer is still over the button after the release, so it ends raised and not flat. The
    // single save dialog shows that press and release counted as one click.
    QCOMPARE(save->bOuterStyle(), int(FXButton::Raised));
    QCOMPARE(asked(m_dialogs, QStringLiteral("save")), 1);
}

void TestFrmPrint::closesOnlyThroughExit()
{
    // close() returns false when the window refuses the close event. Nothing may be shown or asked
    // of the host either, as the opener comes back only by way of Exit.
    QVERIFY(!m_w->close());
    QVERIFY(m_w->isVisible());
    QVERIFY(m_host.shown.isEmpty());
}

void TestFrmPrint::windowGrowsWithTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<qreal>("bodyTextPx");
    // On the smallest screen the page is fitted to a narrower window; Bigger reads it closer.
    const qreal body[] = {7.5, 9, 9};
    for (qsizetype i = 0; i < test::kScreenSizes.size(); ++i) {
        const QSize size = test::kScreenSizes.at(i);
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())))
            << size << body[i];
    }
}

void TestFrmPrint::windowGrowsWithTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(qreal, bodyTextPx);
    QScreen *on = test::screenOfSize(screen);
    if (!on)
        QSKIP("the platform has no screen of this size");
    // The preview opens over the main window, which fills its screen.
    QWidget main;
    main.setGeometry(on->availableGeometry());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Declared after its parent so that it is destroyed first. The other way round, the parent
    // would delete a child that lives on the stack.
    frmPrint w(*m_state, m_dialogs, m_host, &main);
    compose(w.surface(), QStringLiteral("These Are The Math Problems From Library:    Addition"),
            40);
    w.setTitle(QStringLiteral("Math Problems From Library:     Addition"));
    w.showPreview();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QRect room = on->availableGeometry();
    // At least two thirds of the free height, written without division: with 900 px free, the
    // window must be 600 or taller.
    QVERIFY2(w.height() * 3 >= room.height() * 2, qPrintable(QString::number(w.height())));
    QVERIFY(room.contains(w.frameGeometry()));
    // Equal limits mean that the user cannot resize the window, so the layout checked below is the
    // one that stays.
    QVERIFY(w.minimumSize() == w.maximumSize());

    // Fitted to the width, the page's body text is readable.
    QVERIFY(w.fitsWidth());
    QVERIFY(pageFitsTheWidth(w));
    // A point is 20 twips and the page is measured in twips, so this gives the body text's height
    // in pixels. A 10 point font, for instance, is 200 twips and comes to 9 px at a scale of
    // 0.045.
    const qreal bodyPx = PrintSurface::DesignFontPoints * 20 * pageView(w)->pageScale();
    QVERIFY2(bodyPx >= bodyTextPx, qPrintable(QString::number(bodyPx)));

    // Every button's caption fits inside its face, every target is big enough, and no two
    // buttons share a mnemonic.
    QSet<QChar> letters;
    const QList<FXButton *> buttons = w.findChildren<FXButton *>();
    // Save, Open, Print and Exit, with the two zoom buttons and the one that fits the page.
    QCOMPARE(buttons.size(), 7);
    for (const FXButton *b : buttons) {
        const QString caption = QString(b->text()).remove(u'&');
        const QFontMetrics fm(b->font());
        // The face is inset 3 px at the sides and 5 px above and below, with room for the
        // rounded corners beside the words.
        QVERIFY2(fm.horizontalAdvance(caption) + 2 * 3 + 2 * 8 <= b->width(), qPrintable(caption));
        QVERIFY2(fm.height() + 2 * 5 + 4 <= b->height(), qPrintable(caption));
        QVERIFY2(b->height() >= 40 && b->width() >= 40, qPrintable(caption));
        QVERIFY2(b->font().pixelSize() >= 16, qPrintable(caption));
        QVERIFY2(!mnemonic(b->text()).isNull(), qPrintable(caption));
        // A letter used twice goes into the set once, so the set ends up smaller than the list of
        // buttons and the comparison after the loop fails.
        letters.insert(mnemonic(b->text()));
        // Nothing overlaps another control of the window.
        const QRect at(b->mapTo(&w, QPoint()), b->size());
        QVERIFY(w.rect().contains(at));
    }
    QCOMPARE(letters.size(), buttons.size());
    for (const char *name : {"FXLabel1", "FXLabel2"}) {
        const auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(label->font().pixelSize() >= 16);
        // The opener's title, wrapped, shows every line.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
        QVERIFY(w.rect().contains(label->geometry()));
    }
    const QList<QWidget *> blocks{w.findChild<QWidget *>(QStringLiteral("vsViewPort1")),
                                  w.findChild<QWidget *>(QStringLiteral("FXImage3")),
                                  w.findChild<QWidget *>(QStringLiteral("FXLabel1")),
                                  w.findChild<QWidget *>(QStringLiteral("FXImage1")),
                                  w.findChild<QWidget *>(QStringLiteral("FXImage2")),
                                  w.findChild<QWidget *>(QStringLiteral("FXLabel2")),
                                  w.findChild<QWidget *>(QStringLiteral("Mh3dFrame1"))};
    // Compares each block with those after it, so every pair is checked once and none with itself.
    // The rectangles are relative to the parent, which suits blocks placed directly in the window.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QVERIFY(w.rect().contains(blocks[i]->geometry()));
        for (qsizetype j = i + 1; j < blocks.size(); ++j)
            QVERIFY2(!blocks[i]->geometry().intersects(blocks[j]->geometry()),
                     qPrintable(blocks[i]->objectName() + u' ' + blocks[j]->objectName()));
    }
}

void TestFrmPrint::zoomButtonsScaleThePage()
{
    PrintSurfaceView *view = pageView(*m_w);
    const qreal fit = m_w->zoom();
    const qreal fitScale = view->pageScale();
    // A failed check in here returns only from the lambda. The test is marked as failed, but the
    // lines after the call still run.
    const auto click = [this](const char *name) {
        auto *b = m_w->findChild<FXButton *>(QString::fromLatin1(name));
        QVERIFY2(b && b->isVisible(), name);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    };

    click("cmdZoomIn");
    QVERIFY(!m_w->fitsWidth());
    // One step multiplies the zoom by 1.25. The drawn scale is checked apart from it, with 1.2 as
    // a looser limit, so that the page itself has to grow and not just the number.
    QVERIFY(qFuzzyCompare(m_w->zoom(), fit * 1.25));
    QVERIFY(view->pageScale() > fitScale * 1.2);
    // Bigger than the viewport, the page scrolls sideways.
    QVERIFY(m_w->findChild<QScrollArea *>(QStringLiteral("vsViewPort1"))
                ->horizontalScrollBar()
                ->maximum() > 0);

    click("cmdZoomOut");
    // The first click undoes the zoom in and the second goes a step below the fit: 1.25 / 1.25 /
    // 1.25 leaves 0.8 of it, which is under the 0.85 allowed for the scale.
    click("cmdZoomOut");
    QVERIFY(qFuzzyCompare(m_w->zoom(), fit / 1.25));
    QVERIFY(view->pageScale() < fitScale * 0.85);

    click("cmdFit");
    QVERIFY(m_w->fitsWidth());
    // Fit brings back the zoom found at the start, not just the state of being fitted.
    QVERIFY(qFuzzyCompare(m_w->zoom(), fit));
    QVERIFY(pageFitsTheWidth(*m_w));

    // The zoom keeps within its bounds however often it is pressed.
    for (int i = 0; i < 40; ++i)
        m_w->zoomOut();
    // Forty steps would change the zoom more than 7000 times over, so the value must have stopped
    // at the bound.
    QCOMPARE(m_w->zoom(), PrintSurfaceView::MinZoom);
    for (int i = 0; i < 40; ++i)
        m_w->zoomIn();
    QCOMPARE(m_w->zoom(), PrintSurfaceView::MaxZoom);
    // Every ordering comparison with NaN is false, so a value like this can slip through a plain
    // range check; the zoom has to stay as it was.
    view->setZoom(qQNaN());
    QCOMPARE(m_w->zoom(), PrintSurfaceView::MaxZoom);
}

void TestFrmPrint::zoomKeys_data()
{
    QTest::addColumn<int>("zoomInFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<qreal>("factor");
    // Plus and equal share a key on many keyboards, so both zoom in and Shift is not needed. The
    // factor is taken against the fitted zoom: 0.8 is one step out, 1 / 1.25.
    QTest::newRow("Ctrl++") << 0 << int(Qt::Key_Plus) << 1.25;
    QTest::newRow("Ctrl+=") << 0 << int(Qt::Key_Equal) << 1.25;
    QTest::newRow("Ctrl+-") << 0 << int(Qt::Key_Minus) << 0.8;
    QTest::newRow("Ctrl+0 after zooming in") << 2 << int(Qt::Key_0) << 1.0;
}

void TestFrmPrint::zoomKeys()
{
    QFETCH(int, zoomInFirst);
    QFETCH(int, key);
    QFETCH(qreal, factor);
    m_w->activateWindow();
    // Key shortcuts work only in the active window, so the key must not be sent before activation
    // is complete.
    QVERIFY(QTest::qWaitForWindowActive(m_w.data()));
    const qreal fit = m_w->zoom();
    // Two steps in give 1.5625 times the fit, so the factor of 1.0 in the last row shows that
    // Ctrl+0 undid them.
    for (int i = 0; i < zoomInFirst; ++i)
        m_w->zoomIn();
    QTest::keyClick(m_w.data(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY2(qFuzzyCompare(m_w->zoom(), fit * factor), qPrintable(QString::number(m_w->zoom())));
    // Ctrl+0 alone turns fitting back on; a single step in or out ends it.
    QCOMPARE(m_w->fitsWidth(), key == Qt::Key_0);
}

NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestFrmPrint)
#include "tst_frmprint.moc"
