// The scanner runtime: reading lines, pushback and the longest-match loop.
//
// Scan: start state → record the rules accepting in each state entered → read
// and follow transitions while the automaton can grow the match → pop the
// match stack to the latest non-empty match → give back what lies beyond it.
#include "expr/LexLib.h"

#include <string>

#include "platform/runtime/Encoding.h"

namespace tavo {

namespace {

// Writes the UTF-8 form of Text into Out, at most Capacity bytes; a character
// that does not fit whole is cut like the rest of the line. Unpaired surrogates
// become U+FFFD. Only the bytes that fit are produced, so a huge line costs no
// more than a short one.
int EncodeLine(std::u16string_view Text, char* Out, int Capacity) {
    int n = 0;
    for (size_t i = 0; i < Text.size() && n < Capacity;) {
        char bytes[4];
        int len = EncodeUtf8(NextCodePoint(Text, i), bytes);
        for (int k = 0; k < len && n < Capacity; ++k) Out[n++] = bytes[k];
    }
    return n;
}

bool IsBlankOrControl(char16_t C) { return C <= u' '; }

}  // namespace

TLexLib::TLexLib() { Reset(); }

std::u16string_view TLexLib::InputText() const {
    return std::u16string_view(input_).substr(inputPos_, inputEnd_ - inputPos_);
}

void TLexLib::SetInputText(std::u16string Text) {
    // A parse that was rejected or raised leaves the rest of its line behind;
    // a new text must not be read after it.
    Reset();
    input_ = std::move(Text);
    inputPos_ = 0;
    inputEnd_ = input_.size();
}

void TLexLib::Reset() {
    lineLength_ = 0;
    pushbackCount_ = 0;
    textLength_ = 0;
    matchCount_ = 0;
    lineNumber_ = 0;
    column_ = 0;
    for (auto& len : matchLength_) len = 0;
}

void TLexLib::NextLine() {
    std::u16string_view rest = InputText();
    size_t cr = rest.find(u'\r');
    std::u16string_view line = cr == std::u16string_view::npos ? rest : rest.substr(0, cr);
    lineLength_ = EncodeLine(line, line_, MaxLine);
    if (cr == std::u16string_view::npos) {
        input_.clear();
        inputPos_ = inputEnd_ = 0;
    } else {
        // The rest loses its leading and trailing blanks and control
        // characters, which drops the line feed of a CR LF pair.
        inputPos_ += cr + 1;
        while (inputEnd_ > inputPos_ && IsBlankOrControl(input_[inputEnd_ - 1])) --inputEnd_;
        while (inputPos_ < inputEnd_ && IsBlankOrControl(input_[inputPos_])) ++inputPos_;
        if (inputPos_ == inputEnd_) {
            input_.clear();
            inputPos_ = inputEnd_ = 0;
        }
    }
    ++lineNumber_;
    column_ = 1;
    // The line reversed above a line feed: read in order, the line feed last.
    pushback_[0] = '\n';
    for (int i = 0; i < lineLength_; ++i) pushback_[1 + i] = line_[lineLength_ - 1 - i];
    pushbackCount_ = lineLength_ + 1;
}

int TLexLib::ReadChar() {
    if (pushbackCount_ == 0 && inputPos_ < inputEnd_) NextLine();
    if (pushbackCount_ == 0) return EndOfInput;
    ++column_;
    return static_cast<unsigned char>(pushback_[--pushbackCount_]);
}

void TLexLib::UnreadChar(char C) {
    if (pushbackCount_ == MaxPushback) FatalScanError("input buffer overflow");
    pushback_[pushbackCount_++] = C;
    --column_;
}

void TLexLib::Echo(char C) {
    if (C == '\n') OutputText += u'\r';
    OutputText += static_cast<char16_t>(static_cast<unsigned char>(C));
}

void TLexLib::FatalScanError(std::string_view Msg) {
    throw EScanError("LexLib: " + std::string(Msg));
}

void TLexLib::PushMatch(int Rule) {
    if (Rule < 1 || Rule > MaxRules) FatalScanError("too many rules");
    if (matchCount_ == MaxMatches) FatalScanError("match stack overflow");
    matchLength_[Rule] = static_cast<int16_t>(textLength_);
    matchStack_[matchCount_++] = static_cast<uint16_t>(Rule);
}

int TLexLib::Scan(const TLexAutomaton& A) {
    for (;;) {
        textLength_ = 0;
        matchCount_ = 0;
        int state = A.StartState;
        for (;;) {
            const TLexState& info = A.States[state];
            // Lowest rule number pushed last, so it is popped first.
            for (int k = info.AcceptCount - 1; k >= 0; --k) PushMatch(info.Accepts[k]);
            if (!info.HasTransitions) break;
            int c = ReadChar();
            if (c == EndOfInput) break;
            if (textLength_ == MaxText) FatalScanError("yytext overflow");
            text_[textLength_++] = static_cast<char>(c);
            int next = A.Transitions[state * A.ClassCount + A.CharClass[c]];
            if (next < 0) break;
            state = next;
        }
        // The latest acceptance of a non-empty text is the longest match.
        while (matchCount_ > 0) {
            int rule = matchStack_[--matchCount_];
            int length = matchLength_[rule];
            if (length > 0) {
                while (textLength_ > length) UnreadChar(text_[--textLength_]);
                return rule;
            }
        }
        // No rule matched: pass one character through to OutputText.
        while (textLength_ > 0) UnreadChar(text_[--textLength_]);
        int c = ReadChar();
        if (c == EndOfInput) {
            Reset();
            return 0;
        }
        Echo(static_cast<char>(c));
    }
}

}  // namespace tavo
