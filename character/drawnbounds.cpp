#include "drawnbounds.h"

#include <algorithm>
#include <cmath>

namespace nivra {

namespace {

// Fine enough that no part travels a pixel between samples; keyframe times are added.
constexpr int StepMs = 10;
// Stops blend back to rest from wherever the animation was; half-way is the widest point.
constexpr int BlendStepMs = 40;
// Idle overlays (a look around during slow breathing) combine two timelines.
constexpr int IdleStepMs = 100;

class Accumulator
{
public:
    Accumulator(const Figure &figure, const QList<QRectF> &boxes) : m_figure(figure), m_boxes(boxes)
    {
    }

    // Only the parts an animation moves need placing; the rest stay as at rest, already
    // counted.
    void add(const Pose &pose, const QList<bool> *moving = nullptr)
    {
        placeParts(m_figure, pose, m_placement, true, moving);
        for (qsizetype i = 0; i < m_placement.size() && i < m_boxes.size(); ++i) {
            const PartPlacement &p = m_placement[i];
            if ((moving && !moving->at(i)) || !p.visible || p.opacity <= InvisibleOpacity ||
                m_boxes[i].isEmpty())
                continue;
            const QRectF r = p.world.mapRect(m_boxes[i]);
            m_left = std::min(m_left, r.left());
            m_top = std::min(m_top, r.top());
            m_right = std::max(m_right, r.right());
            m_bottom = std::max(m_bottom, r.bottom());
        }
    }

    QRectF bounds() const
    {
        return m_right < m_left ? QRectF()
                                : QRectF(QPointF(m_left, m_top), QPointF(m_right, m_bottom));
    }

private:
    const Figure &m_figure;
    const QList<QRectF> &m_boxes;
    QList<PartPlacement> m_placement;
    qreal m_left = 1e9, m_top = 1e9, m_right = -1e9, m_bottom = -1e9;
};

// The parts an animation moves: those it has tracks for and everything they carry.
QList<bool> movingParts(const Figure &figure, const QList<const Animation *> &animations)
{
    QList<bool> moving(figure.parts.size(), false);
    for (const Animation *a : animations) {
        if (a->parts.contains(-1))
            return QList<bool>(figure.parts.size(), true);
        for (auto it = a->parts.begin(); it != a->parts.end(); ++it)
            moving[it.key()] = true;
    }
    for (qsizetype i = 0; i < moving.size(); ++i) {
        const int parent = figure.parts[i].parent;
        if (parent >= 0 && moving[parent])
            moving[i] = true;
    }
    return moving;
}

// Every sample time of an animation: a fine grid, each keyframe and the end.
QList<int> sampleTimes(const Animation &animation)
{
    QList<int> times;
    for (int t = 0; t < animation.duration; t += StepMs)
        times.append(t);
    times.append(animation.duration);
    for (const QList<PartKey> &keys : animation.parts) {
        for (const PartKey &k : keys) {
            if (k.t % StepMs != 0 && k.t < animation.duration)
                times.append(k.t);
        }
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

} // namespace

DrawnBounds drawnBounds(const Figure &figure, const QList<QRectF> &partBoxes)
{
    const PosePlayer player(figure);
    const Pose rest = player.rest();
    DrawnBounds out;
    {
        Accumulator atRest(figure, partBoxes);
        atRest.add(rest);
        out.rest = atRest.bounds();
    }
    Accumulator all(figure, partBoxes);
    all.add(rest);
    for (const Animation &animation : figure.animations) {
        const QList<bool> moving = movingParts(figure, {&animation});
        all.add(rest);
        // Every sample sets every channel the animation has tracks for, so one pose serves.
        Pose pose = rest;
        for (const int t : sampleTimes(animation)) {
            player.overlay(pose, animation, t);
            all.add(pose, &moving);
            if (t % BlendStepMs == 0)
                all.add(PosePlayer::blend(pose, rest, 0.5), &moving);
        }
    }
    const Animation *breathe = figure.animation(QStringLiteral("Breathe"));
    const Animation *look = figure.animation(QStringLiteral("LookAround"));
    if (breathe && look) {
        const QList<bool> moving = movingParts(figure, {breathe, look});
        all.add(rest);
        Pose pose = rest;
        for (int b = 0; b < breathe->duration; b += IdleStepMs) {
            for (int l = 0; l <= look->duration; l += IdleStepMs) {
                player.overlay(pose, *breathe, b);
                player.overlay(pose, *look, l);
                all.add(pose, &moving);
            }
        }
    }
    out.all = all.bounds();
    return out;
}

QRect pixelBounds(const QRectF &canvasArea, qreal side)
{
    if (canvasArea.isEmpty())
        return {};
    const qreal k = side / Figure::Canvas;
    const QRectF px(canvasArea.x() * k, canvasArea.y() * k, canvasArea.width() * k,
                    canvasArea.height() * k);
    return px.toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace nivra
