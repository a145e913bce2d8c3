// Feeds arbitrary bytes to the saved-document loader: it must refuse or accept them without
// crashing. What it accepts saves in this program's own form, which loads and saves back to
// the same bytes; a file of the current version without pictures saves back to itself.
#include "zptformat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool hasPictures(const nivra::PrintDocument &doc)
{
    for (const nivra::PrintPage &page : doc.pages()) {
        for (const nivra::PrintItem &item : page.items) {
            if (!item.picture.isNull())
                return true;
        }
    }
    return false;
}

} // namespace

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
    if (!doc->checkLimits().isEmpty())
        std::abort();
    const QByteArray saved = nivra::zpt::write(*doc);
    const std::optional<nivra::PrintDocument> again = nivra::zpt::read(saved, &error);
    if (!again || !(*again == *doc) || nivra::zpt::write(*again) != saved)
        std::abort();
    // The version follows the 12-byte magic, least significant byte first.
    quint32 version = 0;
    if (size >= 16)
        std::memcpy(&version, data + 12, sizeof version);
    if (version == nivra::zpt::Version && !hasPictures(*doc) && saved != bytes)
        std::abort();
    return 0;
}
