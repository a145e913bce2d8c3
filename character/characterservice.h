#pragma once

#include "speechtext.h"

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace nivra {

class Clock;
class Character;
class Figure;
class CharacterService;
class AgentConnection;

// What a window holds of a loaded character. Every request is queued on the character and
// carried out asynchronously in the order issued; a null handle (nothing loaded) ignores
// every request.
class CharacterHandle
{
public:
    CharacterHandle() = default;

    bool isNull() const { return !m_character; }
    explicit operator bool() const { return !isNull(); }
    QString name() const;

    void show();
    void hide();
    // Animation names compare without regard to case; an unknown name is skipped.
    void play(const QString &animation);
    // Text may carry "\mrk=N\" (raise Bookmark(N) when speech reaches it) and "\Spd=50\"
    // (slower from there on); tags are never spoken or shown. Returns the speech's number for
    // spokenAt() (0 with nothing loaded).
    quint64 speak(const QString &text);
    // Design-layout pixels; the service maps them to the screen.
    void moveTo(int x, int y);
    // Cuts off the current action; the next queued one starts at once.
    void stop();
    // Drops everything queued, the current action included.
    void stopAll();

    void setBalloonVisible(bool visible);
    bool balloonVisible() const;
    void setBalloonStyle(quint32 style);
    quint32 balloonStyle() const;

    // The words the balloon shows as said so far, up to the one being said ("" while the
    // balloon is hidden or set invisible).
    QString balloonText() const;
    // How far the current speech has got in its audio, in ms (-1 when not speaking, or while
    // its first audio is still being made).
    qint64 speechMs() const;
    // Samples of its speech handed to the audio output so far (on the silent path, those that
    // would have been played by now).
    qint64 heardSamples() const;
    // When the speech numbered by speak() was over (said in full, or cut off), on the clock's
    // elapsed ms; -1 while it is still queued or being said; -2 when that is not known (nothing
    // loaded, a number never given or long forgotten).
    qint64 spokenAt(quint64 speech) const;

    // Where the character stands or is gliding to, in design-layout pixels.
    QPoint position() const;
    bool isVisible() const;
    // What the figure covers on screen at rest, where it stands or is gliding to (empty
    // without a window).
    QRect screenBody() const;
    // True while anything is queued or running (idling does not count).
    bool isBusy() const;

private:
    friend class AgentConnection;
    CharacterHandle(std::shared_ptr<Character> character, AgentConnection *connection)
        : m_character(std::move(character)), m_connection(connection)
    {
    }
    std::shared_ptr<Character> m_character;
    AgentConnection *m_connection = nullptr;
};

// A window's own connection to the service (its Agent1) with its Characters collection.
// A character loaded by several connections under one name is one character: one queue, one
// figure on screen, alive while any connection still holds it.
class AgentConnection : public QObject
{
    Q_OBJECT

public:
    explicit AgentConnection(CharacterService &service, QObject *parent = nullptr);
    ~AgentConnection() override;

    enum class Missing
    {
        StandIn,    // another of the four characters that loads stands in under the name
        LoadNothing // the name stays empty (a line-up of all four shows each only once)
    };
    // Loads the character file under the name. A missing or malformed file writes one line on
    // stderr naming the file and the fault, and is told through the service's fault reporter
    // (once per character). For one of the four characters, another that loads then stands in
    // under the name, unless asked for LoadNothing. False when nothing was loaded.
    bool load(const QString &name, const QString &file, Missing missing = Missing::StandIn);
    // Characters(name): the loaded character, or a null handle.
    CharacterHandle character(const QString &name) const;
    void unload(const QString &name);

    CharacterService &service() const { return m_service; }

    // Speech asked for through this connection is heard even while its character is not shown
    // (readers who stay off the screen). Otherwise only a shown character is heard.
    void setHeardUnseen(bool heard);
    bool heardUnseen() const;

Q_SIGNALS:
    // Speech requested through this connection reached "\mrk=n\".
    void bookmark(int n);
    // The learner double-clicked a character this connection holds.
    void dblClick(const QString &characterName);

private:
    friend class CharacterService;
    friend class CharacterHandle;
    CharacterService &m_service;
    struct Private;
    std::unique_ptr<Private> d;
};

// One per process: the characters by name, the voice, the audio output, the clock, the
// trace and the mapping from design-layout pixels to the screen.
class CharacterService : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // Where character files are kept: "characters" of the application folder.
        QString characterDir;
        // Never open an audio device: the timeline runs on the clock alone.
        bool silent = false;
        // Append one JSON object per line for every request and event ("" for none).
        QString traceFile;
        // Show figures on screen; tests of the logic may turn this off.
        bool showWindows = true;
        // Where a character first stands when it is loaded, in design-layout pixels.
        QPoint startPosition{0, 0};
    };

    CharacterService(Clock &clock, Options options, QObject *parent = nullptr);
    ~CharacterService() override;

    // The file a window passes to Load for a character name: characterDir/<name>.nvc.
    QString characterFile(const QString &name) const;
    // The four characters, in the order they stand in for one another.
    static const QStringList &knownCharacters();
    // Where a character file that cannot be loaded is told, in a line for the learner (the
    // application shows it in a box). Each character's fault is told once, and once only that
    // no character loads at all. Without a reporter, stderr has it alone.
    void setFaultReporter(std::function<void(const QString &message)> reporter);

    // Screen = offset + scale * design position: the application sets it to where it shows
    // its design layout.
    void setScreenMapping(QPointF offset, qreal scale);
    QPointF mapToScreen(QPointF design) const;
    qreal screenScale() const;

    // Screen rectangles of the controls a speech balloon should leave uncovered (the main
    // window's clouds, answer box and counters); the balloon takes the side of its character
    // that covers the fewest of them. What the learner must read (the problem, the answer
    // box, the result line) is kept clear wherever the screen has room for the balloon.
    void setBalloonObstacles(QList<QRect> screenRects, QList<QRect> keepClear = {});
    const QList<QRect> &balloonObstacles() const;
    const QList<QRect> &balloonKeepClear() const;

    // Lists the screen rectangles of the controls of the window the learner works in (the
    // application knows its widgets; the service does not). Balloons and moves keep off them.
    void setControlFinder(std::function<QList<QRect>()> finder);
    QList<QRect> activeControls() const;
    // What balloons and moves keep off now: the active window's controls, and the obstacles
    // given unless a modal box blocks the window they belong to.
    QList<QRect> obstaclesNow() const;

    // Where a move to the design position really goes: the figure's window (`footprint`)
    // kept on the available screen and, when the figure (`body`) would stand on a control
    // of the active window or on what must be read, nudged to the nearest spot that covers
    // none. Both are relative to the figure's top-left on screen. Returns a design position.
    QPointF placeFigure(QPointF design, const QRect &footprint, const QRect &body) const;

    // Runs every timeline up to the clock's present. The service calls it from its own timer;
    // tests with a manual clock advance the clock and call it.
    void process();
    // For tests with a manual clock: advances it in small steps, processing as it goes, until
    // no character has anything queued or running, or maxMs passed. Returns the time taken.
    qint64 runUntilIdle(qint64 maxMs = 600000);

