// FloatToStr of the run-time library.
#include "platform/runtime/RunTime.h"

#include <cstdio>

namespace tavo {

// FIXME: the exact form comes with the formula evaluator.
std::string FloatToStr(double Value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", Value);
    return buf;
}

}  // namespace tavo
