// Every window of the tutor opened from the real main window: what a screen reader is told of
// each top-level window, the mnemonics of each, options and lists chosen through the
// accessibility interface as a click chooses them, and the main window's test controls while
// the Big Test reads the TestSet.
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmdelete.h"
#include "frmedit.h"
#include "frmselctlibrary.h"
#include "frmtest.h"
#include "librarydeletion.h"
#include "libraryeditor.h"
#include "libraryselection.h"
#include "openwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#ifdef NIVRA_HAVE_XCB
#include <QProcess>
#include <QStandardPaths>
#include <xcb/xcb.h>
#endif

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

using Fixture = test::Form1Fixture;

using test::openWindow;
using test::topLevel;

QWidget *openWindow(Fixture &f, const QString &name)
{
    return openWindow(*f.form, name);
}

const QStringList kWindows = {u"Form1"_s,     u"frmSelctLibrary"_s, u"frmEdit"_s,
                              u"frmDelete"_s, u"frmPrint"_s,        u"frmTest"_s,
                              u"frmSpeaks"_s, u"frmAgent"_s,        u"frmProgress"_s,
                              u"frmAbout"_s,  u"HelpViewer"_s};

// The letter after a lone "&" of a caption, small; "" when it has none.
QString mnemonic(const QString &caption)
{
    const QRegularExpressionMatch m = QRegularExpression(u"(?<!&)&([^&\\s])"_s).match(caption);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// The window of the row's "window" column, opened from a fresh main window.
#define OPEN_WINDOW(fixture, widget)                                                               \
    QFETCH(QString, window);                                                                       \
    Fixture fixture;                                                                               \
    (fixture).open();                                                                              \
    QWidget *widget = openWindow(fixture, window);                                                 \
    QVERIFY2(widget, qPrintable(window + u" did not open"_s))

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

#ifdef NIVRA_HAVE_XCB
// The X server as the window manager leaves it: who is transient for whom, what the manager
// allows a window, the stacking order of its clients.
class X11
{
public:
    X11()
    {
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            m_c = x11->connection();
        if (m_c)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~X11()
    {
        if (m_probe)
            xcb_destroy_window(m_c, m_probe);
    }
    bool isValid() const { return m_c; }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    // A property of 32-bit values (windows, atoms, cardinals); empty when it is not set.
    QList<quint32> values(xcb_window_t window, const char *name)
    {
        QList<quint32> out;
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr);
        if (r && r->format == 32) {
            const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
            out = QList<quint32>(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return out;
    }
    QList<quint32> rootValues(const char *name) { return values(m_root, name); }
    bool managerRuns() { return !rootValues("_NET_SUPPORTING_WM_CHECK").isEmpty(); }

    // Waits until the window manager has dealt with everything sent to it so far: it answers
    // a frame extents request in turn, after the events before it.
    bool settle()
    {
        if (!m_probe) {
            m_probe = xcb_generate_id(m_c);
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_probe, m_root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_delete_property(m_c, m_probe, extents);
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = m_probe;
        e.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
        QElapsedTimer waited;
        waited.start();
        while (values(m_probe, "_NET_FRAME_EXTENTS").isEmpty()) {
            if (waited.elapsed() > 10000)
                return false;
            QTest::qWait(10);
        }
        QCoreApplication::processEvents();
        return true;
    }

    // The allowed actions of a managed window, by name.
    QStringList allowedActions(xcb_window_t window)
    {
        QStringList names;
        for (quint32 a : values(window, "_NET_WM_ALLOWED_ACTIONS")) {
            xcb_get_atom_name_reply_t *r =
                xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, a), nullptr);
            if (r)
                names << QString::fromLatin1(xcb_get_atom_name_name(r),
                                             xcb_get_atom_name_name_length(r));
            free(r);
        }
        return names;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_probe = 0;
};

// A spot of the window's own backdrop that no other window covers: a click there picks no
// control, it only brings the window forward.
std::optional<QPoint> bareSpot(QWidget *window, const QList<QWidget *> &above)
{
    const QRect frame = window->frameGeometry();
    for (int y = frame.bottom() - 4; y > frame.top() + 40; y -= 9) {
        for (int x = frame.right() - 4; x > frame.left(); x -= 9) {
            const QPoint p(x, y);
            if (std::any_of(above.begin(), above.end(),
                            [&](QWidget *w) { return w->frameGeometry().contains(p); }))
                continue;
            const QWidget *at = QApplication::widgetAt(p);
            if (at && at->window() == window && at->focusPolicy() == Qt::NoFocus &&
                !at->testAttribute(Qt::WA_SetCursor) && !at->inherits("QLabel") &&
                !at->inherits("QMenuBar") && !at->inherits("QAbstractButton"))
                return p;
        }
    }
    return std::nullopt;
}

// The main window maximised under a window manager, as a learner's desktop has it, and a window
// opened from it; `skip` says why that cannot be had here.
struct UnderManager
{
    X11 x;
    QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QString skip;
    Fixture f;
    QPointer<QWidget> w;

    UnderManager()
    {
        if (QGuiApplication::platformName() != u"xcb"_s || !x.isValid())
            skip = u"this is the window manager's: run under with-window-manager.sh"_s;
        else if (!x.managerRuns())
            skip = u"no window manager runs"_s;
        else if (xdotool.isEmpty())
            skip = u"xdotool is not installed; tools/install-deps.sh installs it"_s;
    }
    bool open(const QString &window)
    {
        f.open();
        f.form->showMaximized();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            return false;
        w = openWindow(f, window);
        return w && QTest::qWaitForWindowExposed(w);
    }
    // xdotool with the arguments, as the learner's mouse and keys.
    bool learner(const QStringList &arguments)
    {
        return QProcess::execute(xdotool, arguments) == 0;
    }
};

#define NIVRA_UNDER_MANAGER(m, window)                                                             \
    UnderManager m;                                                                                \
    if (!(m).skip.isEmpty())                                                                       \
        QSKIP(qPrintable((m).skip));                                                               \
    QVERIFY2((m).open(window), qPrintable((window) + u" did not open"_s))
#endif

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowRoles_data();
    void windowRoles();
    void mnemonicsDistinct_data();
    void mnemonicsDistinct();
    void choicesThroughAccessibility_data();
    void choicesThroughAccessibility();
    void mainWindowWaitsForTheBigTest_data();
    void mainWindowWaitsForTheBigTest();
    void staysAboveItsOpener_data();
    void staysAboveItsOpener();
    void closingKeysUnderTheManager_data();
    void closingKeysUnderTheManager();
    void restoredEditorStaysOnTheScreen();
};

void TestWindows::windowRoles_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &w : kWindows)
        QTest::newRow(qPrintable(w)) << w;
}

