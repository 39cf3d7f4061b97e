#pragma once

namespace ui {

// The flash phase shared by the blinking notices, owned by the main window; off at start.
class FlashPhase {
public:
    bool isOn() const { return on_; }
    // Flips the phase and returns the value it had before.
    bool basculer() {
        const bool before = on_;
        on_ = !on_;
        return before;
    }

private:
    bool on_ = false;
};

inline bool BasculerFlash(FlashPhase& etatFlash) {
    return etatFlash.basculer();
}

} // namespace ui
