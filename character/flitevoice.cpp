/*
 * Loads libflite and its voice libraries with dlopen and turns text into timed audio for a
 * PieceSink. Flite::voice gets the function table through open, finds or loads the shared voice,
 * and returns a FliteVoice holding one character's rate and pitch. FliteVoice::say writes these
 * into the shared voice's features and synthesises under m_synthesis. During synthesis onStream
 * hands the sink timing first, then samples, and say delivers whatever the stream left over.
 * Without Flite's headers the interface stays, but voice returns null with a reason.
 */
#include "flitevoice.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#ifdef NIVRA_HAVE_FLITE
#include <dlfcn.h>
#include <flite/flite.h>
#endif

namespace nivra {

Mouth mouthForFlite(const char *name)
{
    // Flite's US phones, seen as the espeak-ng phonemes that sound alike.
    static const std::pair<const char *, Mouth> shapes[] = {
        {"pau", Mouth::Rest}, {"m", Mouth::Closed}, {"b", Mouth::Closed}, {"p", Mouth::Closed},
        {"f", Mouth::Teeth},  {"v", Mouth::Teeth},  {"ow", Mouth::Round}, {"oy", Mouth::Round},
        {"uw", Mouth::Round}, {"uh", Mouth::Round}, {"ao", Mouth::Round}, {"w", Mouth::Round},
        {"iy", Mouth::Wide},  {"ih", Mouth::Wide},  {"eh", Mouth::Wide},  {"ey", Mouth::Wide},
        {"y", Mouth::Wide},   {"s", Mouth::Wide},   {"sh", Mouth::Wide},  {"z", Mouth::Wide},
        {"zh", Mouth::Wide},  {"t", Mouth::Wide},   {"d", Mouth::Wide},   {"n", Mouth::Wide},
        {"l", Mouth::Wide},   {"th", Mouth::Wide},  {"dh", Mouth::Wide},  {"ch", Mouth::Wide},
        {"jh", Mouth::Wide}};
    if (!name || !*name)
        return Mouth::Rest;
    for (const auto &[phone, shape] : shapes) {
        if (std::strcmp(phone, name) == 0)
            return shape;
    }
    // Phones the table does not list, such as the vowels "aa" and "ae", open the mouth.
    return Mouth::Open;
}

#ifdef NIVRA_HAVE_FLITE

// The few Flite functions the voices use, looked up in the library at run time.
struct Flite::Api
{
    void *library = nullptr;
    decltype(&flite_init) init = nullptr;
    decltype(&flite_synth_text) synthText = nullptr;
    decltype(&delete_utterance) deleteUtterance = nullptr;
    decltype(&utt_relation) relation = nullptr;
    decltype(&utt_wave) wave = nullptr;
    decltype(&relation_head) head = nullptr;
    decltype(&item_next) next = nullptr;
    decltype(&item_parent) parent = nullptr;
    decltype(&item_as) as = nullptr;
    decltype(&item_feat_float) featFloat = nullptr;
    decltype(&item_feat_string) featString = nullptr;
    decltype(&item_feat_present) featPresent = nullptr;
    decltype(&feat_set_float) setFloat = nullptr;
    decltype(&feat_set) set = nullptr;
    decltype(&feat_remove) remove = nullptr;
    decltype(&get_param_float) paramFloat = nullptr;
    decltype(&new_audio_streaming_info) newStreaming = nullptr;
    decltype(&audio_streaming_info_val) streamingVal = nullptr;

