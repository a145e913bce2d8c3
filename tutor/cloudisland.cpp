/*
 * Picks the picture name for a cloud's look and works out which looks change as the pointer moves
 * along the row.
 */
#include "cloudisland.h"

#include <initializer_list>

namespace nivra {

QString CloudIsland::pictureFile(Cloud cloud, Look look)
{
    // Rows follow the order of Cloud and columns that of Look, so files[Library][Pressed] is
    // lib3.jpg; reordering either enum means reordering this table.
    static const char *const files[CloudCount][3] = {
        {"start.jpg", "start2.jpg", "start3.jpg"},
        {"library.jpg", "library2.jpg", "lib3.jpg"},
        {"edit.jpg", "edit2.jpg", "edit3.jpg"},
        {"name.jpg", "name2.jpg", "name3.jpg"},
    };
    return QString::fromLatin1(files[cloud][look]);
}

void CloudIsland::hover(Cloud cloud)
{
    auto rest = [this](std::initializer_list<Cloud> clouds) {
        for (Cloud c : clouds)
            m_looks[c] = Normal;
    };
    // Only adjacent clouds are reset, even pressed ones: hovering Library leaves Name as it was.
    switch (cloud) {
    case Start:
        rest({Library});
        break;
    case Library:
        rest({Start, Edit});
        break;
    case Edit:
        rest({Library, Name});
        break;
    case Name:
        rest({Edit});
        break;
    case CloudCount:
        return;
    }
    // A cloud held down keeps its pressed look until it is released.
    if (m_looks[cloud] != Pressed)
        m_looks[cloud] = Hover;
}

} // namespace nivra
