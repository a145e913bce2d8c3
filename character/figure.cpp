/*
 * Loads a character, its vector parts and keyframed animations, from a source folder, a bare JSON
 * file or a packed file, and can write the packed form. load picks the route from the path and the
 * first bytes, then the JSON goes to fromJson together with a reader that fetches part files; the
 * packed route inflates the document first and gives a reader that refuses files. FigureParser
 * resolves names to list indices as it goes, so parts are read before the animations that refer to
 * them. A failure comes back as a null figure with a one-line reason, and a finished figure is
 * shared as const.
 */
#include "figure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSvgRenderer>

#include <cmath>
#include <zlib.h>

namespace nivra {

namespace {

const QByteArray PackMagic = QByteArrayLiteral("NIVRA-CHARACTER 1\n");
// 32 MiB, applied to a file on disk, to the packed bytes and to the size they claim to unpack to.
// It also fits the 32-bit counters zlib works with.
constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
constexpr int MaxParts = 400;
constexpr int MaxAnimationMs = 60000;
// Words per minute a voice may speak at.
constexpr int MinRate = 20;
constexpr int MaxRate = 500;

// The index order is shared by this table, ChannelLimit, channel() and the bits of PartKey::given.
// A channel added or moved in one has to change in the others too; i must be 0 to 5, as nothing
// checks it.
QString channelName(int i)
{
    static const char *names[] = {"rotate", "dx", "dy", "sx", "sy", "opacity"};
    return QString::fromLatin1(names[i]);
}

// What a keyframe may give a channel: ten turns, a canvas far off either way, a scale of 64
// either way (a negative one mirrors), and opacity as a fraction.
constexpr qreal ChannelLimit[6][2] = {{-3600, 3600}, {-4096, 4096}, {-4096, 4096},
                                      {-64, 64},     {-64, 64},     {0, 1}};
// Pivots and the mouth point: a canvas far off either way.
constexpr qreal PointLimit = 4096;

// Gives the field itself, so parseTrack can assign a channel by number. The reference lives only
// as long as c does.
qreal &channel(Channels &c, int i)
{
    qreal *values[] = {&c.rotate, &c.dx, &c.dy, &c.sx, &c.sy, &c.opacity};
    return *values[i];
}

// Reasons are one line: what a file names is quoted with its line breaks and other controls
// shown as "?".
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (!c.isPrint())
            c = u'?';
    }
    return text;
}

// A name from the file as a reason quotes it: on one line, and short enough to read.
QString named(const QString &name)
{
    // A name of 50 characters is quoted as its first 40 plus three dots, 43 in all; one of exactly
    // 40 is left whole.
    constexpr qsizetype Longest = 40;
    return oneLine(name.size() > Longest ? name.left(Longest) + u"..." : name);
}

bool readPoint(const QJsonValue &v, QPointF *out)
{
    // Anything that is not an array converts to an empty one, so the size test refuses it as well.
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    for (const QJsonValue &c : a) {
        // Written as a negated <= so that a NaN, which fails every comparison, is refused along
        // with values beyond the limit. The output is touched only after both coordinates pass.
        if (!(std::abs(c.toDouble()) <= PointLimit))
            return false;
    }
    *out = QPointF(a[0].toDouble(), a[1].toDouble());
    return true;
}

} // namespace

qreal applyEase(Ease ease, qreal f)
{
    // Progress outside the span between two keyframes is held at its ends, so a late or early time
    // gives exactly 0 or 1 rather than overshooting.
    f = std::clamp(f, 0.0, 1.0);
    switch (ease) {
    case Ease::Linear:
        return f;
    case Ease::In:
        return f * f * f;
    case Ease::Out:
        return 1 - std::pow(1 - f, 3);
    case Ease::InOut:
        // Two cubic halves that meet at 0.5: f = 0.25 gives 4 * 0.015625 = 0.0625, and f = 0.75
        // gives 1 - 0.125 / 2 = 0.9375, the mirror image.
        return f < 0.5 ? 4 * f * f * f : 1 - std::pow(-2 * f + 2, 3) / 2;
    }
    return f;
}

