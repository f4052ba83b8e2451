// Sets of enumeration values, as the class library's set types
// (`TAnchors`, `TFontStyles`, grid options). A set holds up to 64 values of
// an enumeration whose values are 0..63; its bits are what the form files
// and the property functions exchange (bit i = value i).
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> values) {
    for (E v : values) Bits |= Bit(v);
  }

  static constexpr Set FromBits(uint64_t bits) {
    Set s;
    s.Bits = bits;
    return s;
  }
  constexpr uint64_t ToBits() const { return Bits; }

  constexpr bool Contains(E v) const { return (Bits & Bit(v)) != 0; }
  constexpr bool Empty() const { return Bits == 0; }

  // Include and exclude, as the platform's `<<` and `>>` on sets.
  constexpr Set& operator<<(E v) {
    Bits |= Bit(v);
    return *this;
  }
  constexpr Set& operator>>(E v) {
    Bits &= ~Bit(v);
    return *this;
  }
  constexpr Set& Include(E v) { return *this << v; }
  constexpr Set& Exclude(E v) { return *this >> v; }
  constexpr void Clear() { Bits = 0; }

  friend constexpr Set operator+(Set a, Set b) { return FromBits(a.Bits | b.Bits); }
  friend constexpr Set operator-(Set a, Set b) { return FromBits(a.Bits & ~b.Bits); }
  friend constexpr Set operator*(Set a, Set b) { return FromBits(a.Bits & b.Bits); }
  constexpr Set& operator+=(Set b) {
    Bits |= b.Bits;
    return *this;
  }
  constexpr Set& operator-=(Set b) {
    Bits &= ~b.Bits;
    return *this;
  }
  constexpr Set& operator*=(Set b) {
    Bits &= b.Bits;
    return *this;
  }
  friend constexpr bool operator==(Set a, Set b) = default;

 private:
  static constexpr uint64_t Bit(E v) {
    auto i = static_cast<uint64_t>(v);
    return i < 64 ? uint64_t(1) << i : 0;
  }
  uint64_t Bits = 0;
};
