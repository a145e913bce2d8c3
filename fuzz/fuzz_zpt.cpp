// Feeds arbitrary bytes to the saved-document loader: it must refuse or accept them without
// crashing, and whatever it accepts must save back to the same bytes.
#include "zptformat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<nivra::PrintDocument> doc = nivra::zpt::read(bytes, &error);
    if (!doc) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (!doc->checkLimits().isEmpty() || nivra::zpt::write(*doc) != bytes)
        std::abort();
    return 0;
}
