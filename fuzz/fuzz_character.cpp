// Feeds arbitrary bytes to the loader of the packed character files in the application
// folder's characters/. The first byte picks what the rest is: odd, the character document
// itself, packed as the packer packs it (so that the document's rules are reached); even, the
// file's bytes as they are. A refused file must say why in one line; an accepted figure must
// keep every rule of the format, every pose it can take must be finite, and packing its document
// again must give the same figure.
#include "figure.h"
#include "fuzzcheck.h"
#include "poseplayer.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray Magic = QByteArrayLiteral("NIVRA-CHARACTER 1\n");
QTemporaryDir *g_dir = nullptr;

// Within what the format lets a point on the canvas be.
bool onCanvas(QPointF p)
{
    return std::abs(p.x()) <= 4096 && std::abs(p.y()) <= 4096;
}

// Within what the format lets a keyframe give each channel.
bool inRange(const nivra::Channels &c)
{
    return std::abs(c.rotate) <= 3600 && std::abs(c.dx) <= 4096 && std::abs(c.dy) <= 4096 &&
           std::abs(c.sx) <= 64 && std::abs(c.sy) <= 64 && c.opacity >= 0 && c.opacity <= 1;
}

void checkPose(const nivra::Figure &f, const nivra::Pose &pose)
{
    FUZZ_CHECK(inRange(pose.whole) && pose.parts.size() == f.parts.size());
    for (const nivra::Channels &c : pose.parts)
        FUZZ_CHECK(inRange(c));
    FUZZ_CHECK(pose.shown.size() == f.setNames.size());
    for (qsizetype s = 0; s < pose.shown.size(); ++s)
        FUZZ_CHECK(pose.shown[s] >= 0 && f.parts[pose.shown[s]].set == s);
    QList<nivra::PartPlacement> placed;
    nivra::placeParts(f, pose, placed);
    FUZZ_CHECK(placed.size() == f.parts.size());
    for (const nivra::PartPlacement &p : placed) {
        const QTransform &m = p.world;
        for (qreal v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(p.opacity >= 0 && p.opacity <= 1);
    }
}

void checkFigure(const nivra::Figure &f)
{
    using namespace nivra;
    FUZZ_CHECK(!f.name.isEmpty() && f.displayHeight >= 16 && f.displayHeight <= 1024);
    FUZZ_CHECK(f.voice.rate >= 20 && f.voice.rate <= 500);
    FUZZ_CHECK(f.voice.pitch >= 0 && f.voice.pitch <= 99 && f.voice.range >= 0 &&
               f.voice.range <= 99);
    FUZZ_CHECK(onCanvas(f.mouthPoint));
    FUZZ_CHECK(!f.parts.isEmpty() && f.parts.size() <= 400);
    FUZZ_CHECK(f.setDefaults.size() == f.setNames.size());
    for (qsizetype i = 0; i < f.parts.size(); ++i) {
        const FigurePart &p = f.parts[i];
        FUZZ_CHECK(f.partIndex(p.id) == i && !p.svg.isEmpty() && onCanvas(p.pivot));
        FUZZ_CHECK(p.parent >= -1 && p.parent < i);
        FUZZ_CHECK(p.set >= -1 && p.set < f.setNames.size());
        if (p.set >= 0)
            FUZZ_CHECK(f.setDefaults[p.set] <= i && f.member(p.set, p.id) == i);
    }
    for (qsizetype s = 0; s < f.setNames.size(); ++s)
        FUZZ_CHECK(f.parts[f.setDefaults[s]].set == s);
    const PosePlayer player(f);
    checkPose(f, player.rest());
    for (const Animation &a : f.animations) {
        FUZZ_CHECK(a.duration >= 1 && a.duration <= 60000);
        FUZZ_CHECK(f.animation(a.name.toUpper()) == &a && f.animation(a.name.toLower()) == &a);
        QList<qint64> times{-1, 0, a.duration / 2, a.duration, qint64(a.duration) + 1};
        for (auto it = a.parts.begin(); it != a.parts.end(); ++it) {
            FUZZ_CHECK(it.key() >= -1 && it.key() < f.parts.size());
            int last = 0;
            for (const PartKey &k : it.value()) {
                FUZZ_CHECK(k.t >= last && inRange(k.values));
                last = k.t;
                times << k.t - 1 << k.t;
            }
        }
        for (auto it = a.sets.begin(); it != a.sets.end(); ++it) {
            FUZZ_CHECK(it.key() >= 0 && it.key() < f.setNames.size());
            int last = 0;
            for (const SetKey &k : it.value()) {
                FUZZ_CHECK(k.t >= last && f.parts[k.member].set == it.key());
                last = k.t;
            }
        }
        for (const qint64 t : times)
            checkPose(f, player.poseAt(a, t));
    }
}

// The same figure in every part the format describes.
bool same(const nivra::Figure &a, const nivra::Figure &b)
{
    if (a.name != b.name || a.displayHeight != b.displayHeight || a.mouthPoint != b.mouthPoint ||
        a.voice.espeak != b.voice.espeak || a.voice.rate != b.voice.rate ||
        a.voice.pitch != b.voice.pitch || a.voice.range != b.voice.range ||
        a.parts.size() != b.parts.size() || a.setNames != b.setNames ||
        a.setDefaults != b.setDefaults || a.animations.size() != b.animations.size())
        return false;
    for (qsizetype i = 0; i < a.parts.size(); ++i) {
        const nivra::FigurePart &p = a.parts[i], &q = b.parts[i];
        if (p.id != q.id || p.svg != q.svg || p.pivot != q.pivot || p.parent != q.parent ||
            p.set != q.set || p.hidden != q.hidden)
            return false;
    }
    for (const nivra::Animation &x : a.animations) {
        const nivra::Animation *y = b.animation(x.name);
        if (!y || y->duration != x.duration || y->parts.keys() != x.parts.keys() ||
            y->sets.keys() != x.sets.keys())
            return false;
    }
    return true;
}

// Packs the document again through a character folder, as the build does, and reloads it.
void checkRepack(const QByteArray &json, const nivra::Figure &figure)
{
    QFile out(g_dir->filePath(QStringLiteral("character.json")));
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(json);
    out.close();
    QString error;
    const QByteArray packed = nivra::Figure::packFolder(g_dir->path(), &error);
    FUZZ_CHECK(packed.startsWith(Magic));
    const auto again = nivra::Figure::fromPacked(packed, &error);
    FUZZ_CHECK(again && same(figure, *again));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's SVG reader warns about every broken part; the loader's reason is what counts.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir dir;
    g_dir = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool document = data[0] & 1;
    const QByteArray bytes = document ? Magic + qCompress(rest) : rest;
    QString error = QStringLiteral("unset");
    const std::shared_ptr<const nivra::Figure> figure = nivra::Figure::fromPacked(bytes, &error);
    if (!figure) {
        if (error.isEmpty() || error == u"unset" || error.contains(u'\n')) {
            std::fprintf(stderr, "reason: \"%s\"\n", qPrintable(error));
            std::abort();
        }
        return 0;
    }
    checkFigure(*figure);
    // A document that names its parts' files cannot come packed, so each part is inline.
    if (document)
        checkRepack(rest, *figure);
    return 0;
}