const QStringList &Figure::gestureNames()
{
    static const QStringList names = {QStringLiteral("Announce"),
                                      QStringLiteral("Confused"),
                                      QStringLiteral("Congratulate"),
                                      QStringLiteral("Congratulate_2"),
                                      QStringLiteral("Decline"),
                                      QStringLiteral("DoMagic1"),
                                      QStringLiteral("DoMagic2"),
                                      QStringLiteral("Explain"),
                                      QStringLiteral("GestureLeft"),
                                      QStringLiteral("GestureRight"),
                                      QStringLiteral("GestureUp"),
                                      QStringLiteral("GetAttention"),
                                      QStringLiteral("Greet"),
                                      QStringLiteral("Pleased"),
                                      QStringLiteral("Process"),
                                      QStringLiteral("Read"),
                                      QStringLiteral("Sad"),
                                      QStringLiteral("Search"),
                                      QStringLiteral("StartListening"),
                                      QStringLiteral("StopListening"),
                                      QStringLiteral("Suggest"),
                                      QStringLiteral("Surprised"),
                                      QStringLiteral("Think"),
                                      QStringLiteral("Uncertain"),
                                      QStringLiteral("Wave"),
                                      QStringLiteral("Write")};
    return names;
}

const QStringList &Figure::requiredAnimations()
{
    // Built once, on first use, from the gesture list, so a gesture added there becomes required
    // here without a second edit.
    static const QStringList names =
        gestureNames() + QStringList{QStringLiteral("Show"),       QStringLiteral("Hide"),
                                     QStringLiteral("Breathe"),    QStringLiteral("Blink"),
                                     QStringLiteral("LookAround"), QStringLiteral("Speaking"),
                                     QStringLiteral("Move")};
    return names;
}

// Only reports what is absent. The parser does not call it, so a figure that lacks some of these
// still loads, and code that looks up an animation or member has to cope with not finding it.
QStringList Figure::missing() const
{
    QStringList out;
    for (const QString &name : requiredAnimations()) {
        if (!animation(name))
            out.append(QStringLiteral("animation ") + name);
    }
    const QStringList members = {QStringLiteral("eyes.open"),    QStringLiteral("eyes.half"),
                                 QStringLiteral("eyes.closed"),  QStringLiteral("mouth.rest"),
                                 QStringLiteral("mouth.closed"), QStringLiteral("mouth.open"),
                                 QStringLiteral("mouth.wide"),   QStringLiteral("mouth.round"),
                                 QStringLiteral("mouth.teeth")};
    for (const QString &id : members) {
        // The text before the dot names the set: "eyes.open" is looked up in set "eyes". A part
        // with the right id but in another set, or in none, counts as missing, and so does a
        // member whose set does not exist.
        if (member(setIndex(id.section(u'.', 0, 0)), id) < 0)
            out.append(QStringLiteral("part ") + id);
    }
    return out;
}

int Figure::partIndex(const QString &id) const
{
    return m_partIndex.value(id, -1);
}

int Figure::setIndex(const QString &set) const
{
    return int(setNames.indexOf(set));
}

const Animation *Figure::animation(const QString &name) const
{
    // The index holds lower-case keys, so the name is folded the same way here. The returned
    // pointer goes into the animations list and is valid while the figure lives and that list is
    // unchanged.
    const int i = m_animationIndex.value(name.toLower(), -1);
    return i < 0 ? nullptr : &animations[i];
}

int Figure::member(int set, const QString &id) const
{
    const int i = partIndex(id);
    // The set >= 0 test matters because parts outside any set carry -1, the same value setIndex
    // gives for an unknown set. Without it, asking an unknown set for a part that belongs to none
    // would succeed.
    return i >= 0 && parts[i].set == set && set >= 0 ? i : -1;
}

// Turns a parsed character.json into a Figure, naming the first fault it meets.
struct FigureParser
{
    // Held by reference, so the function passed in has to outlive the parse. fromJson keeps to
    // this by running the parser before it returns.
    const std::function<QByteArray(const QString &, QString *)> &readPart;
    QString error;

