// Helpers shared by the selection and keyboard sources; not part of the public front.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tavo {

inline int32_t AddClamped(int32_t A, int64_t B) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{A} + B, INT32_MIN, INT32_MAX));
}

}  // namespace tavo
