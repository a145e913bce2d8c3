/*
 * Lets several connections share characters loaded from files and drives them all from one timer.
 * A handle passes each request to its character along with the connection that asked; tick() then
 * brings every live character to the same clock time, delivers the bookmarks they posted and sets
 * the timer for the next frame needed. The service finds characters by lower-case name through
 * weak references, so connections have to hold them for them to last. It also maps layout
 * positions to the screen and looks for spots where a figure covers no controls. Either side may
 * be destroyed first: the service detaches its characters and marks its connections before it
 * goes.
 */
#include "characterservice.h"

#include "audioout.h"
#include "character.h"
#include "characterservice_p.h"
#include "characterwindow.h"
#include "clock.h"
#include "figure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <tuple>

namespace nivra {

namespace {

constexpr int BusyTickMs = 50; // 20 frames a second while something moves
constexpr qint64 ManualStepMs = 10;
constexpr qint64 IdleSleepMaxMs = 60000;

// QJsonDocument holds only an array or an object, so a bare value is wrapped in an array and the
// two brackets are cut off again: ["Wave"] becomes "Wave", quotes and escapes kept.
QByteArray jsonValue(const QJsonValue &v)
{
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

// ---- CharacterHandle -------------------------------------------------------------------

QString CharacterHandle::name() const
{
    // An empty handle is valid to use: its requests do nothing and its queries return a neutral
    // value, so callers need not test the result of AgentConnection::character() first.
    return m_character ? m_character->name() : QString();
}

void CharacterHandle::show()
{
    if (m_character)
        m_character->show(m_connection);
}

void CharacterHandle::hide()
{
    if (m_character)
        m_character->hide(m_connection);
}

void CharacterHandle::play(const QString &animation)
{
    if (m_character)
        m_character->play(animation, m_connection);
}

quint64 CharacterHandle::speak(const QString &text)
{
    // An empty handle gives 0 instead of a speech number.
    return m_character ? m_character->speak(text, m_connection) : 0;
}

void CharacterHandle::moveTo(int x, int y)
{
    if (m_character)
        m_character->moveTo(QPoint(x, y), m_connection);
}

void CharacterHandle::stop()
{
    if (m_character)
        m_character->stop(m_connection);
}

void CharacterHandle::stopAll()
{
    if (m_character)
        m_character->stopAll(m_connection);
}

void CharacterHandle::setBalloonVisible(bool visible)
{
    if (m_character)
        m_character->balloonVisible = visible;
}

bool CharacterHandle::balloonVisible() const
{
    return m_character && m_character->balloonVisible;
}

void CharacterHandle::setBalloonStyle(quint32 style)
{
    if (m_character)
        m_character->balloonStyle = style;
}

quint32 CharacterHandle::balloonStyle() const
{
    return m_character ? m_character->balloonStyle : 0;
}

// The text said so far, up to the end of the current word. With "Hello there" and the second word
// (start 6, length 5) being said, left(11) gives the whole text; before the first word current is
// -1 and the result is empty.
QString CharacterHandle::balloonText() const
{
    if (!m_character || !m_character->balloonShows())
        return {};
    const BalloonState &b = m_character->balloon();
    if (!b.shown || b.current < 0 || b.current >= b.words.size())
        return {};
    const Utterance::Word &w = b.words[b.current];
    return b.text.left(w.start + w.length);
}

qint64 CharacterHandle::speechMs() const
{
    return m_character ? m_character->speechMs() : -1;
}

qint64 CharacterHandle::heardSamples() const
{
    return m_character ? m_character->heardSamples() : 0;
}

qint64 CharacterHandle::spokenAt(quint64 speech) const
{
    return m_character ? m_character->spokenAt(speech) : Character::Unknown;
}

QPoint CharacterHandle::position() const
{
    return m_character ? m_character->position() : QPoint();
}

bool CharacterHandle::isVisible() const
{
    return m_character && m_character->isVisible();
}

// The view's body rectangle is relative to the figure's top-left, so it is moved by the
// character's position after that is mapped from layout to screen. Without a view or a service
// there is nothing to map and the rectangle is empty.
QRect CharacterHandle::screenBody() const
{
    if (!m_character || !m_character->view() || !m_character->service())
        return {};
    return m_character->view()->body().translated(
        m_character->service()->mapToScreen(m_character->position()).toPoint());
}

bool CharacterHandle::isBusy() const
{
    return m_character && m_character->isBusy();
}

// ---- AgentConnection -------------------------------------------------------------------

struct AgentConnection::Private
{
    QHash<QString, std::shared_ptr<Character>> characters; // by lower-case name
    // Set to false by the service's destructor. From then on m_service refers to a dead object and
    // must not be touched.
    bool registered = true;
    bool heardUnseen = false;
};

AgentConnection::AgentConnection(CharacterService &service, QObject *parent)
    : QObject(parent), m_service(service), d(std::make_unique<Private>())
{
    service.d->connections.append(this);
}

AgentConnection::~AgentConnection()
{
    if (d->registered)
        m_service.d->connections.removeOne(this);
}

// Looks in this connection first, then for a live character that another connection loaded, and
// reads the file only if both fail. A connection that outlived the service gets false before
// m_service is used.
bool AgentConnection::load(const QString &name, const QString &file, Missing missing)
{
    const QString key = name.toLower();
    if (!d->registered)
        return false;
    // Traced before the lookups, so repeated and failing loads are recorded too.
    m_service.writeTrace(name, QLatin1String("Load"), QJsonObject{{QStringLiteral("file"), file}});
    if (d->characters.contains(key))
        return true;
    std::shared_ptr<Character> character = m_service.d->characters.value(key).lock();
    if (!character) {
        QString error;
        auto figure = Figure::load(file, &error);
        if (figure) {
            character = m_service.createCharacter(name, std::move(figure));
        } else {
            std::fprintf(stderr, "Nivra Math: cannot load character \"%s\" from %s: %s\n",
                         qPrintable(name), qPrintable(QDir::toNativeSeparators(file)),
                         qPrintable(error));
            const bool seek =
                missing == Missing::StandIn && CharacterService::knownCharacters().contains(key);
            // Not kept under the name in the service: the next load tries the file again.
            if (seek)
                character = m_service.standInFor(key);
            m_service.reportLoadFault(name, file, error, character ? character->name() : QString(),
                                      seek);
            if (!character)
                return false;
        }
    }
    d->characters.insert(key, character);
    return true;
}

CharacterHandle AgentConnection::character(const QString &name) const
{
    const auto character = d->characters.value(name.toLower());
    if (!character)
        return {};
    // The handle passes the connection on as the sender of its requests, which takes a non-const
    // pointer even though this lookup changes nothing.
    return CharacterHandle(character, const_cast<AgentConnection *>(this));
}

void AgentConnection::setHeardUnseen(bool heard)
{
    d->heardUnseen = heard;
}

bool AgentConnection::heardUnseen() const
{
    return d->heardUnseen;
}

// Gives up this connection's reference only; a character that another connection also loaded
// carries on.
void AgentConnection::unload(const QString &name)
{
    d->characters.remove(name.toLower());
}

// ---- CharacterService ------------------------------------------------------------------

QList<std::shared_ptr<Character>> CharacterService::Private::live() const
{
    QList<std::shared_ptr<Character>> out;
    for (const auto &weak : characters) {
        if (auto c = weak.lock())
            out.append(c);
    }
    return out;
}

// Worked out on the first call and then remembered. With the silent option set, the device is not
// even looked for.
bool CharacterService::Private::audioOn()
{
    if (!audio)
        audio = !options.silent && AudioOut::deviceAvailable();
    return *audio;
}

CharacterService::CharacterService(Clock &clock, Options options, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(clock, std::move(options)))
{
    if (d->options.characterDir.isEmpty())
        d->options.characterDir =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("characters"));
    // A trace file given in the options wins over the environment variable; if both are empty, no
    // file is written.
    if (d->options.traceFile.isEmpty())
        d->options.traceFile = qEnvironmentVariable("NIVRA_TRACE");
    if (!d->options.traceFile.isEmpty()) {
        d->trace.setFileName(d->options.traceFile);
        // Appending keeps the records of earlier runs. If the file cannot be opened the service
        // still works, as writeTrace() tests isOpen() before writing.
        if (!d->trace.open(QIODevice::WriteOnly | QIODevice::Append))
            std::fprintf(stderr, "Nivra Math: cannot write the trace file %s: %s\n",
                         qPrintable(d->options.traceFile), qPrintable(d->trace.errorString()));
    }
    d->manualClock = dynamic_cast<ManualClock *>(&d->clock) != nullptr;
    d->timer.setTimerType(Qt::PreciseTimer);
    connect(&d->timer, &QTimer::timeout, this, &CharacterService::tick);
}

// The timer stops first so that no tick comes during teardown. Characters and connections may
// outlive the service, so both are told to stop using it.
CharacterService::~CharacterService()
{
    d->timer.stop();
    for (const auto &c : d->live())
        c->detach();
    for (AgentConnection *c : std::as_const(d->connections))
        c->d->registered = false;
}

QString CharacterService::characterFile(const QString &name) const
{
    // Lower-casing gives each spelling of a name the same file: "Merlin" and "MERLIN" both lead to
    // merlin.nvc.
    return QDir(d->options.characterDir).filePath(name.toLower() + QStringLiteral(".nvc"));
}

const QStringList &CharacterService::knownCharacters()
{
    static const QStringList names{QStringLiteral("genie"), QStringLiteral("merlin"),
                                   QStringLiteral("peedy"), QStringLiteral("robby")};
    return names;
}

void CharacterService::setFaultReporter(std::function<void(const QString &)> reporter)
{
    d->faultReporter = std::move(reporter);
}

// The map entry does not keep the character alive, so the caller must hold on to the result.
std::shared_ptr<Character> CharacterService::createCharacter(const QString &name,
                                                             std::shared_ptr<const Figure> figure)
{
    auto character = std::make_shared<Character>(*this, name, std::move(figure));
    // Under a plain QCoreApplication the cast gives null and the character stays without a window,
    // even with showWindows set.
    if (d->options.showWindows && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        character->setView(makeCharacterWindow(*this, *character));
    d->characters.insert(name.toLower(), character);
    return character;
}

// Takes the first other known character that is alive or whose file loads. For merlin, genie is
// tried first, from memory and then from disk, before peedy is considered. Null means that no
// other known character could be had.
std::shared_ptr<Character> CharacterService::standInFor(const QString &key)
{
    for (const QString &other : knownCharacters()) {
        if (other == key)
            continue;
        if (auto loaded = d->characters.value(other).lock())
            return loaded;
        if (auto figure = Figure::load(characterFile(other), nullptr))
            return createCharacter(other, std::move(figure));
    }
    return nullptr;
}

// Tells the user about a failed load without repeating itself. There are two messages: one for a
// single bad file, given once per name, and one for when no known character loads, which silences
// all later ones. Unknown names are never reported.
void CharacterService::reportLoadFault(const QString &name, const QString &file,
                                       const QString &reason, const QString &standIn, bool sought)
{
    const QString key = name.toLower();
    // Nothing loads at all: said once, and then no more about single files.
    if (d->noneLoadsTold || !CharacterService::knownCharacters().contains(key) ||
        (!standIn.isEmpty() && d->faultsTold.contains(key)))
        return;
    const auto shown = [](const QString &n) -> QString {
        return n.left(1).toUpper() + n.mid(1).toLower();
    };
    QString message;
    if (sought && standIn.isEmpty()) {
        d->noneLoadsTold = true;
        message = QStringLiteral("No character could be loaded: the character files in \"%1\" "
                                 "are missing or damaged (%2: %3).\n\nNivra Math works on "
                                 "without a character.")
                      .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()),
                           QFileInfo(file).fileName(), reason);
    } else {
        if (d->faultsTold.contains(key))
            return;
        message = QStringLiteral("The character file for %1, \"%2\", could not be loaded: %3.")
                      .arg(shown(name), QDir::toNativeSeparators(file), reason);
        if (!standIn.isEmpty())
            message +=
                QStringLiteral("\n\n%1 takes %2's place for now.").arg(shown(standIn), shown(name));
    }
    // Remembered even when no reporter is set.
    d->faultsTold.insert(key);
    if (d->faultReporter)
        d->faultReporter(message);
}

void CharacterService::setScreenMapping(QPointF offset, qreal scale)
{
    d->offset = offset;
    // placeFigure() divides by the scale, so zero or a negative value is replaced by 1.
    d->scale = scale > 0 ? scale : 1;
    for (const auto &c : d->live()) {
        if (c->view())
            c->view()->refresh();
    }
}

QPointF CharacterService::mapToScreen(QPointF design) const
{
    // With offset (100, 50) and scale 2, the layout point (10, 20) lands at (120, 90) on the
    // screen.
    return d->offset + design * d->scale;
}

qreal CharacterService::screenScale() const
{
    return d->scale;
}

void CharacterService::setBalloonObstacles(QList<QRect> screenRects, QList<QRect> keepClear)
{
    // Unchanged lists return early, sparing every view a refresh.
    if (screenRects == d->obstacles && keepClear == d->keepClear)
        return;
    d->obstacles = std::move(screenRects);
    d->keepClear = std::move(keepClear);
    for (const auto &c : d->live()) {
        if (c->view())
            c->view()->refresh();
    }
}

const QList<QRect> &CharacterService::balloonObstacles() const
{
    return d->obstacles;
}

const QList<QRect> &CharacterService::balloonKeepClear() const
{
    return d->keepClear;
}

void CharacterService::setControlFinder(std::function<QList<QRect>()> finder)
{
    d->controlFinder = std::move(finder);
}

// Asks the finder anew on each call, so the answer fits the window active at that moment; without
// a finder it is empty.
QList<QRect> CharacterService::activeControls() const
{
    return d->controlFinder ? d->controlFinder() : QList<QRect>{};
}

// While a modal window is open, the stored obstacles of other windows do not count, only the
// active controls.
QList<QRect> CharacterService::obstaclesNow() const
{
    if (QGuiApplication::modalWindow())
        return activeControls();
    return d->obstacles + activeControls();
}

// Takes a layout position and returns the one to use instead, also in layout units. The position
// is first clamped so that the footprint fits the screen; then, only if the body covers an active
// control or a keep-clear area, nearby spots are searched. Without a GUI, a screen or a known
// footprint the position comes back unchanged.
QPointF CharacterService::placeFigure(QPointF design, const QRect &footprint,
                                      const QRect &body) const
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui || footprint.isEmpty())
        return design;
    const QPoint topLeft = mapToScreen(design).toPoint();
    // The screen of the window whose layout the position is given in.
    QScreen *screen = QGuiApplication::screenAt(d->offset.toPoint());
    // If the layout's origin lies on no screen, the one under the middle of the figure is used,
    // and after that the primary one.
    if (!screen)
        screen = QGuiApplication::screenAt(footprint.translated(topLeft).center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return design;
    // Where the figure's top-left may be with its whole window on the screen.
    const QRect room = screen->availableGeometry();
    // Subtracting the footprint's own corner allows for a window that starts left of or above the
    // figure. A 200 by 300 footprint on a 1920 by 1040 area at the origin may have x from 0 to
    // 1720 and y from 0 to 740; the + 1 includes both ends. A figure larger than the screen gets a
    // single allowed value, which keeps std::clamp's bounds in order.
    const QRect allowed(room.topLeft() - footprint.topLeft(),
                        QSize(std::max(1, room.width() - footprint.width() + 1),
                              std::max(1, room.height() - footprint.height() + 1)));
    QPoint at(std::clamp(topLeft.x(), allowed.left(), allowed.right()),
              std::clamp(topLeft.y(), allowed.top(), allowed.bottom()));
    // The active window's controls and what must be read first; among spots free of those,
    // the ones that also leave the other windows' known controls alone.
    const QList<QRect> controls = activeControls() + d->keepClear;
    const QList<QRect> others = QGuiApplication::modalWindow() ? QList<QRect>{} : d->obstacles;
    // Ranks a spot: the active window's controls it covers, how much of them, the other
    // windows' controls it covers (a smaller rank is a better spot).
    using Rank = std::tuple<int, qint64, int>;
    // Tuples compare from the left, so the number of controls covered outweighs the area, and
    // other windows' controls only settle ties. Overlaps of 10 by 20 and 5 by 5 pixels with two
    // controls rank as {2, 225, n}.
    const auto rank = [&](QPoint p) {
        // A little room to spare: the figure bobs and its position is rounded to the layout.
        const QRect r = body.translated(p).adjusted(-3, -3, 3, 3);
        Rank n{0, 0, 0};
        for (const QRect &c : controls) {
            const QRect both = r & c;
            if (!both.isEmpty()) {
                ++std::get<0>(n);
                std::get<1>(n) += qint64(both.width()) * both.height();
            }
        }
        for (const QRect &c : others) {
            if (r.intersects(c))
                ++std::get<2>(n);
        }
        return n;
    };
    // Covering only other windows' controls does not start a search, since the figure is then in
    // nobody's way in the active window.
    if (Rank best = rank(at); std::get<0>(best) > 0) {
        // The nearest spot that covers nothing, or else the least.
        constexpr int Step = 8;
        const QPoint wanted = at;
        qint64 nearest = 0; // staying put wins a tie
        for (int y = allowed.top(); y <= allowed.bottom(); y += Step) {
            for (int x = allowed.left(); x <= allowed.right(); x += Step) {
                const qint64 dx = x - wanted.x(), dy = y - wanted.y();
                const qint64 distance = dx * dx + dy * dy;
                // No spot can rank below all zeros, so once one is found only nearer spots are
                // worth ranking. This saves much work: the 1920 by 1040 example has 216 by 93 grid
                // points.
                if (best == Rank{0, 0, 0} && distance >= nearest)
                    continue;
                const Rank n = rank(QPoint(x, y));
                // A better rank wins at any distance; with equal ranks the spot nearer to the
                // clamped position wins.
                if (n < best || (n == best && distance < nearest)) {
                    best = n;
                    nearest = distance;
                    at = QPoint(x, y);
                }
            }
        }
    }
    // Undoes mapToScreen(), so the result can be used as a layout position again.
    return (QPointF(at) - d->offset) / d->scale;
}

