#pragma once

#include "figure.h"
#include "speechtext.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace nivra {

enum class Mouth : quint8 { Rest, Closed, Open, Wide, Round, Teeth };
const char *mouthPartId(Mouth m);

// One Speak text made ready to play: its audio and, on the same time axis, the words,
// the bookmarks and the mouth shapes.
struct Utterance
{
    struct Word
    {
        qint64 ms;
        int start;  // in display
        int length;
    };
    struct Bookmark
    {
        qint64 ms;
        int n;
    };
    struct MouthShape
    {
        qint64 ms;
        Mouth shape;
    };
    int sampleRate = 22050;
    std::vector<qint16> samples; // empty when the engine is unavailable
    QString display;
    QList<Word> words;
    QList<Bookmark> bookmarks;
    QList<MouthShape> mouth;
    qint64 durationMs = 0;

    // The word being said at ms (-1 before the first); the mouth shape at ms.
    int wordAt(qint64 ms) const;
    Mouth mouthAt(qint64 ms) const;
};

// A request to the speech engine; the synthesising thread fills it in.
class SpeechJob
{
public:
    SpeechJob(QString text, FigureVoice voice) : text(std::move(text)), voice(std::move(voice)) {}
    const QString text;
    const FigureVoice voice;

    bool isReady() const;
    // Blocks until the utterance is made (synthesis runs several hundred times real time).
    std::shared_ptr<const Utterance> wait();
    // Abandons a job nobody will play: a synthesis in progress stops at its next block.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    friend class SpeechEngine;
    void finish(std::shared_ptr<const Utterance> u);
    std::atomic<bool> m_cancelled{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    std::shared_ptr<const Utterance> m_result;
};

// espeak-ng keeps global state and is not thread-safe: the process has one engine, on a
// thread of its own, synthesising each Speak as soon as it is requested.
class SpeechEngine
{
public:
    static SpeechEngine &shared();
    std::shared_ptr<SpeechJob> submit(const QString &text, const FigureVoice &voice);
    bool available() const { return m_sampleRate > 0; }

    ~SpeechEngine();

private:
    SpeechEngine();
    void run();
    std::shared_ptr<Utterance> synthesise(const SpeechJob &job);
    qint64 synthesiseSegment(const SpeechPiece &piece, const FigureVoice &voice, const SpeechJob &job,
                             Utterance &u);
    struct Worker;
    std::unique_ptr<Worker> m_worker;
    int m_sampleRate = 0;
    QString m_voiceName;
};

} // namespace nivra
