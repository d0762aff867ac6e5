// The parser's run-time state (see YaccLib.h).
#include "expr/YaccLib.h"

namespace tavo {

void TYaccLib::Reset() {
    Lookahead = -1;
    ErrorCount = 0;
    LastError = {};
}

void TYaccLib::ReportError(std::string_view Message) {
    // Bison calls an exhausted stack "memory exhausted"; the stack here is the
    // fixed MaxDepth array, so say that.
    if (Message == "memory exhausted") {
        LastError = "yyparse stack overflow";
    } else {
        LastError = "syntax error";
        ++ErrorCount;
    }
}

}  // namespace tavo