void CharacterService::writeTrace(const QString &character, QLatin1String call,
                                  const QJsonObject &fields)
{
    // The common keys go in after the caller's fields and so replace any of the same name in the
    // signal's record.
    QJsonObject record = fields;
    record.insert(QStringLiteral("ms"), d->clock.elapsedMs());
    record.insert(QStringLiteral("character"), character);
    record.insert(QStringLiteral("call"), QString(call));
    if (d->trace.isOpen()) {
        // The line is put together by hand because QJsonObject sorts its keys; this way ms,
        // character and call come first.
        QByteArray line = "{\"ms\": " + QByteArray::number(d->clock.elapsedMs()) +
                          ", \"character\": " + jsonValue(character) +
                          ", \"call\": " + jsonValue(QString(call));
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line += ", " + jsonValue(it.key()) + ": " + jsonValue(it.value());
        line += "}\n";
        d->trace.write(line);
        // Flushing each record keeps the file up to date for a reader while the program runs. The
        // signal below is sent with or without a file.
        d->trace.flush();
    }
    Q_EMIT traced(record);
}

void CharacterService::characterDoubleClicked(Character &character)
{
    const QString key = character.name().toLower();
    // A handler may create or destroy connections, so the loop walks a copy and checks that each
    // one is still registered before using it.
    const QList<AgentConnection *> connections = d->connections;
    for (AgentConnection *c : connections) {
        if (d->connections.contains(c) && c->d->characters.value(key).get() == &character)
            Q_EMIT c->dblClick(character.name());
    }
}

