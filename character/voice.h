#pragma once

#include "espeakvoice.h"
#include "figure.h"
#include "flitevoice.h"
#include "speechtext.h"
#include "voiceengine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace nivra {

// A whole Speak text made at once: its audio and, on the same time axis, the words, the
// bookmarks and the mouth shapes.
struct Utterance
{
    struct Word
    {
        qint64 ms;
        int start; // in display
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
    QList<qint64> joins; // where each piece said after another begins
    qint64 durationMs = 0;

    // The word being said at ms (-1 before the first); the mouth shape at ms.
    int wordAt(qint64 ms) const;
    Mouth mouthAt(qint64 ms) const;
};

class SpeechEngine;

// One Speak text, made ready to play a piece at a time (a sentence, or a clause of a long one)
// on the voice thread, a little ahead of where it is played. The text, its words and where
// they stand in the balloon are known at once; audio, word times, bookmark times and mouth
// shapes arrive piece by piece. Played audio is let go, so a long text costs little memory.
class SpeechJob : public std::enable_shared_from_this<SpeechJob>
{
public:
    SpeechJob(SpeechEngine &engine, const QString &text, std::shared_ptr<VoiceEngine> speaker);
    ~SpeechJob();
    SpeechJob(const SpeechJob &) = delete;
    SpeechJob &operator=(const SpeechJob &) = delete;

    const QString &display() const { return m_display; }
    // Every word's place in display (ms is filled in by wordAt's timing, not here).
    const QList<Utterance::Word> &words() const { return m_words; }
    int sampleRate() const { return m_sampleRate; }
    // The engine that speaks it: "espeak-ng" or "flite".
    const char *engine() const { return m_speaker->engine(); }

    // Asks for audio up to ms to be made (the first piece at least); the voice thread makes
    // pieces until it is. Never blocks.
    void want(qint64 ms);
    bool isStarted() const { return m_wanted.load() > 0; }
    // Audio made so far, in ms; the whole length once complete.
    qint64 readyMs() const { return m_readyMs.load(); }
    bool isComplete() const { return m_complete.load(); }
    // Whether the first piece is made (or nothing needs making), so playing can begin.
    bool canBegin() const { return isComplete() || readyMs() > 0; }

    int wordAt(qint64 ms) const;
    Mouth mouthAt(qint64 ms) const;
    // Bookmarks from the index-th on whose time is known and at most ms.
    QList<Utterance::Bookmark> bookmarksUpTo(int index, qint64 ms) const;

    // Copies up to max samples starting at sample index from; returns how many.
    qsizetype readSamples(qint64 from, qint16 *out, qsizetype max) const;
    // Nobody will read samples before this index again: they are let go.
    void release(qint64 before);
    // Keep no audio at all (nobody plays it); timing is still made.
    void discardAudio();

    // Called on the voice thread once the first piece is ready; cleared with nullptr.
    void setOnFirstPiece(std::function<void()> callback);

    // Makes the whole text and returns it as one utterance (tests and measurements).
    std::shared_ptr<const Utterance> wait();
    // Blocks until audio up to ms is ready or the text is complete (tests with a manual clock).
    void waitReady(qint64 ms);

    // Abandons the job: a synthesis in progress stops at its next block.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class SpeechEngine;
    friend class PieceWriter;
    struct Block
    {
        qint64 first = 0;
        std::vector<qint16> samples;
    };
    struct Piece
    {
        SpeechPiece piece;
        int firstWord = 0;
        int wordCount = 0;
    };
    bool needsWork() const;

    SpeechEngine &m_engine;
    const std::shared_ptr<VoiceEngine> m_speaker;
    const int m_sampleRate;
    QString m_display;
    QList<Utterance::Word> m_words;
    std::vector<Piece> m_pieces;

    std::atomic<qint64> m_wanted{0};
    std::atomic<qint64> m_readyMs{0};
    std::atomic<bool> m_complete{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_discard{false};

    // Shared with the voice thread.
    mutable std::mutex m_mutex;
    std::condition_variable m_progress;
    size_t m_nextPiece = 0;
    qint64 m_totalSamples = 0;
    qint64 m_releasedBefore = 0;
    std::deque<Block> m_blocks;
    std::vector<qint64> m_wordMs; // times of the words made so far
    QList<Utterance::Bookmark> m_bookmarks;
    QList<Utterance::MouthShape> m_mouth;
    QList<qint64> m_joins;
    bool m_said = false; // a piece has been said
    std::function<void()> m_onFirstPiece;
    bool m_registered = false; // guarded by the engine's lock
};

// The process has one voice thread making the pieces of the texts being spoken, with
// espeak-ng or Flite as each character's voice asks.
class SpeechEngine
{
public:
    static SpeechEngine &shared();
    // A job for the text; nothing is made until someone wants its audio.
    std::shared_ptr<SpeechJob> submit(const QString &text, const FigureVoice &voice);
    // Whether any engine makes sound (otherwise speech keeps time silently).
    bool available() const { return m_fliteSpeaks.load() || m_espeak.available(); }
    int sampleRate() const { return m_espeak.sampleRate(); }
    // The voice a character file asks for: its Flite voice when there is one, else (saying so
    // once for each voice) its espeak-ng voice.
    std::shared_ptr<VoiceEngine> speaker(const FigureVoice &voice);
    // Samples of audio held by all jobs together.
    static qint64 heldSamples();

    ~SpeechEngine();

private:
    friend class SpeechJob;
    SpeechEngine();
    void run();
    void wake(const std::shared_ptr<SpeechJob> &job);
    // Makes the job's next piece; false when there was none.
    bool makeNextPiece(SpeechJob &job);
    struct Worker;
    Espeak m_espeak;
    Flite m_flite;
    std::atomic<bool> m_fliteSpeaks{false};
    std::mutex m_warnedMutex;
    std::set<QString> m_warned; // Flite voices found missing
    std::unique_ptr<Worker> m_worker;
};

} // namespace nivra
