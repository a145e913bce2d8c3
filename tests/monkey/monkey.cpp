// The program as main() builds it (the real main window, database, boxes and character service
// on its silent path) with a careless child in front of it: from a seed, it sends real X input
// (through xdotool, so the window manager sees it as a person's) to whatever windows are open:
// clicks and double-clicks at random points and on controls and the character, Enter, Escape,
// Space, Tab, digits, Alt+letters, Alt+F4 and menu commands. A watchdog thread aborts the program
// when the window thread has not answered for 5 s.
//
//   nivra-monkey --app-dir DIR --seed N [--seconds S]
//
// After S seconds (or the seed's number of steps) it ends the run as a person would: Escape on
// what is open, then Alt+F4 on the main window. It prints, one line each:
//   "shown <id>"       the main window shows the problem of that row of the TestSet
//   "ending <why>"     Exit was pressed or the main window closed: the process ends soon
//   "fault <what>"     something seen on the screen that must never be (a window off it)
//   "note <what>"      seen, but as much the window manager's doing (a frame off the screen)
//   "step <n> <what>"  every action, for replaying a seed
#include "characterservice.h"
#include "clock.h"
#include "form1.h"
#include "form1widgets.h"
#include "maincommands.h"
#include "qtdialogs.h"
#include "random.h"
#include "sound.h"
#include "startup.h"
#include "testrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <execinfo.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A crash or abort leaves the stack on stderr: "addr2line -fCe nivra-monkey 0x..." (the +0x...
// offset) names the frames of the program itself.
void printStack(int signal)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    static const char title[] = "nivra-monkey: stack at the fault:\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, title, sizeof title - 1);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void reportCrashes()
{
    void *warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now, not inside the handler
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, printStack);
}

// What the watchdog reports: the seed, the step and the last actions.
class Journal
{
public:
    explicit Journal(quint32 seed) : m_seed(seed) {}

    void note(int step, const QString &action)
    {
        const std::lock_guard lock(m_mutex);
        m_last.push_back(u"%1 %2"_s.arg(step).arg(action).toStdString());
        if (m_last.size() > 12)
            m_last.pop_front();
    }

    std::string report() const
    {
        const std::lock_guard lock(m_mutex);
        std::string text = "seed " + std::to_string(m_seed) + "; last actions:";
        for (const std::string &line : m_last)
            text += "\n  " + line;
        return text;
    }

private:
    quint32 m_seed;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_last;
};

// The window thread answers within 5 s. Built with the sanitizers (unoptimised, every access
// checked, beside a whole parallel suite) the program runs several times slower: loading the
// four characters of the chooser alone then took over 5 s, so that build gets five times as long.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kStuckMs = 25000;
#else
constexpr qint64 kStuckMs = 5000;
#endif

