#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace nivra {

enum class Mouth : quint8
{
    Rest,
    Closed,
    Open,
    Wide,
    Round,
    Teeth
};
const char *mouthPartId(Mouth m);

// Where one piece of speech goes as an engine makes it: first its timing, then its audio in
// one or more runs. Either call returns false when the speech was stopped: the engine then
// makes no more of it.
class PieceSink
{
public:
    struct Timing
    {
        QList<std::pair<qint64, int>> words;   // ms from the piece's start, position in the text
        QList<std::pair<qint64, Mouth>> mouth; // ms from the piece's start
        qint64 lengthMs = 0;                   // how long the piece lasts
        bool silent = false;                   // no audio follows: the piece only takes time
    };
    virtual bool timing(Timing timing) = 0;
    virtual bool audio(const qint16 *samples, qsizetype count) = 0;

protected:
    ~PieceSink() = default;
};

// One character's voice on one engine. say() runs on the voice thread only.
class VoiceEngine
{
public:
    virtual ~VoiceEngine() = default;
    virtual const char *engine() const = 0; // "espeak-ng" or "flite"
    virtual int sampleRate() const = 0;
    // Pieces are cut at most this long, the first one shorter so speech starts at once.
    virtual int firstPieceChars() const = 0;
    virtual int pieceChars() const = 0;
    // How the engine should say one blank-free token of the shown text, when it would say it
    // wrong as written ("clowd"); empty to say it as written.
    virtual QString spokenForm(const QString &token) const = 0;
    // What follows a piece that ends with the punctuation mark, at wordsPerMinute (0: the
    // voice's own pace), so that with the faded ends of the two pieces the join is as long as
    // the voice's own pause for a comma inside a sentence (measured once for each pace); 0
    // after a word. A sentence's end pauses no longer, so joined pieces flow as one text.
    virtual int pauseMs(QChar mark, int wordsPerMinute);
    // Says text at wordsPerMinute (0: the voice's own pace).
    virtual void say(const QString &text, int wordsPerMinute, PieceSink &sink) = 0;

private:
    std::mutex m_pausesMutex;
    QHash<int, int> m_pauses; // by pace
};

// Samples this close to zero are the quiet an engine pads its speech with.
constexpr int QuietLevel = 160;
// Quiet kept at either end of a piece's sound, faded to nothing so a cut never clicks.
constexpr int JoinFadeMs = 8;

// The mouth shape a phoneme is seen with; names as espeak-ng and Flite give them.
Mouth mouthForEspeak(const char *phoneme);
Mouth mouthForFlite(const char *phoneme);

// The program's own spellings, said the way a child expects with any engine.
QString commonSpokenForm(const QString &token);

} // namespace nivra
