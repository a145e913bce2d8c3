/*
 * Turns synthesised speech into numbers that tests can compare: pace, pitch and its spread, and
 * the timing of gaps, words and joins. Both measuring routes cut the samples into short frames,
 * take each frame's loudness and derive a silence threshold from the loud frames of the same
 * recording, so overall volume hardly matters. One route speaks fixed sentences through the shared
 * engine and works out pace and pitch; the other takes a finished utterance and checks its word
 * and join times against the sound itself.
 */
#include "voicemeasure.h"

#include "voice.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nivra::test {

namespace {

// These limits set the range of periods searched: at 22050 Hz, 450 Hz is a lag of 49 samples and
// 55 Hz one of 400.
constexpr double MinPitchHz = 55;
constexpr double MaxPitchHz = 450;
constexpr double PauseSeconds = 0.2;

// The caller must keep from + count within x; a count of 0 gives 0.
double rms(const std::vector<float> &x, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += double(x[i]) * x[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

// The value a share of the way up the sorted values (0.5: the median).
double quantile(std::vector<double> values, double share)
{
    // The values are taken by copy because nth_element reorders them. An empty list gives 0.
    if (values.empty())
        return 0;
    // The position is rounded down, without interpolation: for 10 values and a share of 0.95, 9 *
    // 0.95 = 8.55 picks index 8.
    const auto at = values.begin() + qsizetype(double(values.size() - 1) * share);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// The loudness below which a frame counts as silence: far under the loud frames of speech.
double silenceLevel(const std::vector<double> &levels)
{
    // The 95th percentile stands in for the maximum, so a few stray clicks do not raise the
    // threshold. A loud level of 0.2 gives 0.006.
    return quantile(levels, 0.95) * 0.03;
}

} // namespace

const QStringList &measuredSentences()
{
    static const QStringList sentences{
        QStringLiteral(
            "Hello there, my friend! Are you ready to practise some sums with me today?"),
        QStringLiteral("What is seven plus eight? Take your time and think it through."),
        QStringLiteral("That is right, well done! You are getting faster every day."),
        QStringLiteral("Not quite. Try counting on from the bigger number, one step at a time."),
        QStringLiteral("Let us look at the next problem together before we have a little rest."),
        QStringLiteral("Twelve take away five leaves seven, so the answer is seven."),
    };
    return sentences;
}

// Unusable input returns the figures at their defaults. The word count comes from the caller;
// nothing here recognises words.
VoiceFigures measureAudio(const std::vector<qint16> &samples, int sampleRate, int words)
{
    VoiceFigures out;
    if (samples.empty() || sampleRate <= 0 || words <= 0)
        return out;
    std::vector<float> x(samples.size());
    double mean = 0;
    for (qint16 s : samples)
        mean += s;
    // A constant offset would count as loudness in silent frames and would look like perfect
    // repetition at every lag, so the mean is taken out first.
    mean /= double(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        x[i] = float((samples[i] - mean) / 32768.0);

    // Speaking time: 10 ms frames, quiet runs of a pause's length or more left out, and the
    // silence before the first sound and after the last.
    const size_t frame = size_t(sampleRate) / 100;
    std::vector<double> levels;
    for (size_t at = 0; at + frame <= x.size(); at += frame)
        levels.push_back(rms(x, at, frame));
    const double quiet = silenceLevel(levels);
    const size_t pauseFrames = size_t(PauseSeconds * 100);
    size_t speaking = 0;
    size_t run = 0;
    bool begun = false;
    // A quiet run is added only once sound follows it, and only if shorter than 20 frames. Loud, 5
    // quiet, loud counts 7 frames; with 25 quiet between them it counts 2.
    for (double level : levels) {
        if (level < quiet) {
            ++run;
            continue;
        }
        if (begun && run < pauseFrames)
            speaking += run;
        begun = true;
        run = 0;
        ++speaking;
    }
    out.speechSeconds = double(speaking) / 100;
    if (speaking == 0)
        return out;
    // Twelve words in 4 seconds of speech give 180 words per minute.
    out.wordsPerMinute = words * 60 / out.speechSeconds;

    // Pitch: the normalised autocorrelation of 30 ms windows every 20 ms; a frame is voiced
    // when it is loud and repeats clearly. The shortest period nearly as strong as the best
    // one is taken, so a frame does not read an octave low.
    const size_t window = size_t(sampleRate) * 30 / 1000;
    const size_t hop = size_t(sampleRate) / 50;
    const size_t minLag = size_t(sampleRate / MaxPitchHz);
    const size_t maxLag = size_t(sampleRate / MinPitchHz);
    std::vector<double> pitches;
    // Two extra entries leave room for the score at maxLag + 1, the right-hand neighbour of the
    // longest period.
    std::vector<double> score(maxLag + 2);
    // The bound leaves room for the window shifted by the largest lag, maxLag + 1, so b never
    // reads past the end.
    for (size_t at = 0; at + window + maxLag + 1 <= x.size(); at += hop) {
        const double level = rms(x, at, window);
        // Ten times the silence level is 0.3 of the loud level, which leaves out faint sounds and
        // fading word ends.
        if (level < quiet * 10)
            continue;
        const float *a = x.data() + at;
        double energyA = 0;
        for (size_t i = 0; i < window; ++i)
            energyA += double(a[i]) * a[i];
        double best = 0;
        // One lag beyond each end is scored so that the peak test has neighbours, but those two do
        // not count towards best.
        for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
            const float *b = a + lag;
            double cross = 0;
            double energyB = 0;
            for (size_t i = 0; i < window; ++i) {
                cross += double(a[i]) * b[i];
                energyB += double(b[i]) * b[i];
            }
            // Dividing by both energies makes an exact repeat score 1 even when the voice grows
            // louder or softer between the two stretches.
            score[lag] = energyA > 0 && energyB > 0 ? cross / std::sqrt(energyA * energyB) : 0;
            if (lag >= minLag && lag <= maxLag)
                best = std::max(best, score[lag]);
        }
        if (best < 0.6)
            continue;
        // The lag must also be a local peak; otherwise the rising flank of a stronger peak could
        // be taken for the period. A frame with no such lag adds no pitch.
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            if (score[lag] >= best * 0.85 && score[lag] >= score[lag - 1] &&
                score[lag] >= score[lag + 1]) {
                // A parabola through the peak and its neighbours places it between samples.
                const double l = score[lag - 1], c = score[lag], r = score[lag + 1];
                // With l = 0.8, c = 0.9 and r = 0.86, bend is -0.14 and shift about 0.21, so a lag
                // of 100 at 22050 Hz reads about 220.0 Hz instead of 220.5.
                const double bend = l - 2 * c + r;
                const double shift = bend < 0 ? 0.5 * (l - r) / bend : 0;
                pitches.push_back(sampleRate / (double(lag) + shift));
                break;
            }
        }
    }
    // The median shrugs off the odd misread frame. The spread is relative to it, so high and low
    // voices compare alike: quartiles of 180 and 220 around 200 give 0.2.
    out.pitchHz = quantile(pitches, 0.5);
    if (out.pitchHz > 0)
        out.pitchSpread = (quantile(pitches, 0.75) - quantile(pitches, 0.25)) / out.pitchHz;
    return out;
}

VoiceFigures measureVoice(const FigureVoice &voice)
{
    const QString text = measuredSentences().join(u' ');
    const int words =
        int(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
    // Blocks until the engine has finished the whole text.
    const auto job = SpeechEngine::shared().submit(text, voice);
    const auto said = job->wait();
    VoiceFigures out = measureAudio(said->samples, said->sampleRate, words);
    out.engine = QString::fromLatin1(job->engine());
    return out;
}

// Works on its own copy, so the caller's voice keeps its flite settings.
FigureVoice espeakVoiceOf(FigureVoice voice)
{
    voice.flite.clear();
    voice.fliteRate = 0;
    voice.flitePitch = 0;
    return voice;
}

SpeechFlow measureFlow(const Utterance &u, double gapMs)
{
    SpeechFlow out;
    // Frames last about 5 ms. The floor of 200 keeps a frame at least one sample long, without
    // which the loop below would not advance.
    const size_t frame = size_t(std::max(u.sampleRate, 200)) / 200;
    std::vector<double> levels;
    std::vector<float> x(u.samples.begin(), u.samples.end());
    for (size_t at = 0; at + frame <= x.size(); at += frame)
        levels.push_back(rms(x, at, frame));
    if (levels.empty())
        return out;
    // The samples are not scaled here, which does no harm because the threshold is a share of
    // their own loudness.
    const double quiet = quantile(levels, 0.95) * 0.01;
    const auto loud = [&](size_t f) { return levels[f] >= quiet; };
    size_t first = 0;
    while (first < levels.size() && !loud(first))
        ++first;
    if (first == levels.size())
        return out;
    // A loud frame is known to exist by now, so this backward search must stop.
    size_t last = levels.size() - 1;
    while (!loud(last))
        --last;
    // Taken from the real frame length: at 22050 Hz a frame is 110 samples, or 4.99 ms, and
    // assuming 5 would drift over a long utterance.
    const double frameMs = double(frame) * 1000 / u.sampleRate;
    out.leadMs = double(first) * frameMs;
    out.tailMs = double(u.samples.size()) * 1000 / u.sampleRate - double(last + 1) * frameMs;
    if (!u.words.isEmpty())
        out.wordErrorMs = std::abs(double(u.words.first().ms) - out.leadMs);
    // A word's length has to include its trailing punctuation, since the last character it covers
    // is the one tested.
    const auto endsWith = [&](int w, const char *marks) {
        const Utterance::Word &word = u.words[w];
        return word.length > 0 &&
               std::strchr(marks, u.display[word.start + word.length - 1].toLatin1()) != nullptr;
    };
    QList<int> after;      // words that follow punctuation
    QList<double> resumes; // where sound resumes after a quiet
    // Frame last is loud, so the inner loop ends there at the latest.
    for (size_t f = first; f <= last;) {
        if (loud(f)) {
            ++f;
            continue;
        }
        const size_t from = f;
        while (!loud(f))
            ++f;
        const double s = double(from) * frameMs, e = double(f) * frameMs, length = e - s;
        if (length < gapMs)
            continue;
        // The word said before the quiet, and the one after it.
        int before = -1;
        // Relies on the words being in order of their start times; it stops at the first that
        // starts at or after the quiet.
        for (int w = 0; w < u.words.size() && u.words[w].ms < s; ++w)
            before = w;
        if (before < 0)
            continue;
        const bool punctuated = endsWith(before, ",.!?;:");
        // The reference picks which figure this quiet belongs to, and each figure keeps its
        // longest. A 180 ms quiet after "friend!" counts towards stopGapMs.
        double &gap = endsWith(before, ",") ? out.commaGapMs
                      : punctuated          ? out.stopGapMs
                                            : out.plainGapMs;
        gap = std::max(gap, length);
        if (punctuated && before + 1 < u.words.size())
            after.append(before + 1);
        resumes.append(e);
    }
    // The quiet each join falls in.
    for (const qint64 join : u.joins) {
        // Joins are in milliseconds: with 5 ms frames, a join at 1000 falls in frame 200. One that
        // falls in sound has no gap to measure.
        const auto at = size_t(double(join) / frameMs);
        if (at >= levels.size() || loud(at))
            continue;
        // Widens both ways from the join to the whole quiet around it; to ends one past the last
        // quiet frame. Unlike the gaps above, there is no minimum length.
        size_t from = at, to = at;
        while (from > 0 && !loud(from - 1))
            --from;
        while (to < levels.size() && !loud(to))
            ++to;
        out.joinGapMs = std::max(out.joinGapMs, double(to - from) * frameMs);
    }
    // After punctuation the next word starts where the sound resumes (not every quiet ends a
    // word: a stop consonant is quiet too).
    for (const int w : after) {
        // The starting value never survives, because whatever puts a word in after also adds an
        // entry to resumes. A word marked at 1500 ms with sound resuming at 900 and 1520 is 20 ms
        // out.
        double nearest = 1e9;
        for (const double e : resumes)
            nearest = std::min(nearest, std::abs(double(u.words[w].ms) - e));
        out.wordErrorMs = std::max(out.wordErrorMs, nearest);
    }
    return out;
}

// The larger of the two relative differences, the same whichever voice comes first. Pitches of 100
// and 120 with paces of 150 and 165 give 0.2 and 0.1, so 0.2. A figure of 0 on either side adds no
// difference.
double voiceDistance(const VoiceFigures &a, const VoiceFigures &b)
{
    const auto ratio = [](double p, double q) {
        return p > 0 && q > 0 ? std::max(p, q) / std::min(p, q) - 1 : 0;
    };
    return std::max(ratio(a.pitchHz, b.pitchHz), ratio(a.wordsPerMinute, b.wordsPerMinute));
}

QString sourceCharacterDir()
{
    return QStringLiteral(NIVRA_SOURCE_CHARACTERS);
}

// A folder counts as a character only if it holds a character.json. Sorting by name keeps the
// order the same between runs.
QStringList sourceCharacters()
{
    const QDir dir(sourceCharacterDir());
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFile::exists(dir.filePath(name + QStringLiteral("/character.json"))))
            names.append(name);
    }
    return names;
}

} // namespace nivra::test
