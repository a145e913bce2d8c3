#pragma once

#include "figure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace nivra {
struct Utterance;
}

namespace nivra::test {

// What a voice sounds like, measured on the audio it makes.
struct VoiceFigures
{
    QString engine;            // the engine that spoke: "espeak-ng" or "flite"
    double pitchHz = 0;        // median pitch over the voiced frames
    double pitchSpread = 0;    // how far the pitch wanders: its interquartile range / median
    double wordsPerMinute = 0; // over the time spent speaking, pauses left out
    double speechSeconds = 0;
    bool isValid() const { return pitchHz > 0 && wordsPerMinute > 0; }
};

// The sentences every voice is measured on: the tutor's kind of talk, numbers in words.
const QStringList &measuredSentences();

// Median pitch by autocorrelation of the voiced frames, and words per minute of the time the
// audio is not silent (a quiet stretch of 200 ms or more is a pause, not speech).
VoiceFigures measureAudio(const std::vector<qint16> &samples, int sampleRate, int words);

// Says the measured sentences with the voice as the program does (its Flite voice when it has
// one and the machine does, espeak-ng otherwise) and measures the audio. Invalid when the
// engine made no sound.
VoiceFigures measureVoice(const FigureVoice &voice);

// The same voice with Flite left out: what a machine without Flite hears.
FigureVoice espeakVoiceOf(FigureVoice voice);

// How clearly two voices differ: the larger of their pitch and rate ratios, less one
// (0.15 when one is 15 % above the other).
double voiceDistance(const VoiceFigures &a, const VoiceFigures &b);

// How speech flows: where its first sound falls, how long it goes quiet between words with
// and without punctuation, and how far the word times stray from where sound resumes.
struct SpeechFlow
{
    double leadMs = -1;     // from the start of the audio to its first sound
    double plainGapMs = 0;  // the longest quiet between words with no punctuation between them
    double commaGapMs = 0;  // the longest quiet after a word ending in a comma
    double stopGapMs = 0;   // the longest quiet after a sentence's end
    double joinGapMs = 0;   // the longest quiet where one piece of speech meets the next
    double wordErrorMs = 0; // the worst distance of a word's time from where its sound starts,
                            // for the first word and those after punctuation
    double tailMs = 0;      // from the last sound to the end of the audio
};

// Quiet is 5 ms frames 40 dB under the loud ones; a gap is a quiet run of gapMs or more between
// sounds, told to the word said before it.
SpeechFlow measureFlow(const Utterance &u, double gapMs = 20);

// The characters as drawn in the sources: each folder holding a character.json, by name.
QString sourceCharacterDir();
QStringList sourceCharacters();

} // namespace nivra::test
