#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

namespace nivra {

// How a keyframe eases in from the keyframe before it.
enum class Ease
{
    Linear,
    In,
    Out,
    InOut
};
qreal applyEase(Ease ease, qreal f);

// The animatable channels of one part (or of the whole figure).
struct Channels
{
    qreal rotate = 0, dx = 0, dy = 0, sx = 1, sy = 1, opacity = 1;
};

struct PartKey
{
    int t = 0;
    // Bit per channel given by this keyframe, in Channels order.
    quint8 given = 0;
    Channels values;
    Ease ease = Ease::InOut;
};

struct SetKey
{
    int t = 0;
    int member = -1; // part index
};

struct Animation
{
    QString name;
    int duration = 0;
    // Keyed by part index; -1 is the whole figure.
    QHash<int, QList<PartKey>> parts;
    // Keyed by set index.
    QHash<int, QList<SetKey>> sets;
};

struct FigurePart
{
    QString id;
    QByteArray svg;
    QPointF pivot{128, 128};
    int parent = -1;
    int set = -1;
    bool hidden = false;
};

struct FigureVoice
{
    QString espeak = QStringLiteral("en-us");
    int rate = 160;
    int pitch = 50;
    int range = 50;
    // A Flite voice ("rms", "slt", "awb", "kal16") when the character speaks with Flite; the
    // espeak-ng fields above are then the voice it falls back to.
    QString flite;
    int fliteRate = 0;  // words per minute; 0 keeps the voice's own pace
    int flitePitch = 0; // mean pitch in Hz; 0 keeps the voice's own
};

// A character as drawn: vector parts on a 256-unit canvas and keyframed animations.
class Figure
{
public:
    static constexpr qreal Canvas = 256;

    QString name;
    qreal displayHeight = 170;
    FigureVoice voice;
    QPointF mouthPoint{128, 96};
    QList<FigurePart> parts;
    QStringList setNames;
    // First member of each set: shown at rest.
    QList<int> setDefaults;
    QList<Animation> animations;

    // Every animation a character must define: the gestures windows play, then Show, Hide,
    // the idling, Speaking and Move.
    static const QStringList &gestureNames();
    static const QStringList &requiredAnimations();
    // Required animations and set members this figure lacks (for the artists' tools).
    QStringList missing() const;

    int partIndex(const QString &id) const;
    int setIndex(const QString &set) const;
    // Case-blind; null when the figure has no such animation.
    const Animation *animation(const QString &name) const;
    // The member of a set by its id, e.g. ("mouth", "mouth.open"); -1 if not drawn.
    int member(int set, const QString &id) const;

    // Reads a packed character file, a source folder or its character.json. On failure
    // returns null and sets error to a one-line reason.
    static std::shared_ptr<const Figure> load(const QString &path, QString *error);
    // Reads the bytes of a packed character file (as packFolder makes them).
    static std::shared_ptr<const Figure> fromPacked(QByteArrayView bytes, QString *error);
    // Parses a character.json whose part files are read through readPart(file).
    static std::shared_ptr<const Figure>
    fromJson(const QByteArray &json,
             const std::function<QByteArray(const QString &, QString *)> &readPart, QString *error);

    // The packed form of a source folder: a magic line, then the compressed document with
    // the parts inline. Empty, with error set, when the sources do not load.
    static QByteArray packFolder(const QString &dir, QString *error);

private:
    QHash<QString, int> m_animationIndex; // lower-case name
    QHash<QString, int> m_partIndex;
    friend struct FigureParser;
};

} // namespace nivra
