/*
 * Turns keyframe tracks into poses, and poses into placements on the canvas. PosePlayer starts
 * from the rest pose, evaluates each track at a given time and writes the result over it; blend
 * mixes two finished poses. placeParts then combines each part's transform, opacity and visibility
 * with its parent's. PosePlayer only refers to its figure, so the figure must outlive it.
 */
#include "poseplayer.h"

#include <QtMath>

#include <cmath>

namespace nivra {

namespace {

bool same(const Channels &a, const Channels &b)
{
    return a.rotate == b.rotate && a.dx == b.dx && a.dy == b.dy && a.sx == b.sx && a.sy == b.sy &&
           a.opacity == b.opacity;
}

// Fixes the channel order that evaluate matches against the bits of PartKey::given, so the two
// must change together. i must be 0 to 5.
qreal *at(Channels &c, int i)
{
    qreal *values[] = {&c.rotate, &c.dx, &c.dy, &c.sx, &c.sy, &c.opacity};
    return values[i];
}

// Rotation is mixed as a plain number, not by the shorter way round: half-way from 350 to 10 is
// 180.
Channels lerp(const Channels &a, const Channels &b, qreal f)
{
    Channels out;
    Channels aa = a, bb = b;
    for (int i = 0; i < 6; ++i)
        *at(out, i) = *at(aa, i) + (*at(bb, i) - *at(aa, i)) * f;
    return out;
}

// Scale, then turn about the pivot, then shift: written out, as it runs for every part of
// every frame and of every pose the window is measured over.
QTransform localTransform(const Channels &c, QPointF pivot)
{
    qreal s = 0, k = 1;
    if (c.rotate != 0) {
        const qreal a = qDegreesToRadians(c.rotate);
        s = std::sin(a);
        k = std::cos(a);
    }
    // The shift terms bring the pivot back to itself plus dx and dy. With pivot x 100, scale 2, dx
    // 5 and no turn, the shift is 100 + 5 - 200 = -95, so x 100 lands on 200 - 95 = 105.
    const qreal m11 = c.sx * k, m12 = c.sx * s, m21 = -c.sy * s, m22 = c.sy * k;
    return QTransform(m11, m12, m21, m22, pivot.x() + c.dx - pivot.x() * m11 - pivot.y() * m21,
                      pivot.y() + c.dy - pivot.x() * m12 - pivot.y() * m22);
}

} // namespace

void placeParts(const Figure &figure, const Pose &pose, QList<PartPlacement> &out,
                bool everySetMember, const QList<bool> *only)
{
    const auto &parts = figure.parts;
    out.resize(parts.size());
    // A pose with another number of parts places nothing; out has the right size but no new
    // placements.
    if (pose.parts.size() != parts.size())
        return;
    const QPointF centre(Figure::Canvas / 2, Figure::Canvas / 2);
    const QTransform whole = localTransform(pose.whole, centre);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (only && !only->value(i))
            continue;
        const FigurePart &part = parts[i];
        const QTransform local = localTransform(pose.parts[i], part.pivot);
        const bool shownInSet = everySetMember || part.set < 0 || pose.shown.value(part.set) == i;
        PartPlacement &p = out[i];
        if (part.parent >= 0) {
            // Read from out, so a parent must stand before its children in the list, and a parent
            // skipped through only must still hold a valid placement.
            const PartPlacement &parent = out[part.parent];
            // QTransform applies the left factor first: the part's own transform, then its
            // parent's.
            p.world = local * parent.world;
            p.opacity = pose.parts[i].opacity * parent.opacity;
            p.visible = shownInSet && parent.visible;
        } else {
            p.world = local * whole;
            p.opacity = pose.parts[i].opacity * pose.whole.opacity;
            p.visible = shownInSet;
        }
    }
}

bool Pose::operator==(const Pose &o) const
{
    if (!same(whole, o.whole) || shown != o.shown || parts.size() != o.parts.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!same(parts[i], o.parts[i]))
            return false;
    }
    return true;
}

