// The exception classes of the run-time library. Every error the grid and the
// formula evaluator raise derives from Exception, which carries the message text.
#pragma once

#include <exception>
#include <string>

namespace tavo {

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : message_(std::move(Message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    // The class name as a host would print it ("EConvertError").
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

#define TAVO_DECLARE_EXCEPTION(Name, Base)                                     \
    class Name : public Base {                                                 \
    public:                                                                    \
        using Base::Base;                                                      \
        const char* ClassName() const noexcept override { return #Name; }      \
    }

// Text that is not a number, date or time.
TAVO_DECLARE_EXCEPTION(EConvertError, Exception);
// A list accessed outside its items: "List index out of bounds (%d)".
TAVO_DECLARE_EXCEPTION(EListError, Exception);
// Floating-point faults.
TAVO_DECLARE_EXCEPTION(EMathError, Exception);
TAVO_DECLARE_EXCEPTION(EZeroDivide, EMathError);
TAVO_DECLARE_EXCEPTION(EInvalidOp, EMathError);
TAVO_DECLARE_EXCEPTION(EOverflow, EMathError);
// Memory could not be had for what was asked: "Out of memory" and what for.
TAVO_DECLARE_EXCEPTION(EOutOfMemory, Exception);
// The system clipboard could not be opened: "Cannot open clipboard".
TAVO_DECLARE_EXCEPTION(EClipboardException, Exception);

// Raises EListError with "List index out of bounds (Index)".
[[noreturn]] void ListIndexError(long long Index);

}  // namespace tavo
