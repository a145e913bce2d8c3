#pragma once

#include <QString>

#include <array>

namespace nivra {

// Which picture each cloud of the control island shows: normal, hover or pressed.
class CloudIsland
{
public:
    enum Cloud { Start, Library, Edit, Name, CloudCount };
    enum Look { Normal, Hover, Pressed };

    Look look(Cloud cloud) const { return m_looks[cloud]; }
    // The file in pics/ for the cloud's current look.
    QString picture(Cloud cloud) const { return pictureFile(cloud, look(cloud)); }
    static QString pictureFile(Cloud cloud, Look look);

    void press(Cloud cloud) { m_looks[cloud] = Pressed; }
    void release(Cloud cloud) { m_looks[cloud] = Normal; }
    // The pointer moved over a cloud: it shows its hover picture and its neighbours rest.
    void hover(Cloud cloud);
    // The pointer moved over the island itself: every cloud rests.
    void overIsland() { m_looks.fill(Normal); }
    // The pointer moved over the library label just above the Start Test cloud.
    void overChapter() { m_looks[Start] = Normal; }

private:
    std::array<Look, CloudCount> m_looks{};
};

} // namespace nivra
