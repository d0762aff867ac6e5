// Handlers that Qt calls from its event loop (a dialog's buttons and keys).
#pragma once

#include <exception>
#include <functional>

#include "platform/qt/QtPlatform.h"

namespace tavo::qt {

// Runs Do. Qt cannot carry an exception out of its event loop, so one leaving Do is
// reported as the platform reports any exception escaping a handler; false then.
inline bool RunReporting(const std::function<void()>& Do) {
    try {
        Do();
        return true;
    } catch (const std::exception& e) {
        if (QtPlatform* platform = Current()) platform->HandleException(e);
        return false;
    }
}

}  // namespace tavo::qt
