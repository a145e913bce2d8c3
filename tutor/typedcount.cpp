#include "typedcount.h"

#include "querycatalogue.h"

#include <algorithm>

namespace nivra {

TypedCount TypedCount::read(const QString &typed)
{
    if (answerCancelled(typed))
        return {Kind::Cancelled, 0};
    // Checked digit by digit: toInt() would also take blanks, a sign and other scripts' digits.
    // Past the largest count every number means the same, the whole library, so the value
    // stops growing there however many digits follow.
    constexpr qint64 largest = Query::LargestCount;
    qint64 value = 0;
    for (const QChar c : typed) {
        if (c < u'0' || c > u'9')
            return {Kind::Refused, 0};
        value = std::min(value * 10 + (c.unicode() - u'0'), largest);
    }
    if (value < 1)
        return {Kind::Refused, 0};
    return {Kind::Count, int(value)};
}

} // namespace nivra
