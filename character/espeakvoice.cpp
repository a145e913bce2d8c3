/*
 * Turns text into speech samples with word and mouth timings by driving espeak-ng, which is opened
 * at run time instead of being linked. A voice asks the shared engine object for its function
 * table, sets voice, rate and pitch, and synthesises in one blocking call; meanwhile a callback
 * gathers samples and events into a collector that lives on the caller's stack. The sink gets the
 * timing first and the samples after it. If the engine can't start, the sink gets evenly spaced
 * timing and no audio.
 */
#include "espeakvoice.h"

#include <espeak-ng/speak_lib.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace nivra {

// The espeak-ng functions the voices use, looked up in the library when a voice first needs
// it: the library and the sound libraries it brings cost every start of the program time,
// and a character speaking with Flite never needs them.
struct Espeak::Api
{
    void *library = nullptr;
    // Taking each type from the header's declaration makes the compiler check the calls, while no
    // symbol has to be resolved at link time.
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetParameter) setParameter = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Terminate) terminate = nullptr;
};

namespace {

template <typename F> bool find(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// What one synthesis call has produced so far. It is filled over several callbacks and handed on
// only when the call has returned.
struct Collector
{
    std::vector<qint16> samples;
    PieceSink *sink = nullptr;
    bool stopped = false;
    PieceSink::Timing timing;
};
// The callback is a plain function without access to the voice, so say() leaves its collector
// here. Thread-local storage works because synchronous mode runs the callback on the thread that
// called synth.
thread_local Collector *g_collector = nullptr;

// Returning 1 makes espeak-ng abandon the synthesis, 0 lets it go on.
int onSynth(short *wav, int count, espeak_EVENT *events)
{
    Collector *c = g_collector;
    if (!c)
        return 1;
    // The last call of a synthesis brings a null wav, yet its events still need reading.
    if (wav && count > 0)
        c->samples.insert(c->samples.end(), wav, wav + count);
    for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        // espeak-ng counts text positions from 1 and the timing counts from 0, so a word at the
        // start of the text is reported as 1 and stored as 0.
        if (e->type == espeakEVENT_WORD)
            c->timing.words.append({e->audio_position, e->text_position - 1});
        else if (e->type == espeakEVENT_PHONEME)
            c->timing.mouth.append({e->audio_position, mouthForEspeak(e->id.string)});
    }
    // Asking the sink for nothing tells whether the speech was stopped meanwhile.
    if (!c->stopped && !c->sink->audio(nullptr, 0))
        c->stopped = true;
    return c->stopped ? 1 : 0;
}

} // namespace

// Judges by the first character of the phoneme name alone: "eI" gives Wide, "aI" matches no set
// and gives Open.
Mouth mouthForEspeak(const char *name)
{
    const char c = name[0];
    // The zero test has to come before the strchr calls: strchr also finds the terminating null,
    // so an empty name would otherwise count as Closed.
    if (c == 0 || c == '_' || c == ';' || c == '\'' || c == ',')
        return Mouth::Rest;
    if (std::strchr("mbp", c))
        return Mouth::Closed;
    if (std::strchr("fv", c))
        return Mouth::Teeth;
    if (std::strchr("oOuUw0", c))
        return Mouth::Round;
    if (std::strchr("iIeEjsSzZtdnlTDY", c))
        return Mouth::Wide;
    return Mouth::Open;
}

class EspeakVoice final : public VoiceEngine
{
public:
    // Keeps a reference to the engine object, which must therefore outlive the voice.
    EspeakVoice(Espeak &espeak, FigureVoice voice) : m_espeak(espeak), m_voice(std::move(voice)) {}
    const char *engine() const override { return "espeak-ng"; }
    int sampleRate() const override { return m_espeak.sampleRate(); }
    int firstPieceChars() const override { return 120; }
    int pieceChars() const override { return 400; }
    QString spokenForm(const QString &token) const override { return commonSpokenForm(token); }
    void say(const QString &text, int wordsPerMinute, PieceSink &sink) override;

private:
    Espeak &m_espeak;
    const FigureVoice m_voice;
};

