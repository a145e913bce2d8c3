// How the windows and boxes read on the screens learners have (three screens side by side on
// the offscreen platform): words large enough for whom the window is for, words whole inside
// the room their controls give them, no control over another, and targets a child's hand can
// hit.
#include "boxperson.h"
#include "factgrid.h"
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmedit.h"
#include "frmprint.h"
#include "openwindow.h"
#include "qtdialogs.h"
#include "screensmain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <QWindow>

#include <functional>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

const QList<QSize> &kScreens = test::kScreenSizes;

// A window and who reads it: the child's windows have 16 px words and 40 px targets, the
// parent's 13 px words. "messageBox" and "inputBox" are the boxes over the main window.
struct Look
{
    const char *window;
    int textPx;
    bool childTargets;
    // Its buttons break a long caption onto a second line instead of clipping it.
    bool wrappingCaptions;
};
const Look kLooks[] = {
    {"Form1", 16, true, false},        {"frmSelctLibrary", 16, true, true},
    {"frmEdit", 13, false, false},     {"frmSpeaks", 16, true, false},
    {"frmProgress", 13, false, false}, {"frmAbout", 13, false, false},
    {"frmAgent", 16, true, false},     {"frmPrint", 13, true, false},
    {"frmTest", 13, false, false},     {"frmDelete", 13, false, false},
    {"messageBox", 16, true, false},   {"inputBox", 16, true, false},
};

using test::openWindow;

using Person = test::BoxPerson;

// The screen as a person sees it, saved as NAME-WxH.png into $NIVRA_LOOK_SHOTS when set (on a
// real X server: the characters and the window manager's frames included).
void shoot(QScreen *screen, const QString &name)
{
    const QString dir = qEnvironmentVariable("NIVRA_LOOK_SHOTS");
    if (dir.isEmpty() || !screen)
        return;
    QCoreApplication::processEvents();
    const QSize size = screen->geometry().size();
    screen->grabWindow(0).save(
        QDir(dir).filePath(u"%1-%2x%3.png"_s.arg(name).arg(size.width()).arg(size.height())));
}

QString described(const QWidget *w)
{
    const QRect r = w->geometry();
    return u"%1 (%2,%3 %4x%5)"_s
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// The words a widget shows; "" for one that shows none (a picture, a frame).
QString shownText(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return QString(b->text()).remove(u'&');
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *f = qobject_cast<const FeedbackLabel *>(w))
        return f->text();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().isEmpty() ? u"0"_s : e->text();
    if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QAbstractItemView *>(w))
        return u"text"_s;
    return {};
}

// What the learner reads or clicks, as against the pictures and frames behind it.
bool isControl(const QWidget *w)
{
    return !shownText(w).isEmpty() || qobject_cast<const PressableLabel *>(w);
}

// What the child clicks or types into.
bool isTarget(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus;
    if (qobject_cast<const QAbstractButton *>(w))
        return true;
    return qobject_cast<const PressableLabel *>(w) && w->cursor().shape() == Qt::PointingHandCursor;
}

// The window's own visible widgets, without the menu bar's (its menus are drawn apart).
QList<QWidget *> shownWidgets(QWidget *window)
{
    QList<QWidget *> out;
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->size().isEmpty())
            continue;
        if (std::any_of(bars.begin(), bars.end(),
                        [w](const QMenuBar *bar) { return bar == w || bar->isAncestorOf(w); }))
            continue;
        out.append(w);
    }
    return out;
}

// The room a button's style leaves for its caption inside its border and padding.
QRect captionRoom(const QAbstractButton *b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(b))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(b))
        element = QStyle::SE_RadioButtonContents;
    return b->style()->subElementRect(element, &option, b);
}

