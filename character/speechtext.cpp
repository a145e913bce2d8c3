#include "speechtext.h"

namespace nivra {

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
        const qsizetype close = c == u'\\' ? text.indexOf(u'\\', i + 1) : -1;
        if (close < 0) {
            pending += c;
            ++i;
            continue;
        }
        const QString tag = text.mid(i + 1, close - i - 1);
        i = close + 1;
        if (tag.isEmpty()) { // "\\" is a backslash
            pending += u'\\';
            continue;
        }
        const QString name = tag.section(u'=', 0, 0).trimmed().toLower();
        bool ok = false;
        const int value = tag.section(u'=', 1).trimmed().toInt(&ok);
        if (name == u"mrk" && ok) {
            flush();
            script.pieces.append({SpeechPiece::Mark, {}, 0, 0, value});
        } else if (name == u"spd" && ok && value > 0) {
            flush();
            rate = value;
        } else if (name == u"pau" && ok && value > 0) {
            flush();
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