// Posts a call to the window thread every quarter second; when none has run for kStuckMs the
// window is stuck: it says so with the journal and aborts.
class Watchdog
{
public:
    Watchdog(QObject &guiObject, const Journal &journal) : m_journal(journal)
    {
        m_answered = nowMs();
        m_thread = std::thread([this, &guiObject] { watch(guiObject); });
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void watch(QObject &guiObject)
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_stop; })) {
            QMetaObject::invokeMethod(
                &guiObject, [this] { m_answered = nowMs(); }, Qt::QueuedConnection);
            const qint64 silent = nowMs() - m_answered;
            if (silent > kStuckMs) {
                std::fprintf(stderr,
                             "nivra-monkey: the window thread has not answered for %lld ms; %s\n",
                             static_cast<long long>(silent), m_journal.report().c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const Journal &m_journal;
    std::atomic<qint64> m_answered;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Windows in an order that does not depend on where Qt keeps them.
QString windowKey(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u'/' + w->objectName() + u'/' +
           w->windowTitle();
}

QString describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u'"' + w->windowTitle() + u'"';
}

QString describe(const QWindow *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u'"' + w->title() + u'"';
}

QString rectText(const QRect &r)
{
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Monkey : public QObject
{
public:
    Monkey(Form1 &form, quint32 seed, qint64 seconds, Journal &journal)
        : m_form(form), m_random(seed), m_journal(journal)
    {
        m_steps = 150 + int(m_random.bounded(450));
        m_deadline = nowMs() + seconds * 1000;
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, &Monkey::step);

        // A problem is shown when the main window shows its text while it is the current row.
        TutorState &state = form.state();
        connect(&state, &TutorState::changed, this, [this](TutorState::Field field) {
            if (field == TutorState::pod1)
                noteShown();
        });
        connect(&form.Data2(), &DataSource::currentChanged, this, &Monkey::noteShown);
        connect(&form.commands(), &MainCommands::endTimerRequested, this, [this] {
            m_endingSaid = true;
            say(u"ending exit at step %1"_s.arg(m_step));
        });
        form.installEventFilter(this);
    }

    void begin() { m_timer.start(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_form && event->type() == QEvent::Hide && !m_closedSaid) {
            QTimer::singleShot(0, this, [this] {
                if (!m_form.isVisible() && !m_closedSaid) {
                    m_closedSaid = m_endingSaid = true;
                    QStringList open;
                    for (QWidget *w : windows())
                        open << describe(w);
                    say(u"ending closed at step %1, open: %2"_s.arg(m_step).arg(
                        open.join(u", "_s)));
                }
            });
        }
        return false;
    }

private:
    void noteShown()
    {
        TutorState &state = m_form.state();
        const QString shown = state.get(TutorState::pod1);
        if (shown.isEmpty() || shown == TestRun::completedText() || m_form.Data2().atEnd())
            return;
        if (shown !=
            TestRun::problemText(state.Num1.text(), state.txtType2.text(), state.Num2.text()))
            return;
        const QString id = m_form.Data2().value(u"id"_s);
        if (!id.isEmpty() && !m_shown.contains(id)) {
            m_shown.insert(id);
            say(u"shown "_s + id);
        }
    }

    QList<QWidget *> windows() const
    {
        QList<QWidget *> list;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowType() != Qt::ToolTip &&
                !w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                !w->windowFlags().testFlag(Qt::WindowTransparentForInput))
                list << w;
        }
        std::sort(list.begin(), list.end(), [](const QWidget *a, const QWidget *b) {
            const QString ka = windowKey(a), kb = windowKey(b);
            if (ka != kb)
                return ka < kb;
            const QRect ga = a->frameGeometry(), gb = b->frameGeometry();
            return std::pair(ga.x(), ga.y()) < std::pair(gb.x(), gb.y());
        });
        return list;
    }

    static constexpr int kBorder = 2;

    // Every window and the character stay on the screen. A window's frame is the window
    // manager's: only a note when the frame alone leaves the screen (a window restored from
    // maximised to the whole screen has its title bar above it).
    // A window counts where it stays from one step to the next, not where it passes while the
    // window manager maps it.
    void checkScreen()
    {
        QHash<const QWindow *, QString> names;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle())
                names.insert(w->windowHandle(), describe(w));
        QHash<const QWindow *, QRect> frames;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (!w->isVisible() || (w->windowStates() & Qt::WindowMinimized) ||
                w->type() == Qt::ToolTip)
                continue;
            QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
            const QRect area = screen->geometry();
            const QRect frame = w->frameGeometry();
            frames.insert(w, frame);
            // A window manager's border may reach past the edge.
            const QRect allowed = area.adjusted(-kBorder, -kBorder, kBorder, kBorder);
            if (allowed.contains(frame) || m_frames.value(w) != frame)
                continue;
            const bool contentsOff = !allowed.contains(w->geometry());
            const QString what = names.value(w, describe(w)) + (contentsOff ? u""_s : u" frame"_s);
            if (m_offScreen.contains(what))
                continue;
            m_offScreen.insert(what);
            say(u"%1 step %2: %3 at %4 is off the screen %5"_s
                    .arg(contentsOff ? u"fault"_s : u"note"_s)
                    .arg(m_step)
                    .arg(what, rectText(contentsOff ? w->geometry() : frame), rectText(area)));
        }
        m_frames = frames;
    }

    // The character's own windows (not the balloon, which lets clicks through).
    QList<QWindow *> characterWindows() const
    {
        QSet<const QWindow *> widgetWindows;
        for (QWidget *w : QApplication::topLevelWidgets())
            widgetWindows.insert(w->windowHandle());
        QList<QWindow *> list;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && !widgetWindows.contains(w) &&
                !w->flags().testFlag(Qt::WindowTransparentForInput) && w->type() != Qt::ToolTip)
                list << w;
        }
        return list;
    }

    bool xdotool(const QStringList &args)
    {
        QProcess p;
        p.start(u"xdotool"_s, args);
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QPoint randomPointIn(const QRect &r)
    {
        return {r.x() + int(m_random.bounded(qMax(1, r.width()))),
                r.y() + int(m_random.bounded(qMax(1, r.height())))};
    }

    // A visible control of the window (one with no visible controls inside), on the screen.
    QRect aimAt(QWidget *window)
    {
        QList<QWidget *> controls;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->window() != window || w->width() < 2 || w->height() < 2)
                continue;
            bool leaf = true;
            for (QObject *child : w->children()) {
                auto *cw = qobject_cast<QWidget *>(child);
                if (cw && cw->isVisible() && !cw->isWindow()) {
                    leaf = false;
                    break;
                }
            }
            if (leaf)
                controls << w;
        }
        if (controls.isEmpty())
            return window->geometry();
        // findChildren() lists them in the order they were made, the same for every run.
        QWidget *w = controls.at(int(m_random.bounded(qsizetype(controls.size()))));
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersected(window->geometry());
    }

    QString clickAt(QPoint p, int clicks)
    {
        QStringList args{u"mousemove"_s, QString::number(p.x()), QString::number(p.y()),
                         u"click"_s};
        if (clicks > 1)
            args << u"--repeat"_s << QString::number(clicks) << u"--delay"_s << u"60"_s;
        args << u"1"_s;
        xdotool(args);
        return u"%1 at %2,%3"_s.arg(clicks > 1 ? u"double-click"_s : u"click"_s)
            .arg(p.x())
            .arg(p.y());
    }

    QString key(const QString &keys)
    {
        QStringList args{u"key"_s, u"--delay"_s, u"20"_s};
        args << keys.split(u' ');
        xdotool(args);
        return u"key "_s + keys;
    }

    // The letters the window's own captions underline, and now and then any letter.
    QString altLetter(QWidget *window)
    {
        if (m_random.bounded(100) < 35)
            return QString(QChar(u'a' + int(m_random.bounded(26))));
        static const QRegularExpression mnemonic(u"&([A-Za-z0-9])"_s);
        QStringList letters;
        auto take = [&](const QString &text) {
            const QRegularExpressionMatch m = mnemonic.match(text);
            if (m.hasMatch())
                letters << m.captured(1).toLower();
        };
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->isVisible())
                take(b->text());
        if (auto *bar = window->findChild<QMenuBar *>())
            for (QAction *a : bar->actions())
                take(a->text());
        letters.sort();
        if (letters.isEmpty())
            return QString(QChar(u'a' + int(m_random.bounded(26))));
        return letters.at(int(m_random.bounded(qsizetype(letters.size()))));
    }

    // A click on a command of an open menu, or on a title of the window's menu bar.
    QString menuCommand(QWidget *window)
    {
        if (auto *menu = qobject_cast<QMenu *>(window)) {
            QList<QAction *> actions;
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator() && !menu->actionGeometry(a).isEmpty())
                    actions << a;
            if (actions.isEmpty())
                return key(u"Escape"_s);
            QAction *a = actions.at(int(m_random.bounded(qsizetype(actions.size()))));
            return clickAt(menu->mapToGlobal(menu->actionGeometry(a).center()), 1) + u" on "_s +
                   a->text();
        }
        auto *bar = window->findChild<QMenuBar *>();
        if (!bar || !bar->isVisible())
            return {};
        QList<QAction *> titles;
        for (QAction *a : bar->actions())
            if (a->isVisible() && !bar->actionGeometry(a).isEmpty())
                titles << a;
        if (titles.isEmpty())
            return {};
        QAction *a = titles.at(int(m_random.bounded(qsizetype(titles.size()))));
        return clickAt(bar->mapToGlobal(bar->actionGeometry(a).center()), 1) + u" on "_s +
               a->text();
    }

    QString digits()
    {
        QStringList keys;
        const int n = 1 + int(m_random.bounded(3));
        for (int i = 0; i < n; ++i)
            keys << QString::number(m_random.bounded(10));
        return key(keys.join(u' '));
    }

    // Now and then the child knows the answer to the problem on the main window, and types
    // it wherever the keyboard is.
    QString answer()
    {
        const QString pod = m_form.state().get(TutorState::pod1);
        const QString answer = m_form.state().txtWord.text();
        if (pod.isEmpty() || pod == TestRun::completedText() || answer.isEmpty() ||
            answer.size() > 8)
            return digits();
        QStringList keys;
        for (QChar c : answer)
            keys << (c == u'-' ? u"minus"_s : c.isDigit() ? QString(c) : u"space"_s);
        return key(keys.join(u' ') + u" Return"_s);
    }

    QString randomAction()
    {
        // Now and then the character itself, where it catches clicks.
        const QList<QWindow *> character = characterWindows();
        if (!character.isEmpty() && m_random.bounded(100) < 4) {
            QWindow *w = character.at(int(m_random.bounded(qsizetype(character.size()))));
            const int clicks = 1 + int(m_random.bounded(2));
            return clickAt(randomPointIn(w->geometry()), clicks) + u" on "_s + describe(w);
        }
        const QList<QWidget *> list = windows();
        if (list.isEmpty())
            return key(u"Return"_s);
        // What is on top takes the most of the child's attention.
        QWidget *target = nullptr;
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *popup = QApplication::activePopupWidget();
        const int pick = int(m_random.bounded(100));
        if (popup && popup->isVisible() && pick < 75)
            target = popup;
        else if (modal && modal->isVisible() && pick < 65)
            target = modal;
        else
            target = list.at(int(m_random.bounded(qsizetype(list.size()))));

        // File dialogs could walk the child out of the run's folder: there it only types a
        // name, confirms or cancels.
        if (qobject_cast<QFileDialog *>(target) ||
            qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            const int k = int(m_random.bounded(4));
            return k == 0 ? key(u"Escape"_s) : k == 1 ? key(u"Return"_s) : digits();
        }

        const int roll = int(m_random.bounded(100));
        if (roll < 38) {
            const int clicks = roll < 30 ? 1 : 2;
            const int where = int(m_random.bounded(100));
            // Mostly on a control, as a child aims; else anywhere, now and then on the frame:
            // the title bar and its buttons.
            const QRect r = where < 55   ? aimAt(target)
                            : where < 90 ? target->geometry()
                                         : target->frameGeometry();
            return clickAt(randomPointIn(r), clicks) + u" in "_s + describe(target);
        }
        if (roll < 50)
            return key(u"Return"_s);
        if (roll < 56)
            return key(u"Escape"_s);
        if (roll < 62)
            return key(u"space"_s);
        if (roll < 68)
            return key(u"Tab"_s);
        if (roll < 74)
            return digits();
        if (roll < 80)
            return answer();
        if (roll < 92)
            return key(u"alt+"_s + altLetter(target));
        if (roll < 99) {
            const QString menu = menuCommand(target);
            return menu.isEmpty() ? key(u"Return"_s) : menu;
        }
        return key(u"alt+F4"_s);
    }

    // The end of the run: what is open is cancelled, then the main window is closed.
    QString finishingAction()
    {
        ++m_finishing;
        // Once Exit was pressed or the main window closed, the program must end by itself.
        if (m_finishing > 150 && !m_endingSaid) {
            say(u"fault step %1: the run could not be ended with Escape and Alt+F4"_s.arg(m_step));
            std::_Exit(3);
        }
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *popup = QApplication::activePopupWidget();
        if (popup || modal)
            return key(m_finishing % 8 == 7 ? u"alt+F4"_s : u"Escape"_s);
        // Closed: the program ends by itself now.
        if (!m_form.isVisible())
            return u"wait"_s;
        if (m_finishing % 4 != 0)
            return u"wait"_s;
        xdotool({u"windowactivate"_s, QString::number(m_form.winId()), u"sleep"_s, u"0.3"_s,
                 u"key"_s, u"alt+F4"_s});
        return u"activate the main window, alt+F4"_s;
    }

    void step()
    {
        ++m_step;
        checkScreen();
        if (!m_ending && (m_step > m_steps || nowMs() > m_deadline)) {
            m_ending = true;
            say(u"finishing at step %1"_s.arg(m_step));
        }
        const QString action = m_ending ? finishingAction() : randomAction();
        m_journal.note(m_step, action);
        say(u"step %1 %2s %3"_s.arg(m_step)
                .arg(double(nowMs() - m_started) / 1000.0, 0, 'f', 1)
                .arg(action));
    }

    Form1 &m_form;
    QRandomGenerator m_random;
    Journal &m_journal;
    QTimer m_timer;
    int m_steps = 0;
    int m_step = 0;
    qint64 m_started = nowMs();
    qint64 m_deadline = 0;
    bool m_ending = false;
    int m_finishing = 0;
    bool m_closedSaid = false;
    bool m_endingSaid = false;
    QSet<QString> m_shown;
    QSet<QString> m_offScreen;
    QHash<const QWindow *, QRect> m_frames;
};

} // namespace