// Where the words of a widget do not fit the room it gives them: cut at an edge, shortened
// to "…", or a wrapped word wider than its line. "" when they fit or it shows none.
QString clippedText(const QWidget *c, bool wrappingCaptions)
{
    const QString text = shownText(c);
    if (text.isEmpty() || qobject_cast<const QLineEdit *>(c) ||
        qobject_cast<const QAbstractItemView *>(c) || qobject_cast<const QTextEdit *>(c) ||
        qobject_cast<const QPlainTextEdit *>(c))
        return {};
    const auto fault = [&](QSize need, QRect room) {
        return u"%1: \"%2\" needs %3x%4 in %5x%6"_s.arg(described(c), text)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };
    if (text.contains(QChar(0x2026)))
        return u"%1: \"%2\" shortened"_s.arg(described(c), text);
    const QFontMetrics fm = c->fontMetrics();
    if (const auto *b = qobject_cast<const QAbstractButton *>(c)) {
        const QRect room = captionRoom(b);
        QSize need = fm.size(Qt::TextShowMnemonic, b->text());
        if (!b->icon().isNull())
            need.rwidth() += b->iconSize().width() + 4;
        if (need.width() <= room.width() && need.height() <= room.height())
            return {};
        // A caption that breaks onto lines, each word whole inside the button.
        const QRect area = c->rect().adjusted(5, 1, -5, -1);
        if (wrappingCaptions && qobject_cast<const QPushButton *>(c) &&
            area.contains(fm.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text)))
            return {};
        return fault(need, room);
    }
    if (qobject_cast<const FeedbackLabel *>(c)) {
        QFont bold = c->font();
        bold.setBold(true);
        const QSize need(QFontMetrics(bold).horizontalAdvance(text), QFontMetrics(bold).height());
        return need.width() <= c->width() ? QString() : fault(need, c->rect());
    }
    const auto *l = qobject_cast<const QLabel *>(c);
    if (!l)
        return {};
    const int m = l->margin();
    const QRect room = l->contentsRect().adjusted(m, m, -m, -m);
    QSize need;
    if (l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else if (l->wordWrap()) {
        int widest = 0;
        for (const QString &word : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
        // The lines as the label itself breaks them.
        need = QSize(widest, l->heightForWidth(l->width()) - (l->height() - room.height()));
    } else {
        need = fm.size(0, text);
    }
    return need.width() <= room.width() && need.height() <= room.height() ? QString()
                                                                          : fault(need, room);
}

// Every fault of the window for its readers: words too small or clipped, small targets, a
// list row too low or cut short, a control half over another.
QStringList faultsOf(QWidget *w, int textPx, bool childTargets, bool wrappingCaptions)
{
    QStringList faults;
    const QList<QWidget *> shown = shownWidgets(w);
    for (QWidget *c : shown) {
        c->ensurePolished();
        if (!shownText(c).isEmpty()) {
            const int px = QFontInfo(c->font()).pixelSize();
            if (px < textPx)
                faults << u"%1: %2 px text"_s.arg(described(c)).arg(px);
            if (const QString clipped = clippedText(c, wrappingCaptions); !clipped.isEmpty())
                faults << clipped;
        }
        if (childTargets && isTarget(c) && c->height() < 40)
            faults << u"%1: a %2 px target"_s.arg(described(c)).arg(c->height());
        // A list's rows: each whole in its row, or the list scrolls sideways to it.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(c); view && view->model()) {
            const bool sideways = view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                                  view->horizontalScrollBar()->maximum() > 0;
            const QFontMetrics fm(view->font());
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                const QRect r = view->visualRect(index);
                const QString item = index.data().toString();
                if (childTargets && r.height() < 40)
                    faults
                        << u"%1: row \"%2\" %3 px tall"_s.arg(described(c), item).arg(r.height());
                if (!sideways && fm.horizontalAdvance(item) > r.width())
                    faults << u"%1: row \"%2\" needs %3 px in %4"_s.arg(described(c), item)
                                  .arg(fm.horizontalAdvance(item))
                                  .arg(r.width());
            }
        }
        // Side by side or one on top of the other as a backdrop, never half over another.
        if (!isControl(c))
            continue;
        for (const QWidget *o : shown) {
            if (o == c || o->parentWidget() != c->parentWidget() || !isControl(o) ||
                o->geometry().contains(c->geometry()) || c->geometry().contains(o->geometry()))
                continue;
            // One pixel is the rounding of two neighbours scaled from the design.
            if (c->geometry().adjusted(1, 1, -1, -1).intersects(o->geometry()) &&
                c->objectName() < o->objectName())
                faults << u"%1 overlaps %2"_s.arg(described(c), described(o));
        }
    }
    return faults;
}

} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowReads_data();
    void windowReads();
    void clippedWordsAreFound_data();
    void clippedWordsAreFound();
    void nameBoxClearOfTheCharacter_data();
    void nameBoxClearOfTheCharacter();
    void previewTitleInSight_data();
    void previewTitleInSight();
};

