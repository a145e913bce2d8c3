#pragma once

#include <QString>

namespace nivra {

// What a learner typed into a box that asks how many problems a test should have, or --count N.
// Only a whole number of at least 1, in the digits 0 to 9, is a count; a number above
// Query::LargestCount, of any length, is that largest count: the whole library. "" (also
// Cancel) and "0" mean the learner changed their mind; anything else is refused with a word
// from the character.
struct TypedCount
{
    enum class Kind
    {
        Cancelled,
        Refused,
        Count
    };

    static TypedCount read(const QString &typed);

    Kind kind = Kind::Cancelled;
    int count = 0;
};

// "" (also Cancel) or "0": the learner does not want to go on.
inline bool answerCancelled(const QString &typed)
{
    return typed.isEmpty() || typed == QLatin1String("0");
}

} // namespace nivra
