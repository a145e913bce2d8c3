#include "voiceengine.h"

#include <QHash>

#include <algorithm>

namespace nivra {

const char *mouthPartId(Mouth m)
{
    switch (m) {
    case Mouth::Rest:
        return "mouth.rest";
    case Mouth::Closed:
        return "mouth.closed";
    case Mouth::Open:
        return "mouth.open";
    case Mouth::Wide:
        return "mouth.wide";
    case Mouth::Round:
        return "mouth.round";
    case Mouth::Teeth:
        return "mouth.teeth";
    }
    return "mouth.rest";
}

namespace {

bool isLetter(QChar c)
{
    return c.isLetter() || c == u'\'';
}

// Words the program spells its own way, said as the word they play on or stand for.
QString wordSaidAs(const QString &lower)
{
    static const QHash<QString, QString> said{
        {QStringLiteral("clowd"), QStringLiteral("cloud")},
        {QStringLiteral("ausome"), QStringLiteral("awesome")},
        {QStringLiteral("waay"), QStringLiteral("way")},
        {QStringLiteral("noope"), QStringLiteral("nope")},
        {QStringLiteral("pawes"), QStringLiteral("paws")},
        {QStringLiteral("pround"), QStringLiteral("proud")},
        {QStringLiteral("truely"), QStringLiteral("truly")},
        {QStringLiteral("overwelming"), QStringLiteral("overwhelming")},
        {QStringLiteral("privlaged"), QStringLiteral("privileged")},
        {QStringLiteral("mathmatician"), QStringLiteral("mathematician")},
        {QStringLiteral("mathmatishin"), QStringLiteral("mathematician")},
    };
    return said.value(lower);
}

// One run of letters as said: a letter drawn out ("mannnnn") is said once, a word run into a
// name ("momentSam") is two words, and a known spelling is said as its word.
QString lettersSaidAs(const QString &word)
{
    QString plain;
    for (qsizetype i = 0; i < word.size();) {
        qsizetype end = i;
        while (end < word.size() && word[end] == word[i])
            ++end;
        plain += end - i >= 3 ? QString(word[i]) : word.mid(i, end - i);
        i = end;
    }
    QString out;
    QString part;
    const auto flush = [&] {
        const QString said = wordSaidAs(part.toLower());
        out += said.isEmpty() ? part : said;
        part.clear();
    };
    for (const QChar c : std::as_const(plain)) {
        if (!part.isEmpty() && c.isUpper() && part.back().isLower()) {
            flush();
            out += u' ';
        }
        part += c;
    }
    flush();
    return out;
}

// Keeps what a voice says, to measure it.
class Recording final : public PieceSink
{
public:
    std::vector<qint16> samples;
    bool timing(Timing) override { return true; }
    bool audio(const qint16 *data, qsizetype count) override
    {
        if (data && count > 0)
            samples.insert(samples.end(), data, data + count);
        return true;
    }
};

// The longest quiet between two sounds, in ms.
int longestQuietMs(const std::vector<qint16> &samples, int sampleRate)
{
    qsizetype longest = 0, run = 0;
    bool sounded = false;
    for (const qint16 s : samples) {
        if (std::abs(int(s)) > QuietLevel) {
            if (sounded)
                longest = std::max(longest, run);
            sounded = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return sampleRate > 0 ? int(qint64(longest) * 1000 / sampleRate) : 0;
}

} // namespace

int VoiceEngine::pauseMs(QChar mark, int wordsPerMinute)
{
    constexpr int SoftEdgesMs = 15;
    if (mark != u',' && !QStringView(u".!?;:\n").contains(mark))
        return 0;
    std::lock_guard lock(m_pausesMutex);
    auto it = m_pauses.find(wordsPerMinute);
    if (it == m_pauses.end()) {
        // The longest quiet of a sentence with one comma is the voice's pause for it. A join
        // adds the faded ends and the soft edges of the sounds either side, which an ear (or a
        // measurement) also hears as part of the pause.
        Recording said;
        say(QStringLiteral("Seven, eight and nine."), wordsPerMinute, said);
        const int quiet = longestQuietMs(said.samples, sampleRate());
        it =
            m_pauses.insert(wordsPerMinute, std::max<int>(quiet - 2 * JoinFadeMs - SoftEdgesMs, 0));
    }
    return *it;
}

QString commonSpokenForm(const QString &token)
{
    QString out;
    out.reserve(token.size() + 8);
    bool changed = false;
    qsizetype i = 0;
    while (i < token.size()) {
        const QChar c = token[i];
        if (c == u'\u00F7' || c == u'\u00D7') {
            // The signs are said as the words a child reads them as.
            if (!out.isEmpty() && !out.endsWith(u' '))
                out += u' ';
            out += c == u'\u00F7' ? QStringLiteral("divided by") : QStringLiteral("times");
            if (i + 1 < token.size())
                out += u' ';
            changed = true;
            ++i;
            continue;
        }
        if (isLetter(c)) {
            qsizetype end = i;
            while (end < token.size() && isLetter(token[end]))
                ++end;
            const QString word = token.mid(i, end - i);
            const QString said = lettersSaidAs(word);
            changed = changed || said != word;
            // A name run into a number ("Sam7") is two words.
            if (!out.isEmpty() && out.back().isDigit()) {
                out += u' ';
                changed = true;
            }
            out += said;
            i = end;
            continue;
        }
        if (c.isDigit() && !out.isEmpty() && isLetter(out.back())) {
            out += u' ';
            changed = true;
        }
        // A question or exclamation run into the next word ("Low?Sam"), or a sentence into
        // a name ("better.Sam"), ends where it stands.
        const bool runOn =
            i + 1 < token.size() &&
            (((c == u'?' || c == u'!' || c == u',') && token[i + 1].isLetter()) ||
             (c == u'.' && token[i + 1].isUpper() && i > 0 && token[i - 1].isLetter()));
        if (runOn) {
            out += c;
            out += u' ';
            changed = true;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return changed ? out : QString();
}

} // namespace nivra
