#pragma once

#include "printdocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace nivra::zpt {

// Saved documents: a magic header, a format version, the page size, then every page's lines
// with their places and fonts, little-endian throughout. Format 2 adds pictures, kept as PNG.
inline constexpr quint32 Version = 2;
// Larger files are refused before they are read.
inline constexpr qint64 MaxFileBytes = 512ll * 1024 * 1024;

QByteArray write(const PrintDocument &document);

// Checks every count, length and value before it allocates or keeps anything; a truncated,
// foreign or hostile file gives nullopt and the reason in *error.
std::optional<PrintDocument> read(QByteArrayView data, QString *error);

} // namespace nivra::zpt
