#pragma once

namespace nivra {

// Screen readers see every plain top-level window of the program as a frame named by its
// caption, as they see the main window and the boxes; without this a QWidget window reports
// itself as a nameless filler. Installed once, before the first window is built; calling it
// again does nothing.
void installWindowRole();

} // namespace nivra
