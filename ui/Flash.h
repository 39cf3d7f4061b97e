#pragma once

namespace ui {

// Flips the shared flash phase and returns the value it had before.
inline bool BasculerFlash(bool& etatFlash) {
    const bool before = etatFlash;
    etatFlash = !etatFlash;
    return before;
}

} // namespace ui