// A screen reader meets each window as a frame or a dialog named by its caption.
void TestWindows::windowRoles()
{
    OPEN_WINDOW(f, w);
    QAccessibleInterface *iface = accessible(w);
    QVERIFY(iface);
    const QAccessible::Role role = iface->role();
    QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog,
             qPrintable(u"role "_s + QString::number(role)));
    QVERIFY(!w->windowTitle().isEmpty());
    QCOMPARE(iface->text(QAccessible::Name), w->windowTitle());
}

void TestWindows::mnemonicsDistinct_data()
{
    windowRoles_data();
}

// No two buttons, options or menus of one window answer the same Alt+letter, whether shown
// or not.
void TestWindows::mnemonicsDistinct()
{
    OPEN_WINDOW(f, w);
    // The buttons and options, and the menus of the window's menu bar.
    QStringList captions;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (b->window() == w)
            captions << b->text();
    }
    for (QMenuBar *bar : w->findChildren<QMenuBar *>()) {
        for (QAction *menu : bar->actions())
            captions << menu->text();
    }
    QHash<QString, QString> taken;
    for (const QString &caption : captions) {
        const QString letter = mnemonic(caption);
        if (letter.isEmpty())
            continue;
        QVERIFY2(!taken.contains(letter),
                 qPrintable(u"\""_s + caption + u"\" and \""_s + taken.value(letter) +
                            u"\" share "_s + letter));
        taken.insert(letter, caption);
    }
}

