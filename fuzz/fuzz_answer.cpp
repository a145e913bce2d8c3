// Feeds arbitrary text to the editor's number reading: it must never crash, a whole number
// must read as a number, and a worked answer must only ever be a whole number in the stored
// range that gives the two numbers back.
#include "problemanswer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    using namespace nivra::problemanswer;
    if (wholeNumber(text) && !isNumeric(text))
        std::abort();
    const qsizetype half = text.size() / 2;
    for (const char *code : {"add", "sub", "time", "div"}) {
        const Worked worked = work(text.left(half), text.mid(half), QString::fromLatin1(code));
        if (!worked.ok()) {
            if (worked.refusal.isEmpty())
                std::abort();
            continue;
        }
        const std::optional<int> answer = wholeNumber(worked.answer);
        const std::optional<int> a = wholeNumber(text.left(half));
        const std::optional<int> b = wholeNumber(text.mid(half));
        if (!answer || !a || !b || worked.answer != QString::number(*answer))
            std::abort();
        if (code[0] == 'd' && (*b == 0 || *answer * *b != *a))
            std::abort();
    }
    return 0;
}
