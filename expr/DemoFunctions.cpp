// The demonstration program's formula function (see DemoFunctions.h).
#include "expr/DemoFunctions.h"

#include "expr/ExprRules.h"
#include "platform/runtime/RunTime.h"

namespace tavo {

double DemoFunction(std::string_view Name, std::string_view Args) {
    if (Name != "TESTFUNC") return 0;
    // Squared as SQR squares: a square beyond the range of a double raises
    // EOverflow here, whoever calls the handler.
    return ExprRules::Sqr(StrToFloat(Args));
}

}  // namespace tavo
