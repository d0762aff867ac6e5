// TAutoUpdateOff: repainting switched off for a batch of changes.
#pragma once

#include <exception>

#include "grid/TavoGrid.h"

namespace tavo {

// Sets the grid's AutoUpdate False through its setter for the guard's lifetime, and
// at the end sets it through the setter to After: by default the value found at the
// start, so a host that switched repainting off for a batch of its own keeps it off;
// a caller that must leave repainting on whatever it found (the format dialog's OK)
// passes true. Setting True repaints the whole grid once, however the batch ended.
// When the batch ends by an exception, a failure of that repaint is dropped so that
// the first error is the one reported; otherwise it propagates.
class TAutoUpdateOff {
public:
    explicit TAutoUpdateOff(TCustomTavoGrid& Grid) : TAutoUpdateOff(Grid, Grid.AutoUpdate()) {}
    TAutoUpdateOff(TCustomTavoGrid& Grid, bool After)
        : grid_(Grid), after_(After), uncaught_(std::uncaught_exceptions()) {
        grid_.SetAutoUpdate(false);
    }
    ~TAutoUpdateOff() noexcept(false) {
        if (std::uncaught_exceptions() == uncaught_) {
            grid_.SetAutoUpdate(after_);
            return;
        }
        try {
            grid_.SetAutoUpdate(after_);
        } catch (...) {
            // Another failure is unwinding: it is the one the caller hears of.
        }
    }
    TAutoUpdateOff(const TAutoUpdateOff&) = delete;
    TAutoUpdateOff& operator=(const TAutoUpdateOff&) = delete;

private:
    TCustomTavoGrid& grid_;
    bool after_;
    int uncaught_;
};

}  // namespace tavo
