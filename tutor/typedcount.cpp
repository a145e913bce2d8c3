#include "typedcount.h"

#include <limits>

namespace nivra {

TypedCount TypedCount::read(const QString &typed)
{
    if (answerCancelled(typed))
        return {Kind::Cancelled, 0};
    // Checked digit by digit: toInt() would also take blanks, a sign and other scripts' digits.
    constexpr qint64 largest = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (const QChar c : typed) {
        if (c < u'0' || c > u'9')
            return {Kind::Refused, 0};
        value = value * 10 + (c.unicode() - u'0');
        if (value > largest)
            return {Kind::Refused, 0};
    }
    if (value < 1)
        return {Kind::Refused, 0};
    return {Kind::Count, int(value)};
}

} // namespace nivra
