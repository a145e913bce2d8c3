/*
 * Cuts a speech text at its backslash tags into spoken pieces, bookmarks and pauses, and gathers
 * the text to display. parseSpeech collects plain text until a tag that acts flushes it as one
 * piece. literalSpeech doubles backslashes, which parseSpeech reads back as single ones.
 */
#include "speechtext.h"

namespace nivra {

namespace {

// Tag names are ASCII letters and compare without regard to case.
bool isTag(QStringView name, const char (&tag)[4])
{
    if (name.size() != 3)
        return false;
    for (qsizetype i = 0; i < 3; ++i) {
        const char16_t c = name[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c) != char16_t(tag[i]))
            return false;
    }
    return true;
}

} // namespace

SpeechScript parseSpeech(const QString &text)
{
    SpeechScript script;
    int rate = 0;
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        SpeechPiece say;
        say.text = pending;
        say.displayStart = int(script.display.size());
        say.rate = rate;
        script.display += pending;
        script.pieces.append(say);
        pending.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // A backslash with no partner is kept as plain text.
        const qsizetype close = c == u'\\' ? text.indexOf(u'\\', i + 1) : -1;
        if (close < 0) {
            pending += c;
            ++i;
            continue;
        }
        const QStringView tag = QStringView(text).sliced(i + 1, close - i - 1);
        i = close + 1;
        if (tag.isEmpty()) { // "\\" is a backslash
            pending += u'\\';
            continue;
        }
        // Read in place, without copying the tag.
        const qsizetype eq = tag.indexOf(u'=');
        const QStringView name = (eq < 0 ? tag : tag.first(eq)).trimmed();
        // Stays false without "=" or a whole number, so such a tag is dropped. Dropping does not
        // flush: "a\foo\b" stays one piece, "ab".
        bool ok = false;
        const int value = eq < 0 ? 0 : tag.sliced(eq + 1).trimmed().toInt(&ok);
        if (isTag(name, "mrk") && ok) {
            flush();
            script.pieces.append({SpeechPiece::Mark, {}, 0, 0, value});
        } else if (isTag(name, "spd") && ok && value > 0) {
            // Flushed before rate changes, so the text already collected keeps its old speed.
            flush();
            rate = value;
        } else if (isTag(name, "pau") && ok && value > 0) {
            flush();
            // Pauses are capped at ten seconds.
            script.pieces.append({SpeechPiece::Pause, {}, 0, 0, std::min(value, 10000)});
        }
    }
    flush();
    return script;
}

QString literalSpeech(const QString &text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

} // namespace nivra