// window | control | how it is chosen | row | what it chose. "toggle" is the accessibility
// action of an option or a list entry, "select" selects a list's row through the list's table
// interface, "click" is the mouse.
void TestWindows::choicesThroughAccessibility_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");
    for (const QString &route : {u"click"_s, u"toggle"_s}) {
        QTest::newRow(qPrintable(u"library number by "_s + route))
            << u"frmSelctLibrary"_s << u"opt5"_s << route << -1 << u"number 5"_s;
        QTest::newRow(qPrintable(u"library operation by "_s + route))
            << u"frmSelctLibrary"_s << u"optAdd"_s << route << -1 << u"Create Addition Tables"_s;
        QTest::newRow(qPrintable(u"editor operation by "_s + route))
            << u"frmEdit"_s << u"optDiv"_s << route << -1 << u"sign"_s;
        QTest::newRow(qPrintable(u"Big Test pace by "_s + route))
            << u"frmTest"_s << u"opt45"_s << route << -1 << u"pace 4"_s;
    }
    for (const QString &route : {u"click"_s, u"select"_s, u"toggle"_s}) {
        QTest::newRow(qPrintable(u"library list by "_s + route))
            << u"frmSelctLibrary"_s << u"List1"_s << route << 2 << u"library 2"_s;
        QTest::newRow(qPrintable(u"editor libraries by "_s + route))
            << u"frmEdit"_s << u"List2"_s << route << 1 << u"library 1"_s;
        QTest::newRow(qPrintable(u"editor problems by "_s + route))
            << u"frmEdit"_s << u"List1"_s << route << 3 << u"problem 3"_s;
        QTest::newRow(qPrintable(u"deletion libraries by "_s + route))
            << u"frmDelete"_s << u"List2"_s << route << 2 << u"library 2"_s;
    }
    // An empty library asks its question once, however it is chosen.
    QTest::newRow("empty library by click")
        << u"frmEdit"_s << u"List2"_s << u"click"_s << -2 << u"asked once"_s;
    QTest::newRow("empty library by select")
        << u"frmEdit"_s << u"List2"_s << u"select"_s << -2 << u"asked once"_s;
}

void TestWindows::choicesThroughAccessibility()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, route);
    QFETCH(int, row);
    QFETCH(QString, chosen);
    Fixture f;
    if (row == -2)
        QVERIFY(f.db->exec(u"INSERT INTO Table3 (Chapter) VALUES ('Nothing Yet')"_s));
    f.open();
    QWidget *w = openWindow(f, window);
    QVERIFY2(w, qPrintable(window + u" did not open"_s));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (window == u"frmEdit" && control.startsWith(u"opt")) {
        // The options answer while a problem is edited.
        auto *edit = static_cast<frmEdit *>(w);
        QTest::mouseClick(edit->cmdEdit, Qt::LeftButton);
        QVERIFY(w->findChild<QRadioButton *>(control)->isEnabled());
    }
    QWidget *widget = w->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    const qsizetype askedBefore = f.dialogs.asked.size();

    if (auto *option = qobject_cast<QRadioButton *>(widget)) {
        QVERIFY(!option->isChecked());
        if (route == u"click") {
            QTest::mouseClick(option, Qt::LeftButton);
        } else {
            QAccessibleActionInterface *actions = accessible(option)->actionInterface();
            QVERIFY(actions);
            const QString toggle = QAccessibleActionInterface::toggleAction();
            QVERIFY(actions->actionNames().contains(toggle));
            actions->doAction(toggle);
        }
        QVERIFY(option->isChecked());
    } else {
        auto *list = qobject_cast<QAbstractItemView *>(widget);
        QVERIFY(list);
        if (row == -2)
            row = list->model()->rowCount() - 1;
        QVERIFY(row < list->model()->rowCount());
        const QModelIndex index = list->model()->index(row, 0);
        if (route == u"click") {
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
        } else {
            QAccessibleTableInterface *table = accessible(list)->tableInterface();
            QVERIFY(table);
            if (route == u"select") {
                QVERIFY(table->selectRow(row));
            } else {
                // The entry's own action.
                QAccessibleInterface *entry = table->cellAt(row, 0);
                QVERIFY(entry && entry->actionInterface());
                entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
        }
        QCOMPARE(list->currentIndex().row(), row);
    }

    if (chosen == u"number 5") {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().number(), 5);
    } else if (chosen.startsWith(u"Create")) {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().cmdTimesCaption(), chosen);
    } else if (chosen == u"sign") {
        QCOMPARE(static_cast<frmEdit *>(w)->logic().symbol(), QString(QChar(0xF7)));
    } else if (chosen == u"pace 4") {
        QCOMPARE(static_cast<frmTest *>(w)->logic().pace(), 4);
    } else if (chosen.startsWith(u"library") && window == u"frmSelctLibrary") {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().chosenIndex(), row);
    } else if (chosen.startsWith(u"library") && window == u"frmEdit") {
        auto *edit = static_cast<frmEdit *>(w);
        QCOMPARE(edit->logic().selectedLibrary(), row);
        QCOMPARE(edit->logic().text(LibraryEditor::txtWeek), edit->List2->item(row)->text());
    } else if (chosen.startsWith(u"problem")) {
        auto *edit = static_cast<frmEdit *>(w);
        QCOMPARE(edit->logic().Data1().position(),
                 edit->logic().Data1().rowOfKey(edit->logic().Data2().keyAt(row)));
    } else if (window == u"frmDelete") {
        auto *deletion = static_cast<frmDelete *>(w);
        QCOMPARE(deletion->logic().TestNum2(), deletion->List2->item(row)->text());
        QVERIFY(deletion->logic().deleteEnabled());
    } else if (chosen == u"asked once") {
        QCOMPARE(f.dialogs.asked.size() - askedBefore, 1);
        QVERIFY(f.dialogs.asked.last().text.startsWith(u"You have no math problems"_s));
    } else {
        QFAIL(qPrintable(u"unknown outcome "_s + chosen));
    }
}