// A timer already running at BusyTickMs or less is left alone, so a burst of requests does not
// keep restarting it; an 800 ms idle wait, however, is cut to 0. Without an application object
// there is no event loop to fire a timer, and the caller has to drive process() itself.
void CharacterService::wake()
{
    // A request while idling (when the next frame may be most of a second away) starts at once:
    // on the next turn of the event loop, once the handler has queued the rest of its requests.
    if ((!d->timer.isActive() || d->timer.interval() > BusyTickMs) && QCoreApplication::instance())
        d->timer.start(0);
}

void CharacterService::tick()
{
    process();
    bool animating = false;
    qint64 next = -1;
    for (const auto &c : d->live()) {
        if (c->isAnimating()) {
            animating = true;
        } else if (const qint64 at = c->nextIdleFrameAt(); at >= 0) {
            // The earliest need among all characters decides; hidden ones return -1 and take no
            // part.
            next = next < 0 ? at : std::min(next, at);
        }
    }
    // Idling wakes the program only when a frame is due: a settled character sleeps from one
    // blink to the next. The timer stays precise: a coarse one may fire a little early and
    // then costs a second wake-up for the same frame.
    if (animating) {
        d->timer.start(BusyTickMs);
    } else if (next >= 0) {
        // A frame due at 12300 with the clock at 12000 waits 300 ms. One already overdue waits 1
        // ms, and waking at the upper limit merely works out the wait again.
        d->timer.start(int(std::clamp<qint64>(next - d->clock.elapsedMs(), 1, IdleSleepMaxMs)));
    } else {
        // Nothing visible is left to draw, so the timer rests until wake() starts it.
        d->timer.stop();
    }
}

