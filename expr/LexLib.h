// TLexLib: the scanner runtime of the formula evaluator.
//
// It owns everything a table-driven scanner needs that is not specific to one
// language: the input text cut into lines, the pushback buffer, the text of the
// token being matched and the longest-match bookkeeping. A language supplies a
// TLexAutomaton (byte classes, transitions, accepting rules per state) and the
// actions of its rules (expr/Expr.h). All buffers are fixed arrays inside the
// object, so scanning never allocates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/Exceptions.h"

namespace tavo {

// A fatal scanner error ("LexLib: yytext overflow", ...). The scanner raises it
// instead of ending the process, so a host survives any formula.
TAVO_DECLARE_EXCEPTION(EScanError, Exception);

// One state of a scanner automaton.
struct TLexState {
    static constexpr int MaxAccepts = 4;
    uint8_t AcceptCount = 0;        // number of rules that accept in this state
    uint8_t Accepts[MaxAccepts] = {};  // their numbers (1 .. 256), ascending
    bool HasTransitions = false;    // false: the longest match cannot grow from here
};

// A deterministic automaton over bytes. Rules are numbered from 1 in priority
// order: among matches of equal length the lowest number wins.
struct TLexAutomaton {
    const uint8_t* CharClass = nullptr;   // 256 entries: byte -> class
    int ClassCount = 0;
    const int8_t* Transitions = nullptr;  // [state * ClassCount + class]; -1 = no transition
    const TLexState* States = nullptr;
    int StartState = 0;
};

class TLexLib {
public:
    static constexpr int MaxLine = 255;       // bytes of one input line; the rest is cut off
    static constexpr int MaxText = 255;       // bytes of one token
    static constexpr int MaxPushback = 2048;  // characters still to be read
    static constexpr int MaxRules = 256;
    static constexpr int MaxMatches = 1024;   // pending matches of one token
    static constexpr int EndOfInput = -1;     // ReadChar at the end; a NUL byte is an ordinary character

    TLexLib();

    // The text not yet handed to the scanner. Setting it resets the scanner and
    // starts reading from the text's beginning, also after a parse that stopped
    // midway; the text is consumed line by line (a line ends at a carriage return).
    std::u16string_view InputText() const;
    void SetInputText(std::u16string Text);

    // Characters that no rule matched are appended here (a line feed as CR LF);
    // the parser leaves the formula's result text here.
    std::u16string OutputText;

    // The next input byte (0 .. 255), or EndOfInput. Fetches the next line of
    // InputText when the pushback buffer is empty.
    int ReadChar();
    // Gives one character back to the input; it is read again next.
    void UnreadChar(char C);
    // Appends a character to OutputText (a line feed as carriage return + line feed).
    void Echo(char C);
    [[noreturn]] void FatalScanError(std::string_view Msg);
    // Line number 0, empty line, pushback and token buffers. InputText and
    // OutputText are kept.
    void Reset();

    // Matches the next token with the automaton: returns the number of the rule
    // that matched the longest text (the lowest number among equally long
    // matches; never a match of the empty text), with TokenText() holding that
    // text and the rest given back. Returns 0 at the end of the input, after
    // resetting the scanner.
    int Scan(const TLexAutomaton& Automaton);

    std::string_view TokenText() const { return {text_, static_cast<size_t>(textLength_)}; }
    std::string_view LineBuffer() const { return {line_, static_cast<size_t>(lineLength_)}; }
    int LineNumber() const { return lineNumber_; }
    int Column() const { return column_; }

private:
    void NextLine();
    void PushMatch(int Rule);

    // Input: the whole text and the part not yet read, [inputPos_, inputEnd_).
    // Consuming moves the indices instead of erasing from the front, so a text
    // of many short lines is read in linear time.
    std::u16string input_;
    size_t inputPos_ = 0;
    size_t inputEnd_ = 0;

    char line_[MaxLine];            // the current line in UTF-8, cut to MaxLine bytes
    int lineLength_ = 0;
    char pushback_[MaxPushback];    // characters still to be read, the next one on top
    int pushbackCount_ = 0;
    char text_[MaxText];            // the token being matched
    int textLength_ = 0;
    int16_t matchLength_[MaxRules + 1];  // per rule: text length at its last acceptance
    uint16_t matchStack_[MaxMatches];    // accepting rules of this token, latest on top
    int matchCount_ = 0;
    int lineNumber_ = 0;
    int column_ = 0;
};

}  // namespace tavo