void TestWindows::mainWindowWaitsForTheBigTest_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Enter in the answer box") << u"enter"_s;
    QTest::newRow("Start Test cloud") << u"cloud"_s;
    QTest::newRow("Enter on the Start Test cloud") << u"cloud key"_s;
    QTest::newRow("Tell Nivra") << u"tell"_s;
    QTest::newRow("I Give Up") << u"give up"_s;
    QTest::newRow("Ask Nivra To Repeat Problem") << u"repeat"_s;
    QTest::newRow("Review Problems Missed In This Test") << u"review"_s;
}

// While the Big Test reads the TestSet, the main window's test commands start no second test
// on it and answer nothing: the reading goes on where it was. Closed, the commands work again.
void TestWindows::mainWindowWaitsForTheBigTest()
{
    QFETCH(QString, command);
    Fixture f;
    f.open();
    Form1 &form = *f.form;
    form.show();
    form.showBigTest();
    frmTest *bigTest = form.bigTest();
    QVERIFY(bigTest);
    bigTest->logic().start();
    f.clock.advance(1);
    bigTest->logic().runDue();
    QCOMPARE(form.Data2().position(), 1);
    form.state().set(F::txtSpell, u"12"_s);
    f.requests();
    const QString total = form.state().get(F::txtTotal);
    const QString giveUp = form.state().get(F::txtIGiveUp);

    const auto run = [&] {
        if (command == u"enter")
            QTest::keyClick(form.txtSpell, Qt::Key_Return);
        else if (command == u"cloud")
            QTest::mouseClick(form.FXImage2, Qt::LeftButton);
        else if (command == u"cloud key")
            QTest::keyClick(form.FXImage2, Qt::Key_Return);
        else if (command == u"tell")
            QTest::mouseClick(form.Command3, Qt::LeftButton);
        else if (command == u"give up")
            QTest::mouseClick(form.cmdShow, Qt::LeftButton);
        else if (command == u"repeat")
            QTest::mouseClick(form.cmdRepeat, Qt::LeftButton);
        else if (command == u"review")
            form.mnuThisTest->trigger();
    };
    // The learner comes back to the main window and uses it.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    run();
    // The Big Test comes forward instead.
    QTRY_VERIFY(bigTest->isActiveWindow());
    QCOMPARE(form.Data2().position(), 1);
    QCOMPARE(form.state().get(F::pod1), QString());
    QCOMPARE(form.state().get(F::txtTotal), total);
    QCOMPARE(form.state().get(F::txtIGiveUp), giveUp);
    QCOMPARE(f.requests(), QStringList());

    // Closed, the Big Test leaves the main window's commands to the learner again.
    bigTest->close();
    QTRY_VERIFY(!form.bigTest());
    f.requests();
    run();
    QVERIFY(!f.requests().isEmpty());
}

