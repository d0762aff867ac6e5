// The formula evaluator.
#include "expr/Expr.h"
