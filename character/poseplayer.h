#pragma once

#include "figure.h"

#include <QTransform>

namespace nivra {

// Where every part of a figure is at one moment, and which member of each set shows.
struct Pose
{
    Channels whole;
    QList<Channels> parts;
    QList<int> shown; // per set: the part index shown
    bool operator==(const Pose &o) const;
    // Whether the two would draw alike to within a fraction of a pixel at display size.
    bool looksLike(const Pose &o) const;
};

// Where one part lands on the canvas in a pose, and how opaque it is drawn.
struct PartPlacement
{
    QTransform world; // part canvas -> figure canvas
    qreal opacity = 1;
    bool visible = true;
};

// Composes each part's transform and opacity with its parent's (parents come first).
// everySetMember counts every member of a set as shown: the speech picks mouths at will.
// With only, just the parts it marks are placed again (each with its descendants marked);
// the others keep what out held.
void placeParts(const Figure &figure, const Pose &pose, QList<PartPlacement> &out,
                bool everySetMember = false, const QList<bool> *only = nullptr);

// Below this a part is not drawn at all.
constexpr qreal InvisibleOpacity = 0.003;

// Turns (animation, time) into a pose; the keyframe rules of the character format live here.
class PosePlayer
{
public:
    explicit PosePlayer(const Figure &figure) : m_figure(figure) {}

    Pose rest() const;
    // The pose t ms into the animation (t past the end holds the last keyframes).
    Pose poseAt(const Animation &animation, qint64 t) const;
    // Applies only what the animation's tracks move, on top of base (a blink over breathing).
    void overlay(Pose &base, const Animation &animation, qint64 t, bool moveParts = true) const;
    // from at f = 0, to at f = 1; set members switch half-way.
    static Pose blend(const Pose &from, const Pose &to, qreal f);

    const Figure &figure() const { return m_figure; }

private:
    Channels restOf(int part) const;
    Channels evaluate(const QList<PartKey> &keys, const Channels &rest, qint64 t) const;
    const Figure &m_figure;
};

} // namespace nivra
