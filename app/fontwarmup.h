#pragma once

// Fontconfig reads its configuration files and font caches once a process, on the first font
// asked for: several milliseconds the first text laid out would wait for. Read on a thread of
// its own while the toolkit connects to the display (mostly waiting on the display server),
// the first text finds it done.
#include <fontconfig/fontconfig.h>

#include <thread>

namespace nivra {

class FontConfigWarmUp
{
public:
    FontConfigWarmUp() : m_thread([] { FcInit(); }) {}
    ~FontConfigWarmUp() { wait(); }
    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Before the first widget: from here on fonts are asked for on this thread only.
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace nivra