void EspeakVoice::say(const QString &text, int rate, PieceSink &sink)
{
    const int wordsPerMinute = rate > 0 ? rate : m_voice.rate;
    const Espeak::Api *api = m_espeak.api();
    if (!api) {
        // No engine: the words still take their time so bookmarks and the balloon behave.
        PieceSink::Timing timing;
        timing.silent = true;
        // At 150 words per minute a word takes 400 ms, so "one two" puts words at 0 and 400 ms
        // with text indices 0 and 4, and the length is 800 ms.
        const qint64 perWord = 60000 / std::clamp(wordsPerMinute, 20, 500);
        qint64 at = 0;
        for (qsizetype i = 0; i < text.size();) {
            while (i < text.size() && text[i].isSpace())
                ++i;
            if (i == text.size())
                break;
            timing.words.append({at, int(i)});
            timing.mouth.append({at, Mouth::Open});
            timing.mouth.append({at + perWord / 2, Mouth::Closed});
            at += perWord;
            while (i < text.size() && !text[i].isSpace())
                ++i;
        }
        timing.lengthMs = at;
        sink.timing(std::move(timing));
        return;
    }
    // The engine has one current voice shared by every EspeakVoice, so it is switched only when
    // the last one set differs. The requested name is remembered even after falling back to en-us,
    // which saves repeating a failed lookup for each piece.
    if (m_voice.espeak != m_espeak.m_voiceName) {
        const QByteArray name = m_voice.espeak.toUtf8();
        if (api->setVoiceByName(name.constData()) != EE_OK)
            api->setVoiceByName("en-us");
        m_espeak.m_voiceName = m_voice.espeak;
    }
    api->setParameter(espeakRATE,
                      std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM)),
                      0);
    // Below the engine's slowest rate the extra time goes into the gaps between words.
    const int gap = wordsPerMinute < espeakRATE_MINIMUM
                        ? (60000 / wordsPerMinute - 60000 / espeakRATE_MINIMUM) / 10
                        : 0;
    // The gap is counted in units of 10 ms. With a slowest rate of 80, a request for 60 words per
    // minute gives 1000 - 750 = 250 ms, so 25.
    api->setParameter(espeakWORDGAP, gap, 0);
    api->setParameter(espeakPITCH, std::clamp(m_voice.pitch, 0, 99), 0);
    api->setParameter(espeakRANGE, std::clamp(m_voice.range, 0, 99), 0);

    Collector collector;
    collector.sink = &sink;
    g_collector = &collector;
    // Control characters would reach the engine as its own embedded commands.
    QString said = text;
    // Replacing one character by one space keeps the length, so the reported word positions still
    // fit the original text.
    for (QChar &c : said) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    const QByteArray utf8 = said.toUtf8();
    // The size includes the terminating null. The call returns only after the last callback, which
    // is why a local collector is enough and the pointer can be cleared right after.
    api->synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
               nullptr, nullptr);
    g_collector = nullptr;
    if (collector.stopped)
        return;
    // Widened to 64 bits before multiplying; 44100 samples at 22050 Hz make 2000 ms.
    collector.timing.lengthMs = qint64(collector.samples.size()) * 1000 / sampleRate();
    if (sink.timing(std::move(collector.timing)))
        sink.audio(collector.samples.data(), qsizetype(collector.samples.size()));
}

Espeak::Espeak() = default;

Espeak::~Espeak()
{
    // The library stays loaded until the process ends, as Flite's voices do.
    if (m_api)
        m_api->terminate();
}

const Espeak::Api *Espeak::api() const
{
    // Runs once whatever the outcome: after a failure m_api stays null and later calls return null
    // without trying again.
    std::call_once(m_started, [this] {
        auto api = std::make_unique<Api>();
        api->library = dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
        void *lib = api->library;
        const bool found = lib && find(lib, "espeak_Initialize", api->initialize) &&
                           find(lib, "espeak_SetSynthCallback", api->setSynthCallback) &&
                           find(lib, "espeak_SetVoiceByName", api->setVoiceByName) &&
                           find(lib, "espeak_SetParameter", api->setParameter) &&
                           find(lib, "espeak_Synth", api->synth) &&
                           find(lib, "espeak_Terminate", api->terminate);
        // Synchronous output hands samples to the callback instead of playing them. DONT_EXIT
        // makes missing voice data come back as an error rather than end the process. A positive
        // result is the sample rate.
        const int rate =
            found ? api->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                    espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT)
                  : 0;
        if (rate > 0) {
            m_sampleRate = rate;
            api->setSynthCallback(onSynth);
            m_api = std::move(api);
            return;
        }
        const char *why = !lib     ? dlerror()
                          : !found ? "libespeak-ng.so.1 lacks a function the voices need"
                                   : "it did not initialise";
        std::fprintf(stderr,
                     "Nivra Math: the speech engine espeak-ng did not start (%s); characters "
                     "speak silently\n",
                     why);
    });
    return m_api.get();
}

std::shared_ptr<VoiceEngine> Espeak::voice(const FigureVoice &voice)
{
    return std::make_shared<EspeakVoice>(*this, voice);
}

} // namespace nivra
