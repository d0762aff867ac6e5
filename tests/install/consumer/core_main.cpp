// A headless grid and a formula, from the installed headers and libraries.
#include <iostream>

#include "expr/Expr.h"
#include "grid/TavoGrid.h"
#include "platform/headless/HeadlessPlatform.h"

// Runs the installed core once without a window: a cell is written and read back, the grid is
// painted and one formula is parsed. The exit code is 0 when all four results are right.
int main() {
    tavo::TTavoGrid grid(nullptr);
    grid.SetBounds(0, 0, 300, 200);
    grid.HandleNeeded();
    grid.SetForeText(1, 1, "installed");
    std::string text;
    grid.GetForeText(1, 1, text);
    const size_t ops = tavo::headless::PeerOf(grid)->PaintNow().Ops.size();

    tavo::TLex lex;
    tavo::TYacc yacc;
    yacc.Lexer = &lex;
    yacc.FunctionHandler = [](std::string_view, std::string_view) { return 0.0; };
    lex.SetInputText(u"1 + 2 * 3;");
    const int parsed = yacc.Parse();
    std::cout << text << " " << (ops > 0 ? "painted" : "unpainted") << " " << parsed << " "
              << (lex.OutputText() == u"7" ? "7" : "?") << "\n";
    // 7 rather than 9 shows that * binds tighter than +.
    return text == "installed" && ops > 0 && parsed == 0 && lex.OutputText() == u"7" ? 0 : 1;
}
