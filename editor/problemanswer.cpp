/*
 * Checks two typed numbers and an operation code and works out the answer as text, or the reason
 * it is refused. Small scanners step an index over the text without copying it, and both the loose
 * numeric test and the strict whole-number reading are built on them. The work function first has
 * each text checked, then reads it again as a number, computes in 64 bits and holds the answer to
 * the same range as the inputs. A refusal comes back as a fault kind with a sentence for the
 * person, and no state is kept between calls.
 */
#include "problemanswer.h"

#include <limits>

namespace nivra::problemanswer {

namespace {

// Accepts only ASCII digits, because wholeText gets a digit's value by subtracting the code of
// '0'; digits of other scripts would give wrong values.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

qsizetype skipBlanks(QStringView text, qsizetype i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// The length of the number starting at i (sign, digits, fraction, exponent), or 0 when no
// digit is there.
qsizetype numberLength(QStringView text, qsizetype i)
{
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    i = skipDigits(text, i);
    bool digits = i > intStart;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fracStart = i + 1;
        const qsizetype fracEnd = skipDigits(text, fracStart);
        // A point counts only with a digit on at least one side, so "5." and ".5" are numbers and
        // "." alone is not.
        if (digits || fracEnd > fracStart) {
            digits = true;
            i = fracEnd;
        }
    }
    if (!digits)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            ++e;
        const qsizetype expEnd = skipDigits(text, e);
        // An exponent without digits is left unread: "1e+" has length 1, and the leftover "e+"
        // then makes isNumeric say no.
        if (expEnd > e)
            i = expEnd;
    }
    return i - start;
}

bool inRange(qint64 value)
{
    return value >= kSmallest && value <= kLargest;
}

// The whole-number reading of a text without the range: digits beyond any stored number read
// as just past the largest, so that a long number is refused for its size, not its form.
std::optional<qint64> wholeText(QStringView text)
{
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const qsizetype digitsStart = i;
    qint64 value = 0;
    // The cap is applied after every digit, so the value cannot overflow however long the text is,
    // and it still ends beyond kLargest.
    for (; i < text.size() && isDigit(text[i]); ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(kLargest) * 10);
    // At least one digit is required and only blanks may follow, so "12.0", "1e3" and "- 7" all
    // give nothing.
    if (i == digitsStart || skipBlanks(text, i) != text.size())
        return std::nullopt;
    return negative ? -value : value;
}

const QString kRange =
    QStringLiteral("Numbers in a problem can go from %1 to %2.").arg(kSmallest).arg(kLargest);

// Why one typed number cannot be used, or nothing when it can.
QString numberRefusal(QStringView text, const QString &which)
{
    const std::optional<qint64> value = wholeText(text);
    if (value)
        return inRange(*value) ? QString()
                               : QStringLiteral("The %1 number is too %2. ")
                                         .arg(which, *value > 0 ? QStringLiteral("big")
                                                                : QStringLiteral("small")) +
                                     kRange;
    // Reached only when the whole-number reading failed, so a text such as "2.5" is told apart
    // from one that is no number at all.
    if (isNumeric(text))
        return QStringLiteral("Please use whole numbers only, like 12 or -7, in the %1 number "
                              "box.")
            .arg(which);
    return QStringLiteral("The %1 number box must hold a number.").arg(which);
}

} // namespace

bool isNumeric(QStringView text)
{
    qsizetype i = skipBlanks(text, 0);
    const qsizetype n = numberLength(text, i);
    if (n == 0)
        return false;
    return skipBlanks(text, i + n) == text.size();
}

std::optional<int> wholeNumber(QStringView text)
{
    const std::optional<qint64> value = wholeText(text);
    if (!value || !inRange(*value))
        return std::nullopt;
    return int(*value);
}

Worked work(QStringView num1, QStringView num2, QStringView code)
{
    Worked worked;
    auto refuse = [&worked](Worked::Fault fault, const QString &why) {
        worked.fault = fault;
        worked.refusal = why;
        return worked;
    };
    if (const QString why = numberRefusal(num1, QStringLiteral("first")); !why.isEmpty())
        return refuse(Worked::First, why);
    if (const QString why = numberRefusal(num2, QStringLiteral("second")); !why.isEmpty())
        return refuse(Worked::Second, why);
    // Both dereferences rely on the refusals above, which let through only texts that wholeNumber
    // can read.
    const qint64 a = *wholeNumber(num1);
    const qint64 b = *wholeNumber(num2);
    qint64 result = 0;
    if (code == u"add") {
        result = a + b;
    } else if (code == u"sub") {
        result = a - b;
    } else if (code == u"time") {
        result = a * b;
    } else if (code == u"div") {
        // Zero must be caught before the remainder is taken, since a % 0 is undefined.
        if (b == 0)
            return refuse(Worked::Second, QStringLiteral("A number cannot be divided by 0."));
        // The remainder takes the sign of a, so the test is against 0: -7 and 2 leave -1 and are
        // refused, while -8 and 2 give -4.
        if (a % b != 0)
            return refuse(Worked::Second,
                          QStringLiteral("%1 \u00F7 %2 does not come out even. Please choose "
                                         "numbers that give a whole-number answer.")
                              .arg(a)
                              .arg(b));
        result = a / b;
    } else {
        return refuse(Worked::Operation,
                      QStringLiteral("Please choose Addition, Subtraction, Multiplication or "
                                     "Division."));
    }
    if (!inRange(result))
        return refuse(Worked::First,
                      QStringLiteral("The answer %1 is too %2. ")
                              .arg(result)
                              .arg(result > 0 ? QStringLiteral("big") : QStringLiteral("small")) +
                          kRange);
    // The numbers are written back from their values, so " +07 " becomes "7".
    worked.first = QString::number(a);
    worked.second = QString::number(b);
    worked.answer = QString::number(result);
    return worked;
}

} // namespace nivra::problemanswer
