#pragma once

#include <QColor>

// The program's colours: every picture and control draws from this one palette.
namespace nivra::palette {

inline const QColor plum{0x2B, 0x21, 0x40};     // outlines and words
inline const QColor sky{0x7E, 0xC8, 0xF2};
inline const QColor cloud{0xD6, 0xE9, 0xF8};    // the shade of cloud white
inline const QColor sunshine{0xFF, 0xC9, 0x3C};
inline const QColor coral{0xFF, 0x6F, 0x61};
inline const QColor grass{0x6C, 0xC5, 0x70};
inline const QColor grape{0x7D, 0x5B, 0xA6};
inline const QColor cream{0xFF, 0xF8, 0xE7};    // balloons and keys
inline const QColor softGrey{0x9A, 0x93, 0xA8}; // words still to come

} // namespace nivra::palette
