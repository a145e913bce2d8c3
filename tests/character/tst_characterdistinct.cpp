// Each character is itself: a voice clearly apart from every other's, measured on its audio,
// and arms that move their own way in every animation the characters share.
#include "figure.h"
#include "voicemeasure.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace nivra;
using namespace nivra::test;

namespace {

// Every pair of voices is this far apart in pitch or rate at least.
constexpr double VoiceDistance = 0.15;
// Two arm tracks are the same motion when their keyframes, at times taken as a share of the
// animation, match within this much.
constexpr double SameDegrees = 3;
// In an animation of 1000 ms this allows 20 ms either way, in one of 2000 ms it allows 40 ms.
constexpr double SameTimeShare = 0.02;

// One keyframe of an arm track, with its time divided by the animation's duration so that a
// slowed-down copy gives the same shares.
struct Key
{
    double share; // of the animation's duration
    double rotate;
};

// Gives the animations by name. A file that cannot be opened or parsed gives an empty object,
// which armsMoveTheirOwnWay() reports as a failure.
QJsonObject animationsOf(const QString &character)
{
    QFile file(sourceCharacterDir() + u'/' + character + QStringLiteral("/character.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"animations").toObject();
}

// An arm's keyframes; a keyframe without a turn keeps the one before (0 at first).
QList<Key> armKeys(const QJsonObject &animation, const QString &track)
{
    const double duration = animation.value(u"duration").toDouble();
    QList<Key> keys;
    double rotate = 0;
    for (const QJsonValue &v : animation.value(u"tracks").toObject().value(track).toArray()) {
        const QJsonObject key = v.toObject();
        // The last angle is passed as the default, so a keyframe with just a shift repeats it:
        // turns of 0, -40, none, 0 read as 0, -40, -40, 0.
        rotate = key.value(u"rotate").toDouble(rotate);
        // A keyframe at 300 of 1000 ms gets the share 0.3. Without a duration every share is 0,
        // which avoids a division by zero.
        keys.append({duration > 0 ? key.value(u"t").toDouble() / duration : 0, rotate});
    }
    return keys;
}

// An empty list counts as still: all_of() then never calls the lambda, so first() is not reached
// on an empty list.
bool holdsStill(const QList<Key> &keys)
{
    return std::all_of(keys.cbegin(), keys.cend(),
                       [&](const Key &k) { return k.rotate == keys.first().rotate; });
}

// Compares the keyframes pair by pair and gives the same answer with a and b swapped. Two tracks
// that both hold still are not a shared motion, whatever their angles, and neither are two missing
// tracks, since both lists are then empty.
bool sameMotion(const QList<Key> &a, const QList<Key> &b)
{
    if (a.size() != b.size() || (holdsStill(a) && holdsStill(b)))
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].share - b[i].share) > SameTimeShare ||
            std::abs(a[i].rotate - b[i].rotate) > SameDegrees)
            return false;
    }
    return true;
}

} // namespace