void TestLook::windowReads_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("textPx");
    QTest::addColumn<bool>("childTargets");
    QTest::addColumn<bool>("wrappingCaptions");
    for (const Look &look : kLooks) {
        for (const QSize &s : kScreens) {
            QTest::newRow(qPrintable(
                u"%1 %2x%3"_s.arg(QLatin1String(look.window)).arg(s.width()).arg(s.height())))
                << QString::fromLatin1(look.window) << s << look.textPx << look.childTargets
                << look.wrappingCaptions;
        }
    }
}

void TestLook::windowReads()
{
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    QFETCH(int, textPx);
    QFETCH(bool, childTargets);
    QFETCH(bool, wrappingCaptions);
    QScreen *s = test::screenOfSize(screen);
    // On a real X server, with its own font rendering and window manager, the one screen it
    // has is checked.
    if (!s && QGuiApplication::platformName() != u"offscreen")
        QSKIP("no screen of this size here");
    QVERIFY(s);
    test::Form1Fixture f;
    // For the pictures, the character stands where it would.
    if (qEnvironmentVariableIsSet("NIVRA_LOOK_SHOTS"))
        f.trace = std::make_unique<test::CharacterTrace>(f.clock, u"genie"_s, true);
    f.open();
    f.form->setGeometry(s->availableGeometry());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // A test under way: the problem, its feedback and the picture beside it all show.
    f.form->testRun().startTest();
    f.form->state().set(TutorState::txtSpell, u"99999"_s);
    f.form->testRun().checkAnswer();

    QStringList faults;
    const auto look = [&](QWidget *w) {
        // On the main window's screen, and no larger than it.
        const QRect frame = w->geometry();
        if (!s->availableGeometry().contains(frame.center()) || frame.width() > screen.width() ||
            frame.height() > screen.height())
            faults << u"off its screen: "_s + described(w);
        faults << faultsOf(w, textPx, childTargets, wrappingCaptions);
        shoot(s, window);
    };
    if (window == u"messageBox" || window == u"inputBox") {
        QtDialogs boxes;
        bool seen = false;
        const Person person([&](QWidget *box) {
            seen = true;
            look(box);
        });
        if (window == u"inputBox")
            boxes.inputBox(f.form.get(), u"Please Enter Your Name"_s, u" Nivra Requests"_s);
        else
            boxes.messageBox(f.form.get(),
                             u"WARNING - You are about to delete a Library  Multiplication  and "
                             "all the problems contained in it.  Are you sure this is what you "
                             "would like to do??"_s,
                             u"Nivra Math"_s, Dialogs::Buttons::YesNoDefaultNo,
                             Dialogs::Icon::Critical);
        QVERIFY(seen);
    } else {
        QWidget *w = openWindow(*f.form, window);
        QVERIFY2(w, qPrintable(window + u" did not open"_s));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // For the pictures, the characters come to where the window puts them.
        if (qEnvironmentVariableIsSet("NIVRA_LOOK_SHOTS"))
            f.trace->service.runUntilIdle(30000);
        QCoreApplication::processEvents();
        look(w);
        // The progress window's grids draw their numbers as large as its other words.
        for (const QWidget *grid : w->findChildren<FactGrid *>())
            if (grid->isVisibleTo(w) &&
                static_cast<const FactGrid *>(grid)->textPixelSize() < textPx)
                faults << u"%1: %2 px numbers"_s.arg(described(grid))
                              .arg(static_cast<const FactGrid *>(grid)->textPixelSize());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

// The check finds words that do not fit the room their control gives them, and passes words
// that do: each row a control in a window of its own.
void TestLook::clippedWordsAreFound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clipped");
    const QString second = u"Second number"_s;
    QTest::newRow("label that fits") << u"label"_s << second << QSize(200, 30) << false;
    QTest::newRow("label too narrow") << u"label"_s << second << QSize(80, 30) << true;
    QTest::newRow("label too low") << u"label"_s << second << QSize(200, 9) << true;
    QTest::newRow("label shortened") << u"label"_s << u"Second n\u2026"_s << QSize(200, 30) << true;
    QTest::newRow("wrapped label that fits") << u"wrapped"_s << second << QSize(80, 60) << false;
    QTest::newRow("wrapped label too low") << u"wrapped"_s << second << QSize(80, 20) << true;
    QTest::newRow("wrapped word too wide")
        << u"wrapped"_s << u"Multiplication"_s << QSize(50, 200) << true;
    QTest::newRow("rich label too narrow")
        << u"label"_s << u"<b>Second number</b>"_s << QSize(80, 30) << true;
    QTest::newRow("button that fits") << u"button"_s << u"&Print"_s << QSize(120, 44) << false;
    QTest::newRow("button too narrow")
        << u"button"_s << u"&Print Test Sheets"_s << QSize(80, 44) << true;
    QTest::newRow("check box too narrow") << u"check"_s << second << QSize(60, 30) << true;
    QTest::newRow("radio button too narrow") << u"radio"_s << second << QSize(60, 30) << true;
    QTest::newRow("radio button that fits") << u"radio"_s << second << QSize(220, 30) << false;
}

void TestLook::clippedWordsAreFound()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(bool, clipped);
    QWidget window;
    QWidget *c = nullptr;
    if (kind == u"button")
        c = new QPushButton(text, &window);
    else if (kind == u"check")
        c = new QCheckBox(text, &window);
    else if (kind == u"radio")
        c = new QRadioButton(text, &window);
    else {
        auto *label = new QLabel(text, &window);
        label->setWordWrap(kind == u"wrapped");
        c = label;
    }
    QFont font = c->font();
    font.setPixelSize(16);
    c->setFont(font);
    c->setGeometry(QRect(QPoint(10, 10), size));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = faultsOf(&window, 16, false, false);
    QCOMPARE(faults.size(), clipped ? 1 : 0);
}

