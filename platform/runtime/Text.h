// TText: the compact, reference-counted 8-bit text of the run-time library.
//
// One pointer wide. The empty text holds no storage; copies share one buffer
// and bump a counter, so ten million cells that carry the same font name hold
// one copy of it. The text is UTF-8 (this platform's code page). Counting is
// not atomic: a text belongs to the thread that owns its grid.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavo {

class TText {
public:
    TText() noexcept = default;
    TText(std::string_view s) { assign(s); }  // NOLINT: implicit, like the class library's strings
    TText(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT
    TText(const std::string& s) { assign(s); }  // NOLINT
    TText(const TText& o) noexcept : rep_(o.rep_) { if (rep_) ++rep_->refs; }
    TText(TText&& o) noexcept : rep_(o.rep_) { o.rep_ = nullptr; }
    ~TText() { release(); }

    TText& operator=(const TText& o) noexcept {
        Rep* r = o.rep_;  // o may be *this
        if (r) ++r->refs;
        release();
        rep_ = r;
        return *this;
    }
    TText& operator=(TText&& o) noexcept {
        if (this != &o) { release(); rep_ = o.rep_; o.rep_ = nullptr; }
        return *this;
    }
    TText& operator=(std::string_view s) { TText t(s); return *this = std::move(t); }
    TText& operator=(const std::string& s) { return *this = std::string_view(s); }
    TText& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }

    bool empty() const noexcept { return rep_ == nullptr; }
    size_t size() const noexcept { return rep_ ? rep_->length : 0; }
    const char* data() const noexcept { return rep_ ? rep_->chars() : ""; }
    const char* c_str() const noexcept { return data(); }
    std::string_view view() const noexcept { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }  // NOLINT
    operator std::string() const { return str(); }                 // NOLINT

    // How many texts share this buffer (0 for the empty text).
    uint32_t ShareCount() const noexcept { return rep_ ? rep_->refs : 0; }

    friend bool operator==(const TText& a, const TText& b) noexcept { return a.rep_ == b.rep_ || a.view() == b.view(); }
    friend bool operator==(const TText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const TText& a, const char* b) noexcept { return a.view() == std::string_view(b); }
    friend bool operator==(const TText& a, const std::string& b) noexcept { return a.view() == b; }

private:
    struct Rep {
        uint32_t refs;
        uint32_t length;
        char* chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    };
    void assign(std::string_view s);
    void release() noexcept;

    Rep* rep_ = nullptr;
};

static_assert(sizeof(TText) == sizeof(void*));

std::string operator+(const TText& a, std::string_view b);
std::string operator+(std::string_view a, const TText& b);

// The text itself, for diagnostics and test output.
std::ostream& operator<<(std::ostream& Out, const TText& T);

}  // namespace tavo
