#include "character.h"

#include "audioout.h"
#include "characterservice_p.h"
#include "clock.h"

#include <cmath>

namespace nivra {

namespace {

// A stopped animation eases back to rest over this long rather than snapping.
constexpr qint64 BlendMs = 150;
// The balloon stays a moment after the last word so it can be read.
constexpr qint64 BalloonLingerMs = 1200;
constexpr qreal GlideBob = 6;
// Idling changes so little that a new frame this often keeps it alive; blinks and glances get
// the frames their keys need.
constexpr qint64 BreathStepMs = 700;
constexpr qint64 GlanceStepMs = 333;
// After this long with nothing to do the character settles: it stops breathing at the end of
// a breath and only blinks and glances now and then, so a program left open all day costs
// next to nothing.
constexpr qint64 SettleAfterMs = 10000;
// Speech is made this far ahead of where it is played.
constexpr qint64 SpeechAheadMs = 4000;

} // namespace

struct Character::Action
{
    enum Kind
    {
        Show,
        Hide,
        Play,
        Speak,
        MoveTo
    } kind;
    qint64 requested = 0;
    QPointer<AgentConnection> from;
    const Animation *animation = nullptr;
    std::shared_ptr<SpeechJob> job;
    std::shared_ptr<bool> cutOff; // set when the speech is stopped: its pending bookmarks die
    bool started = false;         // the first audio is ready and the timeline runs
    bool heard = false;           // speech that goes to the audio output, one voice at a time
    quint64 order = 0;            // Speak: when it was asked for among all characters' speech
    std::unique_ptr<AudioOut> audio;
    qint64 counted = 0; // samples of audio already added to the character's heard samples
    QPointF origin, target;
    qint64 start = 0;
    qint64 duration = 0;
    qint64 spoken = 0; // speech time reached
    qint64 lastNow = 0;
    int nextBookmark = 0;
    quint64 speech = 0; // the number speak() gave it
};

Character::Character(CharacterService &service, QString name, std::shared_ptr<const Figure> figure)
    : m_service(&service), m_name(std::move(name)), m_figure(std::move(figure)),
      m_player(*m_figure), m_seed(qHash(m_name) | 1u)
{
    m_pose = m_player.rest();
    m_position = service.d->options.startPosition;
    m_mouthSet = m_figure->setIndex(QStringLiteral("mouth"));
    m_eyesSet = m_figure->setIndex(QStringLiteral("eyes"));
    m_now = m_idleSince = service.d->clock.elapsedMs();
    scheduleIdle(m_now);
}

Character::~Character()
{
    m_view.reset();
    dropSpeech();
}

void Character::dropSpeech()
{
    for (auto &a : m_queue) {
        if (a->job)
            a->job->cancel();
    }
    if (m_current && m_current->job)
        m_current->job->cancel();
}

void Character::detach()
{
    m_view.reset();
    dropSpeech();
    m_service = nullptr;
}

bool Character::balloonShows() const
{
    // Without a sound device the balloon is the only way the words reach the learner.
    return balloonVisible || !(m_service && m_service->d->audioOn());
}

void Character::prime(Action &a)
{
    if (!a.job || a.job->isStarted())
        return;
    if (m_service) {
        CharacterService *service = m_service;
        a.job->setOnFirstPiece([service] {
            QMetaObject::invokeMethod(
                service, [service] { service->speechReady(); }, Qt::QueuedConnection);
        });
    }
    a.job->want(SpeechAheadMs);
}

bool Character::holdsVoice(quint64 order) const
{
    if (m_current && m_current->kind == Action::Speak && m_current->heard &&
        (m_current->started || m_current->order < order))
        return true;
    // Speech asked for earlier keeps its turn while what comes before it in the queue is done.
    for (const auto &a : m_queue) {
        if (a->kind == Action::Speak && a->order < order &&
            (m_visible || (a->from && a->from->heardUnseen())))
            return true;
    }
    return false;
}

qint64 Character::speechMs() const
{
    return m_current && m_current->kind == Action::Speak && m_current->started ? m_current->spoken
                                                                               : -1;
}

void Character::setView(std::unique_ptr<CharacterView> view)
{
    m_view = std::move(view);
    if (m_view)
        m_view->refresh();
}

void Character::trace(const char *call,
                      std::initializer_list<std::pair<const char *, QJsonValue>> fields)
{
    if (!m_service)
        return;
    QJsonObject record;
    for (const auto &[key, value] : fields)
        record.insert(QLatin1String(key), value);
    m_service->writeTrace(m_name, QLatin1String(call), record);
}

quint32 Character::nextRandom()
{
    m_seed = m_seed * 1664525u + 1013904223u;
    return m_seed >> 8;
}

void Character::scheduleIdle(qint64 now)
{
    m_blinkAt = now + 2000 + nextRandom() % 4000;
    m_lookAt = now + 9000 + nextRandom() % 9000;
}

AgentConnection *Character::sender(AgentConnection *from) const
{
    // A handle may outlive the connection it came from; its requests then report to nobody.
    return m_service && m_service->d->connections.contains(from) ? from : nullptr;
}

std::unique_ptr<Character::Action> Character::newAction(int kind, AgentConnection *from) const
{
    auto a = std::make_unique<Action>();
    a->kind = Action::Kind(kind);
    a->from = sender(from);
    return a;
}

void Character::enqueue(std::unique_ptr<Action> action)
{
    action->requested = m_service ? m_service->d->clock.elapsedMs() : 0;
    m_queue.push_back(std::move(action));
    if (m_service)
        m_service->wake();
}

void Character::show(AgentConnection *from)
{
    trace("Show", {});
    auto a = newAction(Action::Show, from);
    enqueue(std::move(a));
}

void Character::hide(AgentConnection *from)
{
    trace("Hide", {});
    auto a = newAction(Action::Hide, from);
    enqueue(std::move(a));
}

void Character::play(const QString &animation, AgentConnection *from)
{
    trace("Play", {{"animation", animation}});
    const Animation *anim = m_figure->animation(animation);
    // Playing the vanishing animation hides the character, as Hide does.
    const bool hides = anim && anim == m_figure->animation(QStringLiteral("Hide"));
    auto a = newAction(hides ? Action::Hide : Action::Play, from);
    a->animation = anim;
    enqueue(std::move(a));
}

quint64 Character::speak(const QString &text, AgentConnection *from)
{
    trace("Speak", {{"text", text}});
    auto a = newAction(Action::Speak, from);
    a->speech = ++m_lastSpeech;
    a->job = SpeechEngine::shared().submit(text, m_figure->voice);
    if (m_service)
        a->order = ++m_service->d->speechOrder;
    a->cutOff = std::make_shared<bool>(false);
    // Speech that will start at once is made from now; queued speech waits its turn.
    if (!m_current && m_queue.empty())
        prime(*a);
    enqueue(std::move(a));
    return m_lastSpeech;
}

void Character::moveTo(QPoint target, AgentConnection *from)
{
    m_stepAsideDue = false;
    trace("MoveTo", {{"x", target.x()}, {"y", target.y()}});
    auto a = newAction(Action::MoveTo, from);
    a->target = target;
    enqueue(std::move(a));
}

void Character::stop(AgentConnection *)
{
    trace("Stop", {});
    cut(m_service ? m_service->d->clock.elapsedMs() : m_now);
}

void Character::stopAll(AgentConnection *)
{
    trace("StopAll", {});
    const qint64 now = m_service ? m_service->d->clock.elapsedMs() : m_now;
    for (auto &a : m_queue) {
        if (a->job)
            a->job->cancel();
        noteSpoken(*a, now);
    }
    m_queue.clear();
    cut(m_service ? m_service->d->clock.elapsedMs() : m_now);
}

void Character::stepAside()
{
    if (!m_service || !m_view || !m_visible)
        return;
    // Once what it is doing is done: a move it was asked for is placed anyway.
    if (isBusy()) {
        m_stepAsideDue = true;
        return;
    }
    const QPointF to = m_service->placeFigure(m_position, m_view->footprint(), m_view->body());
    if ((to - m_position).manhattanLength() * m_service->screenScale() < 2)
        return;
    auto a = newAction(Action::MoveTo, nullptr);
    a->target = to;
    enqueue(std::move(a));
}

void Character::doubleClicked()
{
    trace("DblClick", {});
    if (m_service)
        m_service->characterDoubleClicked(*this);
}

void Character::cut(qint64 now)
{
    if (!m_current)
        return;
    Action &a = *m_current;
    noteSpoken(a, now);
    if (a.kind == Action::Hide)
        m_visible = false;
    if (a.job)
        a.job->cancel();
    if (a.cutOff)
        *a.cutOff = true;
    m_blendFrom = m_pose;
    m_blendStart = now;
    m_current.reset();
    m_freeAt = std::max(m_freeAt, now);
    m_idleSince = now;
    if (m_balloon.shown)
        m_balloonHideAt = now + BalloonLingerMs;
}

QPoint Character::position() const
{
    if (m_current && m_current->kind == Action::MoveTo)
        return m_current->target.toPoint();
    return m_position.toPoint();
}

bool Character::isAnimating() const
{
    return isBusy() || m_blendStart >= 0 || m_balloon.shown;
}

namespace {

// The first keyframe time after t in any track of the animation (or only in its shown-member
// tracks), or its end.
qint64 nextKey(const Animation &a, qint64 t, bool partsToo)
{
    qint64 next = a.duration;
    const auto after = [&](int keyTime) {
        if (keyTime > t)
            next = std::min<qint64>(next, keyTime);
    };
    for (const auto &keys : a.parts) {
        for (const PartKey &k : keys) {
            if (partsToo)
                after(k.t);
        }
    }
    for (const auto &keys : a.sets) {
        for (const SetKey &k : keys)
            after(k.t);
    }
    return std::max(next, t + 1);
}

} // namespace

qint64 Character::settleAt() const
{
    // At the end of a breath, so the figure comes to rest without a jump.
    const Animation *breathe = m_figure->animation(QStringLiteral("Breathe"));
    const qint64 cycle = breathe && breathe->duration > 0 ? breathe->duration : 1;
    return m_idleSince + (SettleAfterMs + cycle - 1) / cycle * cycle;
}

bool Character::settledGlance() const
{
    // A settled character glances with its eyes alone: the head stays still, so a glance
    // repaints the eyes only and never changes the window's shape.
    return m_lookAt >= settleAt();
}

qint64 Character::nextIdleFrameAt() const
{
    if (!m_visible)
        return -1;
    qint64 next = m_now < settleAt() ? std::min(m_now + BreathStepMs, settleAt()) : m_now + 60000;
    const auto overlay = [&](const QString &name, qint64 at, qint64 step, bool partsToo) {
        const Animation *a = m_figure->animation(name);
        if (!a)
            return;
        if (m_now < at) {
            next = std::min(next, at);
            return;
        }
        const qint64 t = m_now - at;
        next = std::min(next, at + nextKey(*a, t, partsToo));
        if (step > 0 && partsToo)
            next = std::min(next, m_now + step);
    };
    overlay(QStringLiteral("Blink"), m_blinkAt, 0, true);
    overlay(QStringLiteral("LookAround"), m_lookAt, GlanceStepMs, !settledGlance());
    return next;
}

void Character::begin(Action &a, qint64 at)
{
    a.start = a.lastNow = at;
    switch (a.kind) {
    case Action::Show:
        if (m_visible) {
            a.duration = 0;
        } else {
            m_visible = true;
            // It appears where it stands, kept on the screen and off the controls.
            if (m_service && m_view)
                m_position =
                    m_service->placeFigure(m_position, m_view->footprint(), m_view->body());
            a.animation = m_figure->animation(QStringLiteral("Show"));
            a.duration = a.animation ? a.animation->duration : 0;
        }
        break;
    case Action::Hide:
        if (!m_visible) {
            a.duration = 0;
        } else {
            a.animation = m_figure->animation(QStringLiteral("Hide"));
            a.duration = a.animation ? a.animation->duration : 0;
        }
        break;
    case Action::Play:
        a.duration = a.animation ? a.animation->duration : 0; // unknown names are skipped
        break;
    case Action::Speak: {
        // The balloon shows the whole text at once, from when the speech starts; the audio
        // follows piece by piece.
        prime(a);
        m_balloon.shown = false;
        m_balloon.text = a.job->display();
        m_balloon.words = a.job->words();
        m_balloon.current = -1;
        m_balloonHideAt = -1;
        a.heard = m_visible || (a.from && a.from->heardUnseen());
        if (!a.heard)
            a.job->discardAudio();
        break;
    }
    case Action::MoveTo: {
        a.origin = m_position;
        // Placed when it starts, over the windows open then.
        if (m_service && m_view)
            a.target = m_service->placeFigure(a.target, m_view->footprint(), m_view->body());
        const qreal distance = QLineF(a.origin, a.target).length();
        // Hidden characters jump; visible ones glide at an easy pace.
        a.duration = m_visible && distance > 0.5
                         ? qint64(std::clamp(300 + distance * 1.4, 400.0, 2200.0))
                         : 0;
        break;
    }
    }
}

qint64 Character::advance(Action &a, qint64 now)
{
    switch (a.kind) {
    case Action::Show:
    case Action::Play:
        return now - a.start >= a.duration ? a.start + a.duration : -1;
    case Action::Hide:
        if (now - a.start < a.duration)
            return -1;
        m_visible = false;
        return a.start + a.duration;
    case Action::MoveTo: {
        const qreal f = a.duration > 0 ? std::min<qreal>(1, qreal(now - a.start) / a.duration) : 1;
        m_position = a.origin + (a.target - a.origin) * applyEase(Ease::InOut, f);
        if (f < 1)
            return -1;
        m_position = a.target;
        return a.start + a.duration;
    }
    case Action::Speak: {
        SpeechJob &job = *a.job;
        // With a manual clock the voice thread would always lag: wait for it, as a real clock
        // would in the time the test skips.
        if (m_service && m_service->d->manualClock)
            job.waitReady(a.spoken + (now - a.lastNow) + 1);
        const bool complete = job.isComplete();
        if (!a.started) {
            // The timeline starts with the first audio, and heard speech once no other voice
            // holds the output; bookmarks before any word need neither.
            a.lastNow = now;
            a.started =
                job.canBegin() && (!a.heard || !m_service || m_service->voiceFree(*this, a.order));
            if (a.started) {
                m_balloon.shown = balloonShows() && m_visible;
                startAudio(a);
            }
        } else {
            // The audio's own position leads where a device plays; otherwise the clock does.
            const bool device = a.audio && !a.audio->isSilent();
            if (device)
                a.audio->pump();
            const qint64 played = device ? a.audio->positionMs() : -1;
            a.spoken = played >= 0 ? std::max(a.spoken, played) : a.spoken + (now - a.lastNow);
            if (device && played < 0) {
                a.audio.reset();
                job.discardAudio();
            }
            a.lastNow = now;
            // Where the voice thread has not kept up, the timeline waits for it.
            if (!complete)
                a.spoken = std::min(a.spoken, job.readyMs());
            if (a.audio && a.audio->isSilent())
                a.audio->pump(a.spoken);
        }
        if (a.audio) {
            m_heardSamples += a.audio->written() - a.counted;
            a.counted = a.audio->written();
        }
        job.want(a.spoken + SpeechAheadMs);
        const QList<Utterance::Bookmark> marks = job.bookmarksUpTo(a.nextBookmark, a.spoken);
        a.nextBookmark += int(marks.size());
        for (const Utterance::Bookmark &mark : marks) {
            // Raised after the queue has been carried forward, never inside it, so a handler may
            // run a nested event loop while speech, balloon and later bookmarks go on.
            if (m_service)
                m_service->postBookmark(*this, a.from, mark.n, a.cutOff);
        }
        m_balloon.current = a.started ? job.wordAt(a.spoken) : -1;
        if (!a.started || !complete || a.spoken < job.readyMs())
            return -1;
        return now - (a.spoken - job.readyMs());
    }
    }
    return -1;
}

void Character::startAudio(Action &a)
{
    if (a.heard && m_service && SpeechEngine::shared().available()) {
        a.audio = std::make_unique<AudioOut>(a.job);
        if (!m_service->d->audioOn())
            a.audio->startSilent();
        else if (!a.audio->start())
            a.audio.reset();
    }
    if (!a.audio)
        a.job->discardAudio();
}

void Character::noteSpoken(const Action &a, qint64 at)
{
    if (a.kind != Action::Speak)
        return;
    m_spokenAt.emplace_back(a.speech, at);
    // Enough for the digits a learner presses on the pad while a question waits for its answer.
    if (m_spokenAt.size() > 128)
        m_spokenAt.pop_front();
}

qint64 Character::spokenAt(quint64 speech) const
{
    for (const auto &[number, at] : m_spokenAt) {
        if (number == speech)
            return at;
    }
    if (m_current && m_current->speech == speech && speech != 0)
        return StillQueued;
    for (const auto &a : m_queue) {
        if (a->speech == speech && speech != 0)
            return StillQueued;
    }
    return Unknown;
}

void Character::end(Action &a)
{
    if (a.kind == Action::Speak && m_balloon.shown)
        m_balloonHideAt = m_now + BalloonLingerMs;
}

void Character::process(qint64 now)
{
    m_now = now;
    for (int guard = 0; guard < 10000; ++guard) {
        if (!m_current) {
            if (m_queue.empty())
                break;
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
            begin(*m_current, std::max(m_freeAt, m_current->requested));
        }
        const qint64 endedAt = advance(*m_current, now);
        if (endedAt < 0)
            break;
        end(*m_current);
        noteSpoken(*m_current, endedAt);
        m_current.reset();
        m_freeAt = endedAt;
        m_idleSince = endedAt;
    }
    // The next speech is made while this action runs, so it starts without a gap.
    if (m_current && !m_queue.empty() && m_queue.front()->kind == Action::Speak)
        prime(*m_queue.front());
    if (m_stepAsideDue && !isBusy()) {
        m_stepAsideDue = false;
        stepAside();
    }
    if (m_balloonHideAt >= 0 && now >= m_balloonHideAt &&
        !(m_current && m_current->kind == Action::Speak)) {
        m_balloon.shown = false;
        m_balloonHideAt = -1;
    }
    compose(now);
}

void Character::compose(qint64 now)
{
    Pose pose;
    bool idleOverlays = true;
    const auto loop = [&](const QString &name, qint64 t) {
        const Animation *anim = m_figure->animation(name);
        return anim ? m_player.poseAt(*anim, t % anim->duration) : m_player.rest();
    };
    QPointF bob;
    if (m_current && m_current->animation && m_current->kind != Action::MoveTo) {
        pose = m_player.poseAt(*m_current->animation, now - m_current->start);
        idleOverlays = false;
    } else if (m_current && m_current->kind == Action::Speak) {
        pose = loop(QStringLiteral("Speaking"), now - m_current->start);
        const Mouth shape =
            m_current->started ? m_current->job->mouthAt(m_current->spoken) : Mouth::Rest;
        int member = m_figure->member(m_mouthSet, QLatin1String(mouthPartId(shape)));
        if (member < 0 && shape != Mouth::Rest)
            member = m_figure->member(m_mouthSet, QStringLiteral("mouth.open"));
        if (member >= 0)
            pose.shown[m_mouthSet] = member;
    } else if (m_current && m_current->kind == Action::MoveTo) {
        pose = loop(QStringLiteral("Move"), now - m_current->start);
        const qreal f =
            m_current->duration > 0 ? qreal(now - m_current->start) / m_current->duration : 1;
        bob = QPointF(0, -GlideBob * std::sin(M_PI * std::clamp<qreal>(f, 0, 1)));
    } else if (m_current) {
        pose = m_player.rest();
    } else {
        pose = loop(QStringLiteral("Breathe"), std::min(now, settleAt()) - m_idleSince);
        if (const Animation *look = m_figure->animation(QStringLiteral("LookAround"));
            look && now >= m_lookAt) {
            if (now - m_lookAt < look->duration)
                m_player.overlay(pose, *look, now - m_lookAt, !settledGlance());
            else
                // A settled character glances round less often.
                m_lookAt = now + (now >= settleAt() ? 15000 + nextRandom() % 15000
                                                    : 9000 + nextRandom() % 9000);
        }
    }
    if (idleOverlays) {
        if (const Animation *blink = m_figure->animation(QStringLiteral("Blink"));
            blink && now >= m_blinkAt) {
            if (now - m_blinkAt < blink->duration)
                m_player.overlay(pose, *blink, now - m_blinkAt);
            else
                // Settled, it blinks a little less often too.
                m_blinkAt = now + (now >= settleAt() ? 3000 + nextRandom() % 5000
                                                     : 2000 + nextRandom() % 4000);
        }
    }
    if (m_blendStart >= 0) {
        const qint64 t = now - m_blendStart;
        if (t < BlendMs)
            pose = PosePlayer::blend(m_blendFrom, pose, applyEase(Ease::Out, qreal(t) / BlendMs));
        else
            m_blendStart = -1;
    }
    const QPointF drawn = m_position + bob;
    // Repaint only what a person could see change: subtle idling stays cheap.
    const bool changed = !pose.looksLike(m_pose) || (drawn - m_drawn).manhattanLength() > 0.3 ||
                         !(m_balloon == m_drawnBalloon) || m_visible != m_drawnVisible;
    if (!changed)
        return;
    m_pose = std::move(pose);
    m_drawn = drawn;
    m_drawnBalloon = m_balloon;
    m_drawnVisible = m_visible;
    if (m_view)
        m_view->refresh();
}

} // namespace nivra