    // Closes libflite when open drops a table with a function missing. ~Flite nulls library first,
    // so a table that was in use leaves it loaded.
    ~Api()
    {
        if (library)
            dlclose(library);
    }
};

// One voice library, shared by every character that speaks with it.
struct Flite::Loaded
{
    void *library = nullptr;
    cst_voice *voice = nullptr;
    // The voice's features refer to this too. Its userdata points at a StreamState only while say
    // is synthesising.
    cst_audio_streaming_info *streaming = nullptr;
    // Read once at load. Each say scales from this value, because the feature itself holds
    // whatever the last say wrote.
    float ownStretch = 1;
    float ownPitch = -1; // absent from the voice's features
    // Stands if the trial word in Flite::voice yields no usable rate.
    int sampleRate = 16000;
};

namespace {

// Flite's natural pace, in words per minute, near enough for all its US voices.
constexpr int NaturalWordsPerMinute = 170;

// F is deduced from the pointer passed in, so the symbol is cast to the type of the field it
// fills. A missing symbol leaves out null.
template <typename F> bool find(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// What Flite is given for one token of the text: plain ASCII (it reads bytes), without the
// brackets it would take as tokens of their own, never empty so tokens keep their count.
QByteArray fliteToken(const QString &token)
{
    QByteArray out;
    // KD splits an accented letter into its base and a combining mark, and the ASCII test then
    // drops the mark: "café" becomes "cafe".
    for (const QChar c : token.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = c.unicode();
        if (u < 0x80 && u > 0x20 && !std::strchr("(){}[]", char(u)))
            out += char(u);
    }
    // A token such as "()" loses every character, and the comma holds its place in the count.
    return out.isEmpty() ? QByteArray(",") : out;
}

// Lives on say's stack and reaches onStream through userdata, so it is valid only until synthText
// returns.
struct StreamState
{
    const Flite::Api *api = nullptr;
    PieceSink *sink = nullptr;
    const QList<int> *tokenStarts = nullptr;
    bool timed = false;
    // Set once the sink refuses timing or audio; from then on neither onStream nor say calls it
    // again.
    bool stopped = false;
    // Samples the sink has taken, which is also the only start onStream accepts next.
    int delivered = 0;
};

// The piece's timing from the utterance: every segment's mouth, every token's first sound.
PieceSink::Timing timingOf(const Flite::Api &api, const cst_utterance *utt,
                           const QList<int> &tokenStarts)
{
    PieceSink::Timing timing;
    // Keyed by item address, so a token reached by climbing from a segment is found again with its
    // position in the text.
    QHash<const cst_item *, int> tokenIndex;
    int n = 0;
    for (const cst_item *t = api.head(api.relation(utt, "Token")); t; t = api.next(t))
        tokenIndex.insert(t, n++);
    QList<qint64> firstSound(n, -1);
    qint64 start = 0;
    for (const cst_item *s = api.head(api.relation(utt, "Segment")); s; s = api.next(s)) {
        const char *phone = api.featString(s, "name");
        // Flite gives only end times, in seconds, so a segment starts where the one before ended:
        // ends of 0.125 and 0.25 give starts 0 and 125 and a length of 250 ms.
        const qint64 end = qint64(api.featFloat(s, "end") * 1000);
        timing.mouth.append({start, mouthForFlite(phone)});
        if (std::strcmp(phone, "pau") != 0) {
            // Climbs from segment to syllable to word in SylStructure, then from the word to its
            // token in the Token relation; item_as finds the same item in another relation. A null
            // syllable, word or token ends as k = -1 and is passed over.
            const cst_item *syl = api.parent(api.as(s, "SylStructure"));
            const cst_item *word = syl ? api.parent(syl) : nullptr;
            const cst_item *token = word ? api.parent(api.as(word, "Token")) : nullptr;
            const int k = tokenIndex.value(token, -1);
            // Only the first sound counts, so a number read as several words is timed by the first
            // of them.
            if (k >= 0 && firstSound[k] < 0)
                firstSound[k] = start;
        }
        start = std::max(start, end);
    }
    // Flite splits the text itself, so its token count may differ from say's; the loop stops at
    // the shorter. A token without a sound gets no entry.
    for (int k = 0; k < n && k < tokenStarts.size(); ++k) {
        if (firstSound[k] >= 0)
            timing.words.append({firstSound[k], tokenStarts[k]});
    }
    timing.lengthMs = start;
    return timing;
}

// Flite calls this from inside synthText, on the thread that runs say and with m_synthesis held.
// The return value tells Flite whether to go on.
int onStream(const cst_wave *w, int start, int size, int, cst_audio_streaming_info *asi)
{
    auto *state = static_cast<StreamState *>(asi->userdata);
    // Null userdata means no say is under way, as with the trial word at load.
    if (!state || state->stopped)
        return CST_AUDIO_STREAM_STOP;
    if (!state->timed) {
        if (!asi->utt)
            return CST_AUDIO_STREAM_CONT; // timing and audio then come once it is done
        state->timed = true;
        if (!state->sink->timing(timingOf(*state->api, asi->utt, *state->tokenStarts))) {
            state->stopped = true;
            return CST_AUDIO_STREAM_STOP;
        }
    }
    // Takes only a run that begins where the last one ended and lies inside the wave. After a run
    // is passed over delivered stays put, so say can hand over everything from that sample on.
    if (start != state->delivered || size <= 0 || start + size > w->num_samples)
        return CST_AUDIO_STREAM_CONT;
    if (!state->sink->audio(w->samples + start, size)) {
        state->stopped = true;
        return CST_AUDIO_STREAM_STOP;
    }
    state->delivered = start + size;
    return CST_AUDIO_STREAM_CONT;
}

// One character's use of a shared voice. It keeps the voice alive through m_loaded but only refers
// to Flite's function table and mutex, so it must not outlive the Flite object.
class FliteVoice final : public VoiceEngine
{
public:
    FliteVoice(const Flite::Api &api, std::mutex &mutex, std::shared_ptr<Flite::Loaded> loaded,
               const FigureVoice &voice)
        : m_api(api), m_mutex(mutex), m_loaded(std::move(loaded)), m_rate(voice.fliteRate),
          m_pitch(voice.flitePitch)
    {
    }
    const char *engine() const override { return "flite"; }
    int sampleRate() const override { return m_loaded->sampleRate; }
    // Flite makes a whole piece before it plays: a clause at first, a sentence after.
    int firstPieceChars() const override { return 40; }
    int pieceChars() const override { return 160; }
    QString spokenForm(const QString &token) const override
    {
        // The tutor's name rhymes with "give" with every engine, as espeak-ng reads it.
        static const QRegularExpression name(QStringLiteral("\\bNivra\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString common = commonSpokenForm(token);
        QString said = common.isEmpty() ? token : common;
        said.replace(name, QStringLiteral("Nivvra"));
        // An empty result tells the caller to keep the token as it stands.
        return said == token ? QString() : said;
    }
    void say(const QString &text, int wordsPerMinute, PieceSink &sink) override;

private:
    const Flite::Api &m_api;
    std::mutex &m_mutex;
    const std::shared_ptr<Flite::Loaded> m_loaded;
    const int m_rate;
    const int m_pitch;
};

void FliteVoice::say(const QString &text, int wordsPerMinute, PieceSink &sink)
{
    QList<int> tokenStarts;
    QByteArray input;
    // Cuts at blanks and notes where each token starts in text. Since fliteToken never returns
    // nothing, the two lists stay in step: "Hi  (there)" gives starts 0 and 4 and the input "Hi
    // there".
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        if (i > start) {
            tokenStarts.append(int(start));
            input += (input.isEmpty() ? "" : " ") + fliteToken(text.mid(start, i - start));
        }
    }
    // Blank text still gets its one timing call, with default timing and no audio.
    if (input.isEmpty()) {
        sink.timing({});
        return;
    }
    // Held until the utterance is deleted, since features and streaming belong to every character
    // with this voice. The sink runs under it too, so it must not call say on this thread: the
    // mutex is not recursive.
    std::lock_guard lock(m_mutex);
    cst_voice *v = m_loaded->voice;
    const int rate = wordsPerMinute > 0 ? wordsPerMinute : m_rate;
    // A larger stretch is slower speech. With an own stretch of 1, 340 words per minute gives 0.5
    // and 85 gives 2, while 20 would give 8.5 and is held at 4.
    const float stretch =
        rate > 0
            ? std::clamp(m_loaded->ownStretch * NaturalWordsPerMinute / float(rate), 0.3f, 4.0f)
            : m_loaded->ownStretch;
    m_api.setFloat(v->features, "duration_stretch", stretch);
    // Each branch sets or removes the feature because it persists in the shared voice; otherwise
    // the pitch of the character who spoke before would carry over.
    if (m_pitch > 0)
        m_api.setFloat(v->features, "int_f0_target_mean", float(m_pitch));
    else if (m_loaded->ownPitch > 0)
        m_api.setFloat(v->features, "int_f0_target_mean", m_loaded->ownPitch);
    else
        m_api.remove(v->features, "int_f0_target_mean");

    StreamState state;
    state.api = &m_api;
    state.sink = &sink;
    state.tokenStarts = &tokenStarts;
    m_loaded->streaming->userdata = &state;
    cst_utterance *utt = m_api.synthText(input.constData(), v);
    // Cleared at once, as state is about to go out of scope while the streaming info lives on.
    m_loaded->streaming->userdata = nullptr;
    if (!utt)
        return;
    const cst_wave *w = m_api.wave(utt);
    // What the stream did not hand over (a voice that does not stream) goes now.
    if (!state.stopped && !state.timed)
        state.stopped = !sink.timing(timingOf(m_api, utt, tokenStarts));
    // With 16000 samples made and 15360 streamed, the last 640 go here. If nothing was streamed,
    // delivered is 0 and the whole wave goes.
    if (!state.stopped && w && w->num_samples > state.delivered)
        sink.audio(w->samples + state.delivered, w->num_samples - state.delivered);
    // Comes last because the wave, and the samples the sink reads, belong to the utterance.
    m_api.deleteUtterance(utt);
}

} // namespace

Flite::Flite() = default;

Flite::~Flite()
{
    // Voices stay loaded until the process ends: Flite keeps pointers into them.
    for (const auto &loaded : std::as_const(m_voices)) {
        if (loaded)
            loaded->streaming->userdata = nullptr;
    }
    m_voices.clear();
    // Keeps the table's destructor from closing libflite under the voices that stay loaded.
    if (m_api)
        m_api->library = nullptr;
}

// Called with m_table held. Loading is tried once, and later calls repeat the first result and its
// message.
bool Flite::open(QString *why)
{
    if (m_tried) {
        *why = m_openError;
        return bool(m_api);
    }
    m_tried = true;
    auto api = std::make_unique<Api>();
    api->library = dlopen("libflite.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!api->library) {
        // Read straight after the failure, since a later dl call may replace the message.
        m_openError = QString::fromLocal8Bit(dlerror());
        *why = m_openError;
        return false;
    }
    void *lib = api->library;
    const bool ok =
        find(lib, "flite_init", api->init) && find(lib, "flite_synth_text", api->synthText) &&
        find(lib, "delete_utterance", api->deleteUtterance) &&
        find(lib, "utt_relation", api->relation) && find(lib, "utt_wave", api->wave) &&
        find(lib, "relation_head", api->head) && find(lib, "item_next", api->next) &&
        find(lib, "item_parent", api->parent) && find(lib, "item_as", api->as) &&
        find(lib, "item_feat_float", api->featFloat) &&
        find(lib, "item_feat_string", api->featString) &&
        find(lib, "item_feat_present", api->featPresent) &&
        find(lib, "feat_set_float", api->setFloat) && find(lib, "feat_set", api->set) &&
        find(lib, "feat_remove", api->remove) && find(lib, "get_param_float", api->paramFloat) &&
        find(lib, "new_audio_streaming_info", api->newStreaming) &&
        find(lib, "audio_streaming_info_val", api->streamingVal);
    if (!ok) {
        m_openError = QStringLiteral("libflite.so.1 lacks a function the voices need");
        *why = m_openError;
        // Dropping api here closes the library; m_api stays null, which is how later calls know it
        // failed.
        return false;
    }
    // Flite must be initialised before a voice registers, so the table is published only
    // afterwards.
    api->init();
    m_api = std::move(api);
    return true;
}

std::shared_ptr<VoiceEngine> Flite::voice(const FigureVoice &voice, QString *why)
{
    // Locks are taken in the order m_table, then m_synthesis, the second only to load a voice.
    // Keep that order in new code, or two threads can block each other.
    std::lock_guard lock(m_table);
    if (!open(why))
        return {};
    QString name = voice.flite.toLower();
    // "cmu_us_slt", "SLT" and "slt" all become "slt" and share one loaded voice.
    if (name.startsWith(u"cmu_us_"))
        name = name.mid(7);
    // The name goes into a file name and a symbol name below, so one with a path separator or a
    // dot is turned away, as is an empty one.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]+$"));
    if (!plain.match(name).hasMatch()) {
        *why = QStringLiteral("no Flite voice is named \"%1\"").arg(voice.flite);
        return {};
    }
    // A voice that failed once is not tried again while this object lives.
    if (const auto missing = m_missing.constFind(name); missing != m_missing.cend()) {
        *why = *missing;
        return {};
    }
    // Looking the name up inserts a null entry, so each failure below must remove it. The
    // reference is dead after that removal.
    std::shared_ptr<Loaded> &loaded = m_voices[name];
    if (!loaded) {
        std::lock_guard synthesis(m_synthesis);
        // For "slt" these are "libflite_cmu_us_slt.so.1" and "register_cmu_us_slt".
        const QByteArray file = "libflite_cmu_us_" + name.toLatin1() + ".so.1";
        const QByteArray entry = "register_cmu_us_" + name.toLatin1();
        void *library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        cst_voice *(*reg)(const char *) = nullptr;
        if (!library || !find(library, entry.constData(), reg)) {
            *why = library ? QStringLiteral("%1 has no %2")
                                 .arg(QString::fromLatin1(file), QString::fromLatin1(entry))
                           : QString::fromLocal8Bit(dlerror());
            m_voices.remove(name);
            m_missing.insert(name, *why);
            return {};
        }
        auto made = std::make_shared<Loaded>();
        made->library = library;
        made->voice = reg(nullptr);
        if (!made->voice) {
            *why = QStringLiteral("the Flite voice \"%1\" did not start").arg(name);
            m_voices.remove(name);
            m_missing.insert(name, *why);
            return {};
        }
        // Read before any say can overwrite them, so these are the voice's own values.
        made->ownStretch = m_api->paramFloat(made->voice->features, "duration_stretch", 1);
        made->ownPitch = m_api->paramFloat(made->voice->features, "int_f0_target_mean", -1);
        made->streaming = m_api->newStreaming();
        made->streaming->asc = onStream;
        // Roughly the run gathered for one onStream call: 64 ms at 16000 Hz, so playing can start
        // early.
        made->streaming->min_buffsize = 1024;
        made->streaming->userdata = nullptr;
        // Kept in the voice's features, so one call makes every later synthesis with this voice
        // stream.
        m_api->set(made->voice->features, "streaming_info", m_api->streamingVal(made->streaming));
        // A word said once reads the lexicon in and tells the voice's sample rate.
        if (cst_utterance *utt = m_api->synthText("a", made->voice)) {
            if (const cst_wave *w = m_api->wave(utt); w && w->sample_rate > 0)
                made->sampleRate = w->sample_rate;
            m_api->deleteUtterance(utt);
        }
        // Stored only when complete, so a lookup that finds an entry can use it as it is.
        loaded = std::move(made);
    }
    // A new engine for each call, so characters sharing a voice keep their own rate and pitch.
    return std::make_shared<FliteVoice>(*m_api, m_synthesis, loaded, voice);
}

#else // no Flite headers at build time

// Empty, but needed: unique_ptr must see a complete Api where Flite's destructor is defined.
struct Flite::Api
{
};
struct Flite::Loaded
{
};

Flite::Flite() = default;
Flite::~Flite() = default;

bool Flite::open(QString *why)
{
    *why = QStringLiteral("this build has no Flite");
    return false;
}

std::shared_ptr<VoiceEngine> Flite::voice(const FigureVoice &, QString *why)
{
    // Called only for its message; the result is null either way.
    open(why);
    return {};
}

#endif

} // namespace nivra