    // Keeps the first reason and ignores later ones, so the caller sees the original fault. It
    // returns false so that a check can report and leave in a single statement.
    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    bool parseParts(const QJsonArray &list, Figure &f)
    {
        if (list.isEmpty())
            return fail(QStringLiteral("no parts"));
        if (list.size() > MaxParts)
            return fail(QStringLiteral("too many parts"));
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            FigurePart part;
            part.id = o.value(u"id").toString();
            if (part.id.isEmpty())
                return fail(QStringLiteral("a part without an id"));
            // Ids are the keys by which parents, tracks and set members find a part, so a second
            // part with the same id would make those lookups ambiguous.
            if (f.m_partIndex.contains(part.id))
                return fail(QStringLiteral("part \"%1\" listed twice").arg(named(part.id)));
            if (o.contains(u"pivot") && !readPoint(o.value(u"pivot"), &part.pivot))
                return fail(
                    QStringLiteral("part \"%1\": pivot is not [x, y] within the canvas's reach")
                        .arg(named(part.id)));
            const QString parent = o.value(u"parent").toString();
            if (!parent.isEmpty()) {
                // Only parts already read are in the index, so a parent has a smaller index than
                // its child. That rules out cycles and a part being its own parent, and lets a
                // single forward pass meet parents first. Reordering the list in the JSON can
                // therefore break a figure.
                part.parent = f.partIndex(parent);
                if (part.parent < 0)
                    return fail(QStringLiteral("part \"%1\": parent \"%2\" is not listed before it")
                                    .arg(named(part.id), named(parent)));
            }
            part.hidden = o.value(u"hidden").toBool();
            const QString set = o.value(u"set").toString();
            if (!set.isEmpty()) {
                part.set = f.setIndex(set);
                // The first part to name a set creates it. setNames and setDefaults grow together
                // and share an index; the default is parts.size() because this part, not yet
                // appended, will land at that position. If parts 0 and 1 have no set and part 2
                // opens "eyes", its default is 2.
                if (part.set < 0) {
                    part.set = int(f.setNames.size());
                    f.setNames.append(set);
                    f.setDefaults.append(int(f.parts.size()));
                }
            }
            // Inline SVG takes precedence, and the reader is then not called. This is how packed
            // characters load, since packFolder puts the drawing of each part under this key.
            if (o.contains(u"svg")) {
                part.svg = o.value(u"svg").toString().toUtf8();
            } else {
                const QString file = o.value(u"file").toString();
                if (file.isEmpty())
                    return fail(QStringLiteral("part \"%1\" names no file").arg(named(part.id)));
                QString why;
                part.svg = readPart(file, &why);
                // An empty result is the reader's sign of failure, with the reason in why.
                if (part.svg.isEmpty())
                    return fail(QStringLiteral("part \"%1\": %2").arg(named(part.id), why));
            }
            // Parsed here only to test it, and then thrown away; the figure keeps the raw bytes. A
            // broken drawing is thus reported by part name at load instead of turning up as a
            // blank part when drawn.
            QSvgRenderer check(part.svg);
            if (!check.isValid())
                return fail(QStringLiteral("part \"%1\": not a drawable SVG").arg(named(part.id)));
            // The index is taken before the append, when the list size equals the position the
            // part is about to get. Swapping these two lines would make the index point one past
            // the part.
            f.m_partIndex.insert(part.id, int(f.parts.size()));
            f.parts.append(part);
        }
        return true;
    }

    bool parseTrack(const Figure &f, const QString &anim, const QString &target,
                    const QJsonArray &keys, Animation &a)
    {
        const QString where =
            QStringLiteral("animation \"%1\", track \"%2\"").arg(named(anim), named(target));
        // Starts below the lowest legal time, so a first keyframe at 0 passes. Equal times are
        // allowed: 0, 100, 100 is accepted, while 100, 50 is refused.
        int lastT = -1;
        // A track called "set:eyes" switches which member of the set "eyes" shows; the four
        // characters of the prefix are cut off to get the name. Other tracks move parts.
        if (target.startsWith(u"set:")) {
            const int set = f.setIndex(target.mid(4));
            if (set < 0)
                return fail(where + QStringLiteral(": no such set"));
            QList<SetKey> out;
            for (const QJsonValue &kv : keys) {
                const QJsonObject k = kv.toObject();
                SetKey key;
                // toInt gives its default for a missing, non-numeric or fractional value, so a
                // time of 1.5 becomes -1 and is refused just below.
                key.t = k.value(u"t").toInt(-1);
                const QString show = k.value(u"show").toString();
                key.member = f.member(set, show);
                if (key.t < 0 || key.t < lastT)
                    return fail(where + QStringLiteral(": keyframe times must be sorted and >= 0"));
                if (key.member < 0)
                    return fail(
                        where +
                        QStringLiteral(": \"%1\" is not a member of the set").arg(named(show)));
                lastT = key.t;
                out.append(key);
            }
            a.sets.insert(set, out);
            return true;
        }
        // "*" stands for the whole figure and is stored under -1. partIndex also gives -1 for an
        // unknown id, so the next test has to look at the name again to tell the two apart.
        const int part = target == u"*" ? -1 : f.partIndex(target);
        if (part < 0 && target != u"*")
            return fail(where + QStringLiteral(": no such part"));
        QList<PartKey> out;
        for (const QJsonValue &kv : keys) {
            const QJsonObject k = kv.toObject();
            PartKey key;
            key.t = k.value(u"t").toInt(-1);
            if (key.t < 0 || key.t < lastT)
                return fail(where + QStringLiteral(": keyframe times must be sorted and >= 0"));
            lastT = key.t;
            for (int c = 0; c < 6; ++c) {
                const QJsonValue v = k.value(channelName(c));
                // An absent channel is skipped and its bit stays clear, so it can be told apart
                // from one explicitly set to its default. A JSON null is not undefined and fails
                // the number test instead.
                if (v.isUndefined())
                    continue;
                if (!v.isDouble() || !std::isfinite(v.toDouble()))
                    return fail(where + QStringLiteral(": %1 is not a number").arg(channelName(c)));
                if (v.toDouble() < ChannelLimit[c][0] || v.toDouble() > ChannelLimit[c][1])
                    return fail(where + QStringLiteral(": %1 must be %2..%3")
                                            .arg(channelName(c))
                                            .arg(ChannelLimit[c][0])
                                            .arg(ChannelLimit[c][1]));
                channel(key.values, c) = v.toDouble();
                // Bit c marks channel c: a keyframe giving dx (1) and opacity (5) ends with given
                // = 2 + 32 = 34.
                key.given |= quint8(1u << c);
            }
            // A missing ease, or one that is not a string, means inOut; a string not in the table
            // is an error.
            const QString ease = k.value(u"ease").toString(QStringLiteral("inOut"));
            static const QHash<QString, Ease> eases = {{QStringLiteral("linear"), Ease::Linear},
                                                       {QStringLiteral("in"), Ease::In},
                                                       {QStringLiteral("out"), Ease::Out},
                                                       {QStringLiteral("inOut"), Ease::InOut}};
            if (!eases.contains(ease))
                return fail(where + QStringLiteral(": unknown ease \"%1\"").arg(named(ease)));
            key.ease = eases.value(ease);
            out.append(key);
        }
        a.parts.insert(part, out);
        return true;
    }

    std::shared_ptr<const Figure> parse(const QByteArray &json)
    {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        if (pe.error != QJsonParseError::NoError) {
            fail(QStringLiteral("not valid JSON (%1 at offset %2)")
                     .arg(pe.errorString())
                     .arg(pe.offset));
            return {};
        }
        // If the document is an array, object() gives an empty object, and the name check below
        // then reports it.
        const QJsonObject root = doc.object();
        auto f = std::make_shared<Figure>();
        f->name = root.value(u"name").toString();
        if (f->name.isEmpty()) {
            fail(QStringLiteral("no \"name\""));
            return {};
        }
        f->displayHeight = root.value(u"displayHeight").toDouble(170);
        // The default of 170 covers a missing or non-numeric value; a number outside 16..1024 is
        // refused, not clamped.
        if (!(f->displayHeight >= 16 && f->displayHeight <= 1024)) {
            fail(QStringLiteral("displayHeight out of range"));
            return {};
        }
        const QJsonObject voice = root.value(u"voice").toObject();
        // Each default is the value FigureVoice already holds, so a voice block that is absent or
        // partial keeps those. A fractional rate, pitch or range also falls back to its default.
        f->voice.espeak = voice.value(u"espeak").toString(f->voice.espeak);
        f->voice.rate = voice.value(u"rate").toInt(f->voice.rate);
        f->voice.pitch = voice.value(u"pitch").toInt(f->voice.pitch);
        f->voice.range = voice.value(u"range").toInt(f->voice.range);
        // The voice layer divides by the rate; the engine takes pitch and range as 0-99.
        if (f->voice.rate < MinRate || f->voice.rate > MaxRate || f->voice.pitch < 0 ||
            f->voice.pitch > 99 || f->voice.range < 0 || f->voice.range > 99) {
            fail(QStringLiteral("voice: rate must be %1..%2, pitch and range 0..99")
                     .arg(MinRate)
                     .arg(MaxRate));
            return {};
        }
        const QString engine = voice.value(u"engine").toString(QStringLiteral("espeak-ng"));
        if (engine != u"espeak-ng" && engine != u"flite") {
            fail(QStringLiteral("unknown voice engine \"%1\" (espeak-ng or flite)").arg(engine));
            return {};
        }
        // The Flite fields are filled only for this engine, so an empty voice.flite means the
        // character speaks with espeak-ng. The espeak-ng fields were checked above either way, as
        // they serve as the fallback.
        if (engine == u"flite") {
            const QJsonObject flite = voice.value(u"flite").toObject();
            f->voice.flite = flite.value(u"voice").toString();
            f->voice.fliteRate = flite.value(u"rate").toInt(0);
            f->voice.flitePitch = flite.value(u"pitch").toInt(0);
            // 0 keeps the voice's own pace or pitch.
            const auto within = [](int v, int low, int high) {
                return v == 0 || (v >= low && v <= high);
            };
            if (!within(f->voice.fliteRate, MinRate, MaxRate) ||
                !within(f->voice.flitePitch, 40, 400)) {
                fail(QStringLiteral("voice: flite rate must be 0 or %1..%2, pitch 0 or 40..400")
                         .arg(MinRate)
                         .arg(MaxRate));
                return {};
            }
        }
        if (root.contains(u"mouthPoint") && !readPoint(root.value(u"mouthPoint"), &f->mouthPoint)) {
            fail(QStringLiteral("mouthPoint is not [x, y] within the canvas's reach"));
            return {};
        }
        // Has to run before the animations: parseTrack turns track names into part and set
        // indices, which exist only once the parts are in.
        if (!parseParts(root.value(u"parts").toArray(), *f))
            return {};
        const QJsonObject anims = root.value(u"animations").toObject();
        for (auto it = anims.begin(); it != anims.end(); ++it) {
            const QJsonObject ao = it.value().toObject();
            Animation a;
            a.name = it.key();
            a.duration = ao.value(u"duration").toInt(-1);
            if (a.duration <= 0 || a.duration > MaxAnimationMs) {
                fail(QStringLiteral("animation \"%1\": duration must be 1..%2 ms")
                         .arg(named(a.name))
                         .arg(MaxAnimationMs));
                return {};
            }
            const QJsonObject tracks = ao.value(u"tracks").toObject();
            for (auto t = tracks.begin(); t != tracks.end(); ++t) {
                if (!parseTrack(*f, a.name, t.key(), t.value().toArray(), a))
                    return {};
            }
            // JSON keys differ by case but lookups do not, so "Wave" and "wave" in one document
            // collide here. Without the check the later one would silently replace the first in
            // the index.
            if (f->m_animationIndex.contains(a.name.toLower())) {
                fail(QStringLiteral("animation \"%1\" defined twice").arg(named(a.name)));
                return {};
            }
            f->m_animationIndex.insert(a.name.toLower(), int(f->animations.size()));
            f->animations.append(a);
        }
        return f;
    }
};