Q_SIGNALS:
    // Every trace record, as also written to the trace file.
    void traced(const QJsonObject &record);

private:
    friend class AgentConnection;
    friend class Character;
    void writeTrace(const QString &character, QLatin1String call, const QJsonObject &fields);
    std::shared_ptr<Character> createCharacter(const QString &name,
                                               std::shared_ptr<const Figure> figure);
    // The first of the other known characters that is loaded or loads; null when none does.
    std::shared_ptr<Character> standInFor(const QString &key);
    // standIn: the character standing in ("" for none); sought: whether one was looked for.
    void reportLoadFault(const QString &name, const QString &file, const QString &reason,
                         const QString &standIn, bool sought);
    void characterDoubleClicked(Character &character);
    // A request arrived: make sure the timer runs.
    void wake();
    // Queues Bookmark(n) for the connection; raised by process() after every queue has moved.
    void postBookmark(Character &character, AgentConnection *to, int n,
                      std::shared_ptr<bool> cutOff);
    void deliverBookmarks();
    // Whether no other character's speech holds the audio output, or waits for it and was asked
    // for before order.
    bool voiceFree(const Character &asking, quint64 order) const;
    // The voice thread made the first audio of a speech: start it now, not at the next tick.
    void speechReady();
    void tick();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace nivra
