#include "voiceengine.h"

#include <QHash>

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

// Words the program spells its own way, said as the word they play on.
QString wordSaidAs(const QString &lower)
{
    static const QHash<QString, QString> said{
        {QStringLiteral("clowd"), QStringLiteral("cloud")},
        {QStringLiteral("ausome"), QStringLiteral("awesome")},
        {QStringLiteral("waay"), QStringLiteral("way")},
    };
    return said.value(lower);
}

} // namespace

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
            const QString said = wordSaidAs(word.toLower());
            changed = changed || !said.isEmpty();
            // A name run into a number ("Sam7") is two words.
            if (!out.isEmpty() && out.back().isDigit()) {
                out += u' ';
                changed = true;
            }
            out += said.isEmpty() ? word : said;
            i = end;
            continue;
        }
        if (c.isDigit() && !out.isEmpty() && isLetter(out.back())) {
            out += u' ';
            changed = true;
        }
        // A question or exclamation run into the next word ("Low?Sam") ends where it stands.
        if ((c == u'?' || c == u'!') && i + 1 < token.size() && token[i + 1].isLetter()) {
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