std::shared_ptr<const Figure>
Figure::fromJson(const QByteArray &json,
                 const std::function<QByteArray(const QString &, QString *)> &readPart,
                 QString *error)
{
    FigureParser parser{readPart, {}};
    auto figure = parser.parse(json);
    if (!figure && error)
        *error = parser.error;
    return figure;
}

namespace {

// Returns the whole file, or an empty array with the reason set. An empty file counts as a
// failure, so callers need only test isEmpty(). The error pointer is written without a check and
// must not be null.
QByteArray readLimited(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1 (%2)").arg(oneLine(path), file.errorString());
        return {};
    }
    // Tested before reading, so an oversized file is turned away without being loaded into memory.
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("%1 is too large").arg(oneLine(path));
        return {};
    }
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        *error = QStringLiteral("%1 is empty").arg(oneLine(path));
    return bytes;
}

std::function<QByteArray(const QString &, QString *)> folderReader(const QString &dir)
{
    // The folder is captured by value because the returned function outlives this call and its
    // argument.
    return [dir](const QString &file, QString *why) -> QByteArray {
        // Any name containing ".." is refused, even as part of a plain file name such as
        // "a..b.svg"; relative names in subfolders are fine.
        if (QDir::isAbsolutePath(file) || file.contains(u"..")) {
            *why =
                QStringLiteral("part file \"%1\" is outside the character folder").arg(named(file));
            return {};
        }
        return readLimited(QDir(dir).filePath(file), why);
    };
}

