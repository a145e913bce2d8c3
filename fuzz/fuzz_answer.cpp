// Feeds arbitrary text to the editor's number reading: it must never crash, the leading value
// must be a number or an infinity, a text that reads as a number must start with one, and an
// answer must only ever be a 16-bit whole number or a quotient.
#include "problemanswer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    using namespace nivra::problemanswer;
    const double value = leadingValue(text);
    if (std::isnan(value))
        std::abort();
    // A whole text that is a number has a leading number of the same sign, or it is zero.
    if (isNumeric(text) && !text.contains(u'e') && !text.contains(u'E')) {
        bool ok = false;
        const double whole = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(whole) && std::isfinite(value) && whole != value &&
            std::abs(whole - value) > 1e-9 * std::abs(whole))
            std::abort();
    }
    const qsizetype half = text.size() / 2;
    for (const char *code : {"add", "sub", "time", "div"}) {
        const std::optional<QString> answer =
            compute(text.left(half), text.mid(half), QString::fromLatin1(code));
        if (!answer)
            continue;
        bool ok = false;
        const double shown = answer->toDouble(&ok);
        if (!ok || !std::isfinite(shown) || std::abs(shown) > 32768 || answer->size() > 24)
            std::abort();
    }
    return 0;
}