void TestWindows::staysAboveItsOpener_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("fixed"); // a fixed size: no maximising, no minimising
    QTest::newRow("Big Test") << u"frmTest"_s << u"Form1"_s << true;
    QTest::newRow("preview") << u"frmPrint"_s << u"Form1"_s << true;
    QTest::newRow("preview of the Big Test") << u"frmPrint of frmTest"_s << u"frmTest"_s << true;
    QTest::newRow("editor") << u"frmEdit"_s << u"Form1"_s << true;
    QTest::newRow("deletion") << u"frmDelete"_s << u"frmEdit"_s << true;
    QTest::newRow("about box") << u"frmAbout"_s << u"Form1"_s << true;
    QTest::newRow("about box of the editor") << u"frmAbout of frmEdit"_s << u"frmEdit"_s << true;
    QTest::newRow("character choice") << u"frmAgent"_s << u"Form1"_s << false;
}

// Under a window manager each window is transient for the window it was opened from, so that
// a click on the maximised window beneath leaves it above. The fixed-size ones ask for no
// maximise or minimise button and have a size the manager cannot change; minimised all the
// same (openbox offers it to every window), one takes the main window with it and comes back
// with it, so none is lost out of the learner's reach.
void TestWindows::staysAboveItsOpener()
{
#ifndef NIVRA_HAVE_XCB
    QSKIP("built without xcb");
#else
    QFETCH(QString, window);
    QFETCH(QString, opener);
    QFETCH(bool, fixed);
    NIVRA_UNDER_MANAGER(m, window);
    X11 &x = m.x;
    Form1 &form = *m.f.form;
    QWidget *w = m.w;
    QWidget *from = topLevel(opener);
    QVERIFY(from);
    // What the window asked of the manager on being placed (its size fixed once maximised) has
    // reached it too.
    QVERIFY(x.settle());
    QVERIFY(x.settle());

    const auto id = [](QWidget *widget) { return quint32(widget->winId()); };
    QCOMPARE(x.values(id(w), "WM_TRANSIENT_FOR"), QList<quint32>{id(from)});
    // Frame and all on the screen: a size it keeps is one that fits.
    QVERIFY2(w->screen()->availableGeometry().contains(w->frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
    if (fixed) {
        // Neither asked for (no such function or button in the window's hints) nor offered (a
        // size the manager cannot change).
        const QList<quint32> motif = x.values(id(w), "_MOTIF_WM_HINTS");
        QVERIFY(motif.size() >= 3);
        enum : quint32
        {
            Functions = 1,
            Decorations = 2,
            All = 1,
            Minimize = 8,
            Maximize = 16
        };
        QVERIFY(motif[0] & Functions);
        QVERIFY(!(motif[1] & (All | Minimize | Maximize)));
        if (motif[0] & Decorations)
            QVERIFY(!(motif[2] & (All | Minimize * 4 | Maximize * 4)));
        const QStringList actions = x.allowedActions(id(w));
        QVERIFY2(actions.contains(u"_NET_WM_ACTION_MOVE"_s), qPrintable(actions.join(u' ')));
        for (const char *refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"})
            QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions.join(u' ')));
    }

    // One click on the backdrop of the (maximised) window beneath, as the learner's mouse gives
    // it: the main window, or the editor for its deletion window. A window that covers the whole
    // of its opener leaves nothing to click.
    if (!w->frameGeometry().contains(from->frameGeometry())) {
        const std::optional<QPoint> spot = bareSpot(from, {w});
        QVERIFY2(spot, "no bare spot of the opener to click");
        QVERIFY(m.learner({u"mousemove"_s, QString::number(spot->x()), QString::number(spot->y()),
                           u"click"_s, u"1"_s}));
        QVERIFY(x.settle());
        QTRY_VERIFY(from->isActiveWindow() || from->windowModality() != Qt::NonModal);
    }
    const QList<quint32> stacking = x.rootValues("_NET_CLIENT_LIST_STACKING");
    // Bottom to top: the main window, the opener, the window.
    QVERIFY(stacking.contains(id(&form)));
    QVERIFY2(stacking.indexOf(id(w)) > stacking.indexOf(id(from)), qPrintable(window));
    QVERIFY2(stacking.indexOf(id(from)) >= stacking.indexOf(id(&form)), qPrintable(opener));
    QVERIFY(w->isVisible());

    // Minimised from the manager's menu it does not go alone, out of the learner's reach: the
    // main window goes with it, and comes back with it.
    const auto hidden = [&](QWidget *widget) {
        return x.values(id(widget), "WM_STATE").value(0) == 3; // IconicState
    };
    QVERIFY(m.learner({u"windowminimize"_s, QString::number(id(w))}));
    QVERIFY(x.settle());
    QVERIFY(hidden(w));
    QVERIFY(hidden(&form));
    QVERIFY(m.learner({u"windowactivate"_s, QString::number(id(&form))}));
    QVERIFY(x.settle());
    QVERIFY(!hidden(&form));
    QVERIFY(!hidden(w));
#endif
}

void TestWindows::closingKeysUnderTheManager_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keys"); // as xdotool names them
    QTest::addColumn<bool>("closes");
    QTest::newRow("Big Test, Alt+F4") << u"frmTest"_s << u"alt+F4"_s << true;
    QTest::newRow("Big Test, Escape") << u"frmTest"_s << u"Escape"_s << true;
    QTest::newRow("preview, Alt+F4") << u"frmPrint"_s << u"alt+F4"_s << false;
    QTest::newRow("preview, Escape") << u"frmPrint"_s << u"Escape"_s << false;
    QTest::newRow("editor, Alt+F4") << u"frmEdit"_s << u"alt+F4"_s << false;
    QTest::newRow("editor, Escape") << u"frmEdit"_s << u"Escape"_s << false;
    QTest::newRow("deletion, Alt+F4") << u"frmDelete"_s << u"alt+F4"_s << true;
    QTest::newRow("deletion, Escape") << u"frmDelete"_s << u"Escape"_s << true;
    QTest::newRow("about box, Escape") << u"frmAbout"_s << u"Escape"_s << true;
    QTest::newRow("character choice, Alt+F4") << u"frmAgent"_s << u"alt+F4"_s << true;
    QTest::newRow("progress, Escape") << u"frmProgress"_s << u"Escape"_s << true;
    QTest::newRow("progress, Alt+F4") << u"frmProgress"_s << u"alt+F4"_s << true;
}