// The packed document: its unpacked size (4 bytes, big-endian), then a zlib stream. Inflated
// by hand so that neither the size it claims nor what it really holds can make us allocate more
// than a character file may take.
QByteArray unpack(QByteArrayView packed)
{
    // Four bytes of size and at least one of stream. This gives the size and byte reads below
    // something to work on.
    if (packed.size() < 5 || packed.size() > MaxFileBytes)
        return {};
    // Going through quint8 first keeps bytes above 127 from being sign-extended where char is
    // signed. The bytes 0, 1, 0, 2 give 65536 + 2 = 65538.
    const auto byte = [&](int i) { return quint32(quint8(packed[i])); };
    const quint32 claimed = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (claimed == 0 || claimed > MaxFileBytes)
        return {};
    QByteArray out(qsizetype(claimed), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data() + 4));
    stream.avail_in = uInt(packed.size() - 4);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(claimed);
    // The output buffer is exactly the claimed size and one call has to finish the job. A stream
    // holding more cannot reach Z_STREAM_END, and one holding less ends with a smaller total_out,
    // so either mismatch returns an empty array.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == claimed;
    inflateEnd(&stream);
    return whole ? out : QByteArray();
}

// The reader for packed characters, which have no folder to look in: a part without inline SVG
// makes the load fail with this reason.
QByteArray noFiles(const QString &file, QString *why)
{
    *why = QStringLiteral("part file \"%1\" is not packed inline").arg(named(file));
    return {};
}

} // namespace