int main(int argc, char **argv)
{
    reportCrashes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Nivra Math"_s);
    QHash<QString, QString> options;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2)
        options.insert(args.at(i), args.at(i + 1));
    const QString appDir = options.value(u"--app-dir"_s);
    const quint32 seed = options.value(u"--seed"_s, u"1"_s).toUInt();
    const qint64 seconds = options.value(u"--seconds"_s, u"60"_s).toLongLong();

    // The wiring of main(), but silent.
    SystemClock clock;
    Random random;
    random.seedFromClock(clock);
    QtDialogs dialogs;
    SilentSound sound;
    CharacterService::Options characterOptions;
    characterOptions.characterDir = QDir(appDir).filePath(u"characters"_s);
    characterOptions.silent = true;
    characterOptions.startPosition = MainCommands::kHome;
    CharacterService characters(clock, characterOptions);

    auto db = openProblemStore(appDir, random, dialogs);
    if (!db)
        return 1;

    Journal journal(seed);
    int status = 0;
    {
        Form1 form({appDir, *db, random, clock, dialogs, sound, characters});
        if (QScreen *screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        // The monkey and the watchdog are there before load(): its first box runs in a loop
        // of its own.
        Monkey monkey(form, seed, seconds, journal);
        Watchdog watchdog(monkey, journal);
        monkey.begin();
        form.load();
        status = app.exec();
        // Change Learner ends this learner's session as Exit does; the picker that follows in
        // the program is not wired here.
        if (status == Form1::kChangeLearner)
            status = 0;
    }
    say(u"ended %1"_s.arg(status));
    return status;
}
