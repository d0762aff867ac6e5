/*
 * Allocates, fills and frees the single heap block that copies of a text share: counter and length
 * in front, then the characters and a closing NUL.
 */
#include "platform/runtime/Text.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace tavo {

std::ostream& operator<<(std::ostream& Out, const TText& T) { return Out << T.view(); }

void TText::assign(std::string_view s) {
    // The old pointer is dropped without a release, so call this only on a text that holds no
    // buffer, as the constructors do.
    rep_ = nullptr;
    if (s.empty()) return;
    if (s.size() > std::numeric_limits<uint32_t>::max() - sizeof(Rep) - 1) throw std::length_error("TText: text too long");
    void* mem = std::malloc(sizeof(Rep) + s.size() + 1);
    if (!mem) throw std::bad_alloc();
    Rep* r = static_cast<Rep*>(mem);
    r->refs = 1;
    r->length = static_cast<uint32_t>(s.size());
    std::memcpy(r->chars(), s.data(), s.size());
    r->chars()[s.size()] = '\0';
    rep_ = r;
}

void TText::release() noexcept {
    if (rep_ && --rep_->refs == 0) std::free(rep_);
    rep_ = nullptr;
}

std::string operator+(const TText& a, std::string_view b) {
    std::string r(a.view());
    r += b;
    return r;
}

std::string operator+(std::string_view a, const TText& b) {
    std::string r(a);
    r += b.view();
    return r;
}

}  // namespace tavo
