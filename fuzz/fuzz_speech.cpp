// Feeds arbitrary text to the Speak text's tag parser. The shown text must be the spoken pieces
// joined, taken in order from the text itself; pauses and speeds stay in range; and whatever a
// person typed, passed through literalSpeech(), must come back word for word with no tag acting,
// alone or joined between real tags.
#include "fuzzcheck.h"
#include "speechtext.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Shown text is the Say pieces in order, each where displayStart says.
void checkScript(const nivra::SpeechScript &script)
{
    QString joined;
    for (const nivra::SpeechPiece &p : script.pieces) {
        switch (p.kind) {
        case nivra::SpeechPiece::Say:
            FUZZ_CHECK(!p.text.isEmpty() && p.displayStart == joined.size() && p.rate >= 0);
            joined += p.text;
            break;
        case nivra::SpeechPiece::Pause:
            FUZZ_CHECK(p.value >= 1 && p.value <= 10000 && p.text.isEmpty());
            break;
        case nivra::SpeechPiece::Mark:
            FUZZ_CHECK(p.text.isEmpty());
            break;
        }
    }
    FUZZ_CHECK(joined == script.display);
}

// Whether every character of part appears in whole, in the same order.
bool isSubsequence(const QString &part, const QString &whole)
{
    qsizetype at = 0;
    for (const QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// Only Say pieces, at the given speed, showing exactly text.
void checkLiteral(const nivra::SpeechScript &script, const QString &text, int rate)
{
    checkScript(script);
    FUZZ_CHECK(script.display == text);
    for (const nivra::SpeechPiece &p : script.pieces)
        FUZZ_CHECK(p.kind == nivra::SpeechPiece::Say && p.rate == rate);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace nivra;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const SpeechScript script = parseSpeech(text);
    checkScript(script);
    FUZZ_CHECK(isSubsequence(script.display, text));
    if (!text.contains(u'\\'))
        FUZZ_CHECK(script.display == text && script.pieces.size() == (text.isEmpty() ? 0 : 1));

    checkLiteral(parseSpeech(literalSpeech(text)), text, 0);

    // Typed text between tags: the tags act, the typed text is said as it was typed.
    const QString first = text.left(text.size() / 2);
    const QString second = text.mid(text.size() / 2);
    const SpeechScript joined = parseSpeech(u"\\Spd=50\\" + literalSpeech(first) + u"\\mrk=7\\" +
                                            literalSpeech(second) + u"\\Pau=300\\");
    checkScript(joined);
    FUZZ_CHECK(joined.display == first + second);
    qsizetype marks = 0, pauses = 0;
    QString beforeMark;
    for (const SpeechPiece &p : joined.pieces) {
        if (p.kind == SpeechPiece::Say) {
            FUZZ_CHECK(p.rate == 50);
            if (marks == 0)
                beforeMark += p.text;
        }
        if (p.kind == SpeechPiece::Mark) {
            FUZZ_CHECK(p.value == 7 && beforeMark == first);
            ++marks;
        }
        if (p.kind == SpeechPiece::Pause)
            FUZZ_CHECK(p.value == 300 && ++pauses == 1 && &p == &joined.pieces.last());
    }
    FUZZ_CHECK(marks == 1 && pauses == 1);
    return 0;
}