// The keys that close a window, pressed through the window manager: a window with a way out of
// its own goes, one whose only way out is its Exit stays; the window beneath it stays either way.
void TestWindows::closingKeysUnderTheManager()
{
#ifndef NIVRA_HAVE_XCB
    QSKIP("built without xcb");
#else
    QFETCH(QString, window);
    QFETCH(QString, keys);
    QFETCH(bool, closes);
    NIVRA_UNDER_MANAGER(m, window);
    QPointer<QWidget> w = m.w;
    QTRY_VERIFY(w->isActiveWindow());
    QVERIFY(m.x.settle());

    QVERIFY(m.learner({u"key"_s, keys}));
    QVERIFY(m.x.settle());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window that closes may take its time about it on a slow machine; one that stays, stays.
    if (closes)
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull() || !w->isVisible(), 10000);
    else
        QVERIFY(!w.isNull() && w->isVisible());
    QVERIFY(m.f.form->isVisible());
    if (!closes)
        QVERIFY(w->isActiveWindow());
#endif
}

// Restored by the manager before its size is held (a double-click on its title as it opens),
// the editor would stand below its title at the whole screen's size, its foot off the screen:
// it takes the screen with its frame instead.
void TestWindows::restoredEditorStaysOnTheScreen()
{
#ifndef NIVRA_HAVE_XCB
    QSKIP("built without xcb");
#else
    NIVRA_UNDER_MANAGER(m, u"frmEdit"_s);
    QPointer<QWidget> w = m.w;
    QVERIFY(m.x.settle());
    const QRect screen = w->screen()->availableGeometry();
    QTRY_VERIFY(w->frameGeometry() != w->geometry() && screen.contains(w->frameGeometry()));
    // Not held yet, as while it opens, and restored to the size it opened at: the screen's.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->setWindowState(Qt::WindowNoState);
    w->resize(w->screen()->geometry().size());
    QVERIFY(m.x.settle());
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(w->frameGeometry()),
                              qPrintable(u"%1,%2 %3x%4"_s.arg(w->frameGeometry().x())
                                             .arg(w->frameGeometry().y())
                                             .arg(w->frameGeometry().width())
                                             .arg(w->frameGeometry().height())),
                              5000);
#endif
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