// The flag stops a nested call, such as one from an event loop run inside a character's
// processing, from advancing characters halfway through a step. Such a call still delivers
// bookmarks. One clock reading serves all characters, which keeps them in step.
void CharacterService::process()
{
    if (!d->processing) {
        d->processing = true;
        const qint64 now = d->clock.elapsedMs();
        for (const auto &c : d->live())
            c->process(now);
        d->processing = false;
    }
    deliverBookmarks();
}

// The bookmark keeps the character's name, not a reference, so it can be traced after the
// character is gone. The shared cutOff flag can still be set between posting and delivery, and the
// bookmark is then dropped.
void CharacterService::postBookmark(Character &character, AgentConnection *to, int n,
                                    std::shared_ptr<bool> cutOff)
{
    d->bookmarks.push_back({character.name(), to, n, std::move(cutOff)});
}

void CharacterService::deliverBookmarks()
{
    // One at a time from the front: a handler's nested event loop delivers the later ones.
    while (!d->bookmarks.empty()) {
        // Taken off the queue before the signal is sent, so that a nested delivery cannot send it
        // twice.
        const PendingBookmark b = std::move(d->bookmarks.front());
        d->bookmarks.pop_front();
        if (b.cutOff && *b.cutOff)
            continue;
        writeTrace(b.character, QLatin1String("Bookmark"), QJsonObject{{QStringLiteral("n"), b.n}});
        if (b.to)
            Q_EMIT b.to->bookmark(b.n);
    }
}

