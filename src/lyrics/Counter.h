#pragma once

#include <compare>
#include <string>

namespace qorv {

// A whole number that may also be unset. Unset counts as 0 in arithmetic and
// comparisons (unset + 1 is 1, unset - 1 is -1, unset equals both 0 and
// unset) and joins a text as the empty text. Used for LineNo, CharNo and
// TimedLineNo, which all start unset.
class Counter {
public:
    constexpr Counter() = default;
    constexpr Counter(int value) // NOLINT(google-explicit-constructor): a counter is used like a number
        : value_(value), set_(true)
    {
    }

    constexpr bool isSet() const { return set_; }
    constexpr int value() const { return value_; } // 0 while unset

    friend constexpr Counter operator+(Counter a, Counter b) { return Counter(a.value_ + b.value_); }
    friend constexpr Counter operator-(Counter a, Counter b) { return Counter(a.value_ - b.value_); }
    constexpr Counter& operator+=(Counter other) { return *this = *this + other; }
    constexpr Counter& operator-=(Counter other) { return *this = *this - other; }

    friend constexpr bool operator==(Counter a, Counter b) { return a.value_ == b.value_; }
    friend constexpr std::strong_ordering operator<=>(Counter a, Counter b) { return a.value_ <=> b.value_; }

    // Decimal text; the empty text while unset.
    std::string toText() const { return set_ ? std::to_string(value_) : std::string(); }

private:
    int value_ = 0;
    bool set_ = false;
};

} // namespace qorv
