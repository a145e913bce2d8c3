#pragma once

#include <QList>
#include <QString>

namespace nivra {

// A Speak text cut at its tags: what is said, where bookmarks fall, and at what speed.
struct SpeechPiece
{
    enum Kind
    {
        Say,
        Mark,
        Pause
    };
    Kind kind = Say;
    QString text;         // Say: the words, as shown
    int displayStart = 0; // Say: where text starts in SpeechScript::display
    int rate = 0;         // Say: words per minute from a speed tag, 0 for the voice's own
    int value = 0;        // Mark: the bookmark number; Pause: milliseconds
};

struct SpeechScript
{
    QString display; // the text without its tags, as the balloon shows it
    QList<SpeechPiece> pieces;
};

// Tags are backslash-delimited ("\mrk=3\", "\Spd=50\", "\Pau=300\"); names compare without
// regard to case; tags we do not act on are dropped so they are never spoken or shown.
SpeechScript parseSpeech(const QString &text);

// Text a person typed, made safe to join into a Speak: every backslash is spoken as one, so
// nothing in it can act as a tag.
QString literalSpeech(const QString &text);

} // namespace nivra
