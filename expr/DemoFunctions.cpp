// The demonstration program's formula function (see DemoFunctions.h).
#include "expr/DemoFunctions.h"

#include "platform/runtime/RunTime.h"

namespace tavo {

double DemoFunction(std::string_view Name, std::string_view Args) {
    if (Name != "TESTFUNC") return 0;
    double x = StrToFloat(Args);
    return x * x;
}

}  // namespace tavo