class TestCharacterDistinct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With fewer than two characters the loops over pairs below would compare nothing and
        // pass.
        QVERIFY2(sourceCharacters().size() >= 2, qPrintable(sourceCharacterDir()));
    }

    // The measurement itself, on made sound of known pitch with pauses long and short.
    void measuresMadeSound_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("low, 16 kHz") << 72.0 << 16000;
        QTest::newRow("middle, 22 kHz") << 118.0 << 22050;
        QTest::newRow("high, 16 kHz") << 226.0 << 16000;
    }

    // Builds a sound whose pitch, length of speech and number of words are known, and checks that
    // measureAudio() finds them again.
    void measuresMadeSound()
    {
        QFETCH(double, pitch);
        QFETCH(int, sampleRate);
        // Silence, then six "words" of 0.4 s: each pair split by 60 ms (still speech), the
        // pairs by 0.5 s pauses (not speech), and silence at the end.
        std::vector<qint16> samples(size_t(sampleRate) * 3 / 10);
        // The phase lives outside the lambda and runs on from word to word, so that the wave is
        // not restarted at each call.
        double phase = 0;
        const auto sound = [&](double seconds) {
            for (int i = 0; i < int(seconds * sampleRate); ++i) {
                phase += 2 * M_PI * pitch / sampleRate;
                // A base tone with weaker overtones. The weights add up to 2.05, so a sample stays
                // below 2.05 * 9000 = 18450 and fits into 16 bits.
                const double s = std::sin(phase) + 0.6 * std::sin(2 * phase) +
                                 0.3 * std::sin(3 * phase) + 0.15 * std::sin(5 * phase);
                samples.push_back(qint16(s * 9000));
            }
        };
        const auto quiet = [&](double seconds) {
            samples.insert(samples.end(), size_t(seconds * sampleRate), qint16(0));
        };
        // One pair counts as 0.4 + 0.06 + 0.4 = 0.86 s of speech, as its short gap belongs to the
        // speech; the 0.5 s after it does not.
        for (int pair = 0; pair < 3; ++pair) {
            sound(0.4);
            quiet(0.06);
            sound(0.4);
            quiet(0.5);
        }
        const VoiceFigures figures = measureAudio(samples, sampleRate, 6);
        QVERIFY2(std::abs(figures.pitchHz / pitch - 1) < 0.02,
                 qPrintable(QString::number(figures.pitchHz)));
        // Three pairs make 2.58 s of speech. If the long pauses were counted as well, the result
        // would be far outside the 0.03 s allowed.
        QVERIFY2(std::abs(figures.speechSeconds - 3 * 0.86) < 0.03,
                 qPrintable(QString::number(figures.speechSeconds)));
        // The rate is taken over the speech without its pauses: six words in 2.58 s come to about
        // 140 a minute.
        QCOMPARE(qRound(figures.wordsPerMinute), qRound(6 * 60 / figures.speechSeconds));
        // No samples at all, and one second of pure silence, must both give figures marked as not
        // valid instead of a pitch or rate made from nothing.
        QVERIFY(!measureAudio({}, sampleRate, 6).isValid());
        QVERIFY(!measureAudio(std::vector<qint16>(size_t(sampleRate), 0), sampleRate, 6).isValid());
    }

    // When two arm tracks count as the same motion.
    void armMotionCompared_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        // The third keyframe has a shift but no turn, so it also tests that armKeys() carries -40
        // on.
        const QString wave = QStringLiteral(
            R"({"duration": 1000, "tracks": {"armL.upper": [{"t": 0, "rotate": 0},
            {"t": 300, "rotate": -40}, {"t": 600, "dx": 2}, {"t": 1000, "rotate": 0}]}})");
        QTest::newRow("identical") << wave << wave << true;
        // At twice the duration, 630 of 2000 ms is the share 0.315 against 0.3, and -42.5 is 2.5
        // degrees off -40: both are within the limits.
        QTest::newRow("slowed down, a little off")
            << wave << QStringLiteral(R"({"duration": 2000, "tracks": {"armL.upper": [{"t": 0},
               {"t": 630, "rotate": -42.5}, {"t": 1220}, {"t": 2000, "rotate": 0}]}})")
            << true;
        // -44 is 4 degrees off -40, just beyond the 3 allowed, while the times agree.
        QTest::newRow("turned further")
            << wave << QStringLiteral(R"({"duration": 1000, "tracks": {"armL.upper": [{"t": 0},
               {"t": 300, "rotate": -44}, {"t": 600}, {"t": 1000, "rotate": 0}]}})")
            << false;
        // 330 of 1000 ms is 0.03 later than 300, beyond the 0.02 allowed, while the angles agree.
        QTest::newRow("later") << wave
                               << QStringLiteral(
                                      R"({"duration": 1000, "tracks": {"armL.upper": [{"t": 0},
               {"t": 330, "rotate": -40}, {"t": 600}, {"t": 1000, "rotate": 0}]}})")
                               << false;
        // The missing keyframe would not change the angle much to the eye, but lists of different
        // length are not matched at all.
        QTest::newRow("fewer keyframes")
            << wave << QStringLiteral(R"({"duration": 1000, "tracks": {"armL.upper": [{"t": 0},
               {"t": 300, "rotate": -40}, {"t": 1000, "rotate": 0}]}})")
            << false;
        const QString still = QStringLiteral(
            R"({"duration": 1000, "tracks": {"armL.upper": [{"t": 0, "rotate": 10},
            {"t": 500, "dy": 3}, {"t": 1000, "dy": 0}]}})");
        // Even a track compared with itself is no shared motion when its angle stays at 10
        // throughout.
        QTest::newRow("both held still") << still << still << false;
    }

    void armMotionCompared()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        const QString track = QStringLiteral("armL.upper");
        const QList<Key> a = armKeys(QJsonDocument::fromJson(first.toUtf8()).object(), track);
        const QList<Key> b = armKeys(QJsonDocument::fromJson(second.toUtf8()).object(), track);
        // A mistake in the JSON of a row would give an empty list, and sameMotion() would then say
        // false and let the rows that expect false pass.
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QCOMPARE(sameMotion(a, b), same);
        // The order of the two characters must not matter, as armsMoveTheirOwnWay() compares each
        // pair one way round.
        QCOMPARE(sameMotion(b, a), same);
    }

    void voicesDiffer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("espeak-ng") << QStringLiteral("espeak-ng");
        QTest::newRow("flite") << QStringLiteral("flite");
    }

    // Measured on the engine the machine has: espeak-ng always, Flite where it is installed.
    void voicesDiffer()
    {
        QFETCH(QString, engine);
        QHash<QString, VoiceFigures> measured;
        for (const QString &name : sourceCharacters()) {
            QString error;
            const auto figure = Figure::load(sourceCharacterDir() + u'/' + name, &error);
            QVERIFY2(figure, qPrintable(name + u": " + error));
            // The Flite row measures the character's voice as it was loaded; the other row
            // measures what espeakVoiceOf() makes of it.
            const FigureVoice voice =
                engine == u"flite" ? figure->voice : espeakVoiceOf(figure->voice);
            if (engine == u"flite" && voice.flite.isEmpty())
                QSKIP(qPrintable(name + QStringLiteral(" has no Flite voice")));
            const VoiceFigures figures = measureVoice(voice);
            // The figures name the engine that made the sound. If it is not the row's engine, they
            // say nothing about this row, so the whole row is skipped.
            if (figures.engine != engine)
                QSKIP(qPrintable(
                    QStringLiteral("the Flite voice \"%1\" is not installed").arg(voice.flite)));
            QVERIFY2(figures.isValid(), qPrintable(name + QStringLiteral(" made no sound")));
            measured.insert(name, figures);
        }
        QStringList close;
        const QStringList names = measured.keys();
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Starting at i + 1 takes each pair once and leaves out a voice against itself.
            for (qsizetype j = i + 1; j < names.size(); ++j) {
                // Both names come from keys(), so operator[] inserts nothing here and the first
                // reference stays good during the second lookup.
                const VoiceFigures &a = measured[names[i]];
                const VoiceFigures &b = measured[names[j]];
                // Pairs that are too close are gathered first, so that one failure lists them all
                // with their figures.
                if (voiceDistance(a, b) < VoiceDistance)
                    close.append(QStringLiteral("%1 %2 Hz %3 wpm, %4 %5 Hz %6 wpm")
                                     .arg(names[i])
                                     .arg(a.pitchHz, 0, 'f', 0)
                                     .arg(a.wordsPerMinute, 0, 'f', 0)
                                     .arg(names[j])
                                     .arg(b.pitchHz, 0, 'f', 0)
                                     .arg(b.wordsPerMinute, 0, 'f', 0));
            }
        }
        QVERIFY2(close.isEmpty(),
                 qPrintable(u"voices too alike: " + close.join(QStringLiteral("; "))));

        // Merlin is the lowest and slowest voice of all.
        if (!measured.contains(QStringLiteral("merlin")))
            return;
        const VoiceFigures merlin = measured.value(QStringLiteral("merlin"));
        for (auto it = measured.cbegin(); it != measured.cend(); ++it) {
            if (it.key() == u"merlin")
                continue;
            QVERIFY2(merlin.pitchHz < it->pitchHz && merlin.wordsPerMinute < it->wordsPerMinute,
                     qPrintable(QStringLiteral("merlin %1 Hz %2 wpm, %3 %4 Hz %5 wpm")
                                    .arg(merlin.pitchHz, 0, 'f', 0)
                                    .arg(merlin.wordsPerMinute, 0, 'f', 0)
                                    .arg(it.key())
                                    .arg(it->pitchHz, 0, 'f', 0)
                                    .arg(it->wordsPerMinute, 0, 'f', 0)));
        }
    }

    // No arm (or wing) track of one character is another's, as it is or slowed down, in an
    // animation of the same name.
    void armsMoveTheirOwnWay()
    {
        // Anchored at both ends, so \"armL.upper\" and \"wingR.lower\" match but a longer name
        // that merely contains one of them does not.
        static const QRegularExpression arm(QStringLiteral("^(arm|wing)[LR]\\.(upper|lower)$"));
        const QStringList names = sourceCharacters();
        QList<QJsonObject> animations;
        for (const QString &name : names) {
            // The list runs parallel to names: animations[i] belongs to names[i], which the loops
            // below rely on.
            animations.append(animationsOf(name));
            QVERIFY2(!animations.last().isEmpty(), qPrintable(name + u": no animations read"));
        }
        // One line for each pair of characters and animation, naming the tracks they share.
        QStringList same;
        for (qsizetype i = 0; i < names.size(); ++i) {
            for (qsizetype j = i + 1; j < names.size(); ++j) {
                for (const QString &animation : animations[i].keys()) {
                    const QJsonObject a = animations[i].value(animation).toObject();
                    // An animation that the second character lacks reads as an empty object. Its
                    // tracks then give no keyframes, and sameMotion() finds nothing shared.
                    const QJsonObject b = animations[j].value(animation).toObject();
                    QStringList tracks;
                    for (const QString &track : a.value(u"tracks").toObject().keys()) {
                        if (arm.match(track).hasMatch() &&
                            sameMotion(armKeys(a, track), armKeys(b, track)))
                            tracks.append(track);
                    }
                    if (!tracks.isEmpty())
                        same.append(QStringLiteral("%1/%2 %3: %4")
                                        .arg(names[i], names[j], animation,
                                             tracks.join(QStringLiteral(", "))));
                }
            }
        }
        // All lines are printed before the check, because a failing QVERIFY2 leaves the function
        // at once.
        for (const QString &line : std::as_const(same))
            qWarning("the same arm motion: %s", qPrintable(line));
        QVERIFY2(
            same.isEmpty(),
            qPrintable(
                QStringLiteral("%1 animations share arm tracks (listed above)").arg(same.size())));
    }
};

// The class has Q_OBJECT and is defined in a source file, so its generated moc code is included at
// the end.
QTEST_MAIN(TestCharacterDistinct)
#include "tst_characterdistinct.moc"