// Small steps add up: five turns of 0.2 degrees each pass, yet together make 1 degree. Compare
// with the pose last drawn, not merely the one before.
bool Pose::looksLike(const Pose &o) const
{
    const auto close = [](const Channels &a, const Channels &b) {
        // A canvas unit is about two thirds of a screen pixel; a degree moves a 100-unit arm ~1.7.
        return std::abs(a.rotate - b.rotate) < 0.25 && std::abs(a.dx - b.dx) < 0.4 &&
               std::abs(a.dy - b.dy) < 0.4 && std::abs(a.sx - b.sx) < 0.004 &&
               std::abs(a.sy - b.sy) < 0.004 && std::abs(a.opacity - b.opacity) < 0.02;
    };
    if (!close(whole, o.whole) || shown != o.shown || parts.size() != o.parts.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!close(parts[i], o.parts[i]))
            return false;
    }
    return true;
}

// A negative index stands for the whole figure. A hidden part rests at opacity 0, so it shows only
// when something raises its opacity.
Channels PosePlayer::restOf(int part) const
{
    Channels c;
    if (part >= 0 && m_figure.parts[part].hidden)
        c.opacity = 0;
    return c;
}

Pose PosePlayer::rest() const
{
    Pose pose;
    pose.parts.reserve(m_figure.parts.size());
    for (int i = 0; i < m_figure.parts.size(); ++i)
        pose.parts.append(restOf(i));
    pose.shown = m_figure.setDefaults;
    return pose;
}

Channels PosePlayer::evaluate(const QList<PartKey> &keys, const Channels &rest, qint64 t) const
{
    if (keys.isEmpty() || t < keys.first().t)
        return rest;
    // A channel a keyframe leaves out keeps its value from the keyframe before.
    Channels previous = rest;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        Channels current = previous;
        Channels given = keys[i].values;
        for (int c = 0; c < 6; ++c) {
            if (keys[i].given & (1u << c))
                *at(current, c) = *at(given, c);
        }
        // Keys must be in ascending time. The check at the top rules out i = 0 here, so keys[i -
        // 1] exists. With dx 0 at 100 ms and 10 at 300 ms, t = 150 gives f = 0.25, and a linear
        // ease gives 2.5.
        if (t < keys[i].t) {
            const qreal span = keys[i].t - keys[i - 1].t;
            const qreal f = span <= 0 ? 1.0 : (t - keys[i - 1].t) / span;
            return lerp(previous, current, applyEase(keys[i].ease, f));
        }
        previous = current;
    }
    return previous;
}

Pose PosePlayer::poseAt(const Animation &animation, qint64 t) const
{
    Pose pose = rest();
    overlay(pose, animation, t);
    return pose;
}

void PosePlayer::overlay(Pose &base, const Animation &animation, qint64 t, bool moveParts) const
{
    for (auto it = animation.parts.begin(); moveParts && it != animation.parts.end(); ++it) {
        const int part = it.key();
        Channels &target = part < 0 ? base.whole : base.parts[part];
        // Evaluated from rest, not from base, so a track replaces all channels of its part, even
        // those its keys leave out.
        target = evaluate(it.value(), restOf(part), t);
    }
    for (auto it = animation.sets.begin(); it != animation.sets.end(); ++it) {
        for (const SetKey &key : it.value()) {
            // The last key not later than t wins; before the first key the member in base stays.
            if (key.t > t)
                break;
            base.shown[it.key()] = key.member;
        }
    }
}

Pose PosePlayer::blend(const Pose &from, const Pose &to, qreal f)
{
    if (from.parts.size() != to.parts.size())
        return to;
    Pose out;
    out.whole = lerp(from.whole, to.whole, f);
    out.parts.reserve(to.parts.size());
    for (qsizetype i = 0; i < to.parts.size(); ++i)
        out.parts.append(lerp(from.parts[i], to.parts[i], f));
    // Members cannot be mixed, so they switch, and f = 0.5 already shows the new one.
    out.shown = f < 0.5 ? from.shown : to.shown;
    return out;
}

} // namespace nivra
