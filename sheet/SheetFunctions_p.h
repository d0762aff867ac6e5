// Private to sheet/: the table of the dialect's own functions (for the compiler)
// and the evaluator's stack items and context (for the functions).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/Formula.h"

namespace tavo::sheet_detail {

enum TFunctionId : uint8_t {
    fnSum, fnAverage, fnMin, fnMax, fnCount, fnCountA,
    fnRound, fnAbs, fnInt, fnMod,
    fnIf, fnAnd, fnOr, fnNot,
    fnSumIf, fnCountIf, fnVLookup, fnConcat,
    // The formula language's own functions.
    fnTrunc, fnSin, fnCos, fnTan, fnCotan, fnArcSin, fnArcCos, fnArcTan, fnArcCotan, fnSqr, fnSqrt, fnPi,
    fnTrue, fnFalse,
    fnCount_,
};

struct TFunctionInfo {
    std::string_view Name;  // upper case
    TFunctionId Id;
    uint8_t MinArgs;
    uint8_t MaxArgs;
};

// The function of an upper-case name, or null (a host function then).
const TFunctionInfo* FindFunction(std::string_view UpperName);
const TFunctionInfo& FunctionInfo(TFunctionId Id);

// A value on the evaluator's stack: a value, or a range of cells (absolute,
// clamped to the sheet), or a missing argument, or a bare name.
struct TItem {
    TSheetValue V;
    bool IsRange = false;
    bool Missing = false;
    bool IsName = false;  // V.Text is the name
    bool IsRef = false;   // V is the value of a one-cell reference (aggregates treat it as a range)
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Cells read from a range at a time (the runs' buffers live on the heap, so that
// evaluation needs little machine stack).
inline constexpr int32_t ReadRun = 1024;

struct TContext {
    ISheetCellReader& Cells;
    std::deque<std::string>& Texts;  // owns the texts made during one run
    // Buffers of ReadRun entries for the range walks (which never nest).
    std::vector<TSheetValue>& Values;
    std::vector<double>& Numbers;
    std::vector<TSheetValueKind>& Kinds;
    // Keeps S for the rest of the run.
    std::string_view Keep(std::string S) { return Texts.emplace_back(std::move(S)); }
};

// Coercions, as operators use them; each returns the error that stops it, or None.
TSheetError ToNumber(TContext& Ctx, const TItem& X, double& Out);
TSheetError ToBoolean(TContext& Ctx, const TItem& X, bool& Out);
TSheetError ToText(TContext& Ctx, const TItem& X, std::string& Out);
// The value of an item used as one value: a one-cell range is its cell, a larger one "#VALUE!".
TSheetValue Scalar(TContext& Ctx, const TItem& X);
// -1, 0, 1 as spreadsheets order values (numbers < texts < Booleans; texts without
// regard to letter case; empty as 0 or "" beside the other kind).
int CompareValues(const TSheetValue& A, const TSheetValue& B);
// A finite number, or "#NUM!".
TSheetValue NumberResult(double R);

// Calls function Id with Argc items starting at Args.
TSheetValue CallFunction(TContext& Ctx, TFunctionId Id, const TItem* Args, int Argc);

}  // namespace tavo::sheet_detail