void TestLook::nameBoxClearOfTheCharacter_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &s : kScreens)
        QTest::addRow("%dx%d", s.width(), s.height()) << s;
}

// The first start: the character welcomes the learner, steps aside and asks for a name. The
// box that asks and every balloon the character speaks while it waits stand clear of each
// other.
void TestLook::nameBoxClearOfTheCharacter()
{
    QFETCH(QSize, screen);
    QScreen *s = test::screenOfSize(screen);
    if (!s && QGuiApplication::platformName() != u"offscreen")
        QSKIP("no screen of this size here");
    QVERIFY(s);
    test::Form1Fixture f(9, u"UPDATE Table1 SET Name = 'ks'"_s);
    f.trace = std::make_unique<test::CharacterTrace>(f.clock, u"genie"_s, true);
    QtDialogs boxes;
    f.form = std::make_unique<Form1>(
        Form1Services{f.app.path(), *f.db, f.random, f.clock, boxes, f.sound, f.trace->service});
    f.form->setGeometry(s->availableGeometry());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QStringList faults;
    int balloons = 0;
    const Person person([&](QWidget *box) {
        // Through the welcome, the step aside and the gesture, a frame at a time.
        for (int step = 0; step < 600; ++step) {
            if (step == 100)
                shoot(s, u"nameBox"_s);
            f.clock.advance(50);
            QCoreApplication::processEvents();
            f.trace->service.process();
            // What moved in this frame is answered before the next is drawn.
            QCoreApplication::processEvents();
            const QRect asking = box->frameGeometry();
            for (const QWindow *w : QGuiApplication::topLevelWindows()) {
                // A balloon: a window above the others that lets the mouse through.
                if (!w->isVisible() || w->inherits("QWidgetWindow") ||
                    !(w->flags() & Qt::WindowStaysOnTopHint) ||
                    !(w->flags() & Qt::WindowTransparentForInput))
                    continue;
                ++balloons;
                if (w->frameGeometry().intersects(asking) && faults.size() < 5)
                    faults << u"at %1 ms the balloon (%2,%3 %4x%5) covers the box (%6,%7 %8x%9)"_s
                                  .arg(f.clock.elapsedMs())
                                  .arg(w->x())
                                  .arg(w->y())
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(asking.x())
                                  .arg(asking.y())
                                  .arg(asking.width())
                                  .arg(asking.height());
            }
        }
    });
    f.form->load();
    QVERIFY(balloons > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

void TestLook::previewTitleInSight_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("position"); // the main window's txtPosition before
    for (const QSize &s : kScreens) {
        for (const auto &[document, position] :
             {std::pair{"mnuResults", "Cal"}, std::pair{"mnuResults", "txtPosition"},
              std::pair{"mnuPrintList", "Cal"}, std::pair{"mnuPrintList", "txtPosition"},
              std::pair{"mnuSide1", "Cal"}})
            QTest::addRow("%s from %s, %dx%d", document, position, s.width(), s.height())
                << s << QString::fromLatin1(document) << QString::fromLatin1(position);
    }
}

// The character steps out of the preview's way where its moves take it: wherever that is, the
// document's title stays in sight.
void TestLook::previewTitleInSight()
{
    QFETCH(QSize, screen);
    QFETCH(QString, document);
    QFETCH(QString, position);
    QScreen *s = test::screenOfSize(screen);
    if (!s && QGuiApplication::platformName() != u"offscreen")
        QSKIP("no screen of this size here");
    QVERIFY(s);
    test::Form1Fixture f;
    f.trace = std::make_unique<test::CharacterTrace>(f.clock, u"genie"_s, true);
    f.open();
    f.form->setGeometry(s->availableGeometry());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.trace->service.runUntilIdle();
    f.form->state().set(TutorState::txtPosition, position);
    f.form->findChild<QAction *>(document)->trigger();
    f.trace->service.runUntilIdle();
    QCoreApplication::processEvents();
    if (document == u"mnuPrintList" && position == u"Cal")
        shoot(s, u"frmPrint-list"_s);
    const QWidget *title = f.form->printPreview().findChild<QLabel *>(u"FXLabel1"_s);
    QVERIFY(title && title->isVisible());
    const QRect shown(title->mapToGlobal(QPoint(0, 0)), title->size());
    for (const QWindow *w : QGuiApplication::topLevelWindows()) {
        // The character's own window: above the others, taking the mouse (not its balloon).
        if (w->isVisible() && !w->inherits("QWidgetWindow") &&
            (w->flags() & Qt::WindowStaysOnTopHint) &&
            !(w->flags() & Qt::WindowTransparentForInput))
            QVERIFY2(!w->frameGeometry().intersects(shown),
                     qPrintable(u"%1,%2 %3x%4 over the title at %5,%6 %7x%8"_s.arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())));
    }
}

NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestLook)

#include "tst_look.moc"
