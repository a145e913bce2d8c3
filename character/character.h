#pragma once

#include "figurerenderer.h"
#include "voice.h"

#include <QJsonValue>
#include <QPointer>

#include <deque>

namespace nivra {

class AgentConnection;
class AudioOut;
class CharacterService;

// What the speech balloon shows: the text without tags, its words, and the one being said.
struct BalloonState
{
    bool shown = false;
    QString text;
    QList<Utterance::Word> words;
    int current = -1;
    bool operator==(const BalloonState &o) const
    {
        return shown == o.shown && current == o.current && text == o.text;
    }
};

// A character on screen, or the headless stand-in tests watch.
class CharacterView
{
public:
    virtual ~CharacterView() = default;
    // Called when the pose, the position, the visibility or the balloon changed.
    virtual void refresh() = 0;
    // What the figure's window covers, and what the figure itself covers at rest, in screen
    // pixels from its top-left (empty: unknown).
    virtual QRect footprint() const { return {}; }
    virtual QRect body() const { return footprint(); }
};

// One loaded character: its queue of requests, carried out one at a time on the clock, and
// what it looks like at the present moment.
class Character
{
public:
    Character(CharacterService &service, QString name, std::shared_ptr<const Figure> figure);
    ~Character();
    Character(const Character &) = delete;
    Character &operator=(const Character &) = delete;

    const QString &name() const { return m_name; }
    const Figure &figure() const { return *m_figure; }
    std::shared_ptr<const Figure> figurePtr() const { return m_figure; }

    void show(AgentConnection *from);
    void hide(AgentConnection *from);
    void play(const QString &animation, AgentConnection *from);
    // Returns the speech's number, for spokenAt().
    quint64 speak(const QString &text, AgentConnection *from);
    void moveTo(QPoint target, AgentConnection *from);
    void stop(AgentConnection *from);
    void stopAll(AgentConnection *from);
    void doubleClicked();
    // A window opened over the character: it glides off that window's controls once it has
    // done what it is doing (a move of its own, asked by no window).
    void stepAside();

    // Carries the queue forward to the clock's present.
    void process(qint64 now);
    bool isBusy() const { return m_current || !m_queue.empty(); }
    // Whether the next frame differs from the last (the service picks its tick from it).
    bool isAnimating() const;
    // When an idling, visible character next looks different (-1 when hidden): slow breathing
    // needs a frame now and then, a blink or a glance one per key.
    qint64 nextIdleFrameAt() const;
    // When idling has gone on long enough for the character to stop breathing.
    qint64 settleAt() const;
    // Whether the glance under way began after settling (and so moves the eyes alone).
    bool settledGlance() const;

    bool isVisible() const { return m_visible; }
    QPoint position() const;
    // Design-layout position of the figure's top-left corner this moment, glide bob included.
    QPointF drawnPosition() const { return m_drawn; }
    const Pose &pose() const { return m_pose; }
    const BalloonState &balloon() const { return m_balloon; }

    // How far the current speech has got in its audio, in ms; -1 when not speaking or while
    // its first audio is still being made.
    qint64 speechMs() const;
    // Whether this character's speech is heard now, or speech of its that will be heard was
    // asked for before order: one voice at a time reaches the audio output, in the order asked.
    bool holdsVoice(quint64 order) const;
    // Samples of its speech handed to the audio output so far (on the silent path, those that
    // would have been, at the pace they would have played).
    qint64 heardSamples() const { return m_heardSamples; }
    // When a speech (numbered by speak()) was over, on the clock's elapsed time: said in full, or
    // cut off or dropped by a stop. StillQueued while it waits or runs; Unknown for a number
    // never given or one too old to be remembered.
    static constexpr qint64 StillQueued = -1;
    static constexpr qint64 Unknown = -2;
    qint64 spokenAt(quint64 speech) const;

    bool balloonVisible = true;
    // Whether speech shows in the balloon: when set visible, and always without a sound device.
    bool balloonShows() const;
    quint32 balloonStyle = 0;

    void setView(std::unique_ptr<CharacterView> view);
    CharacterView *view() const { return m_view.get(); }
    CharacterService *service() const { return m_service; }
    // The service is going away before this character: stop using it.
    void detach();

private:
    struct Action;
    void enqueue(std::unique_ptr<Action> action);
    // Starts making a speech's audio and has the service woken when the first piece is ready.
    void prime(Action &a);
    void dropSpeech();
    AgentConnection *sender(AgentConnection *from) const;
    std::unique_ptr<Action> newAction(int kind, AgentConnection *from) const;
    void begin(Action &a, qint64 at);
    // The time the action ended, or -1 while it runs.
    qint64 advance(Action &a, qint64 now);
    void end(Action &a);
    // The speech's turn to be heard has come: its audio goes to the output from now.
    void startAudio(Action &a);
    void cut(qint64 now);
    void noteSpoken(const Action &a, qint64 at);
    void compose(qint64 now);
    void scheduleIdle(qint64 now);
    quint32 nextRandom();
    void trace(const char *call, std::initializer_list<std::pair<const char *, QJsonValue>> fields);

    CharacterService *m_service;
    QString m_name;
    std::shared_ptr<const Figure> m_figure;
    PosePlayer m_player;
    std::deque<std::unique_ptr<Action>> m_queue;
    std::unique_ptr<Action> m_current;
    qint64 m_freeAt = 0;
    qint64 m_now = 0;
    quint64 m_lastSpeech = 0;
    std::deque<std::pair<quint64, qint64>> m_spokenAt; // the latest speeches over, oldest first

    bool m_visible = false;
    qint64 m_heardSamples = 0;
    bool m_stepAsideDue = false;
    QPointF m_position;
    QPointF m_drawn;
    Pose m_pose;
    Pose m_blendFrom;
    qint64 m_blendStart = -1;
    BalloonState m_balloon;
    BalloonState m_drawnBalloon;
    bool m_drawnVisible = false;
    qint64 m_balloonHideAt = -1;

    qint64 m_idleSince = 0;
    qint64 m_blinkAt = 0;
    qint64 m_lookAt = 0;
    quint32 m_seed;
    int m_mouthSet = -1;
    int m_eyesSet = -1;

    std::unique_ptr<CharacterView> m_view;
};

} // namespace nivra