// The asking character is left out, as its own claim must not block it.
bool CharacterService::voiceFree(const Character &asking, quint64 order) const
{
    for (const auto &c : d->live()) {
        if (c.get() != &asking && c->holdsVoice(order))
            return false;
    }
    return true;
}

// Advances at once instead of at the next tick, which may be far off while idling; wake() then
// brings the timer back to the busy pace.
void CharacterService::speechReady()
{
    process();
    wake();
}

// Steps time until no character is busy or maxMs has passed, and returns the time taken. A manual
// clock is moved by hand, since it would otherwise stand still; a real one is waited for. The
// limit is tested before each step, so it can be overrun: with maxMs 25 and steps of 10, a manual
// clock stops at 30.
qint64 CharacterService::runUntilIdle(qint64 maxMs)
{
    const auto busy = [this] {
        for (const auto &c : d->live()) {
            if (c->isBusy())
                return true;
        }
        return false;
    };
    auto *manual = dynamic_cast<ManualClock *>(&d->clock);
    const qint64 start = d->clock.elapsedMs();
    process();
    while (busy() && d->clock.elapsedMs() - start < maxMs) {
        if (manual)
            manual->advance(ManualStepMs);
        else
            QThread::msleep(ManualStepMs);
        // Lets timers and queued calls run between steps, as they would in a normal event loop.
        QCoreApplication::processEvents();
        process();
    }
    return d->clock.elapsedMs() - start;
}

} // namespace nivra