std::shared_ptr<const Figure> Figure::fromPacked(QByteArrayView bytes, QString *error)
{
    // Reasons are gathered locally and copied out at the end, so callers may pass a null error.
    QString why;
    std::shared_ptr<const Figure> figure;
    if (!bytes.startsWith(PackMagic)) {
        why = QStringLiteral("not a character file");
    } else {
        const QByteArray json = unpack(bytes.sliced(PackMagic.size()));
        if (json.isEmpty())
            why = QStringLiteral("damaged character file (cannot be unpacked)");
        else
            figure = fromJson(json, noFiles, &why);
    }
    if (!figure && error)
        *error = why;
    return figure;
}

std::shared_ptr<const Figure> Figure::load(const QString &path, QString *error)
{
    QString why;
    std::shared_ptr<const Figure> figure;
    QFileInfo info(path);
    if (path.isEmpty()) {
        why = QStringLiteral("no file named");
    } else if (!info.exists()) {
        why = QStringLiteral("no such file");
    } else if (info.isDir()) {
        QString readWhy;
        const QByteArray json =
            readLimited(QDir(path).filePath(QStringLiteral("character.json")), &readWhy);
        if (json.isEmpty())
            why = readWhy;
        else
            figure = fromJson(json, folderReader(path), &why);
    } else {
        QString readWhy;
        const QByteArray bytes = readLimited(path, &readWhy);
        if (bytes.isEmpty()) {
            // Contents decide the format here, not the file extension: the magic line means
            // packed, a leading brace after optional white space means JSON. Part files named by a
            // bare JSON file are looked up in the folder that holds it.
            why = readWhy;
        } else if (bytes.startsWith(PackMagic)) {
            figure = fromPacked(bytes, &why);
        } else if (bytes.trimmed().startsWith('{')) {
            figure = fromJson(bytes, folderReader(info.absolutePath()), &why);
        } else {
            why = QStringLiteral("not a character file");
        }
    }
    if (!figure && error)
        *error = why;
    return figure;
}

QByteArray Figure::packFolder(const QString &dir, QString *error)
{
    const QString jsonPath = QDir(dir).filePath(QStringLiteral("character.json"));
    const QByteArray json = readLimited(jsonPath, error);
    if (json.isEmpty())
        return {};
    const auto readPart = folderReader(dir);
    // A full trial load. Past this point the JSON is known to parse and each part to be readable,
    // which is why the steps below do not look at their errors again.
    if (!fromJson(json, readPart, error))
        return {};
    // The document is edited, not rebuilt from the Figure, so fields the parser does not know
    // survive packing.
    QJsonObject root = QJsonDocument::fromJson(json).object();
    QJsonArray parts = root.value(u"parts").toArray();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QJsonObject part = parts[i].toObject();
        if (!part.contains(u"svg")) {
            QString why;
            part.insert(QStringLiteral("svg"),
                        QString::fromUtf8(readPart(part.value(u"file").toString(), &why)));
            part.remove(QStringLiteral("file"));
        }
        parts[i] = part;
    }
    root.insert(QStringLiteral("parts"), parts);
    // qCompress puts the unpacked size in four big-endian bytes ahead of the zlib data, exactly
    // the layout unpack() reads after the magic line.
    return PackMagic + qCompress(QJsonDocument(root).toJson(QJsonDocument::Compact), 9);
}

} // namespace nivra
