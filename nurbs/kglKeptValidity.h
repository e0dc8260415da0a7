// What a numerics record's owner keeps between edits of its values: the answer of the record's
// full validity check, with the shape of the record (its arrays, their sizes and the degrees)
// the answer was taken on. Per-point operations read the kept answer instead of checking every
// knot and point again; a record whose arrays were replaced no longer has the kept shape and is
// checked afresh, and the owner forgets the answer whenever it writes values in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
class kglKeptValidity {
public:
    using Shape = std::array<std::intptr_t, N>;

    bool Holds(const Shape& shape) const { return known && shape == kept; }
    // Only meaningful while Holds.
    int Answer() const { return answer; }
    int Keep(const Shape& shape, int valid) {
        kept = shape;
        answer = valid;
        known = true;
        return valid;
    }
    void Forget() { known = false; }

private:
    Shape kept{};
    int answer = 0;
    bool known = false;
};
