#include "problemanswer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace nivra::problemanswer {

namespace {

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

// The length of the number starting at i (sign, digits, fraction and, when asked, exponent),
// or 0 when no digit is there.
qsizetype numberLength(QStringView text, qsizetype i, bool withExponent)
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
        if (digits || fracEnd > fracStart) {
            digits = true;
            i = fracEnd;
        }
    }
    if (!digits)
        return 0;
    if (withExponent && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            ++e;
        const qsizetype expEnd = skipDigits(text, e);
        if (expEnd > e)
            i = expEnd;
    }
    return i - start;
}

double parse(QStringView number)
{
    // Only ASCII characters are left; the parser never reads past the prefix.
    const std::string ascii = number.toLatin1().toStdString();
    const char *first = ascii.data();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), value);
    Q_UNUSED(end);
    if (ec != std::errc::result_out_of_range)
        return value;
    // Too many digits for a double: huge when a whole part is there, else next to nothing.
    const std::string whole = ascii.substr(0, ascii.find('.'));
    if (whole.find_first_of("123456789") == std::string::npos)
        return 0.0;
    return ascii.front() == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
}

} // namespace

double leadingValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const qsizetype n = numberLength(text, i, false);
    return n == 0 ? 0.0 : parse(text.mid(i, n));
}

std::optional<qint16> toInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The default rounding mode takes halves to the even neighbour.
    const double whole = std::nearbyint(value);
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(whole);
}

bool isNumeric(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const qsizetype n = numberLength(text, i, true);
    if (n == 0)
        return false;
    i += n;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i == text.size();
}

QString quotientText(double value)
{
    // Adding 0 turns -0 into 0, which is how a zero quotient is written.
    return QString::number(value + 0.0, 'g', 15);
}

std::optional<QString> compute(const QString &num1, const QString &num2, const QString &code)
{
    const std::optional<qint16> a = toInt16(leadingValue(num1));
    const std::optional<qint16> b = toInt16(leadingValue(num2));
    if (num1.isEmpty() || !a || !b)
        return std::nullopt;
    int result = 0;
    if (code == u"add")
        result = int(*a) + int(*b);
    else if (code == u"sub")
        result = int(*a) - int(*b);
    else if (code == u"time")
        result = int(*a) * int(*b);
    else if (code == u"div")
        return *b == 0 ? std::nullopt : std::optional<QString>(quotientText(double(*a) / *b));
    else
        return std::nullopt;
    if (result < std::numeric_limits<qint16>::min() || result > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return QString::number(result);
}

} // namespace nivra::problemanswer
