#pragma once

// The exact bits of doubles, as integers shown in hex: two doubles are the
// same value exactly when these are equal (the sign of zero included). Read
// through memcpy, never through printf's %a: a C library without it (newlib's
// prints "a" for every value) would make every comparison of such texts pass.

#include <find_minimum/coordinate_search.hpp>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string bits(double v)
{
    std::uint64_t b = 0;
    static_assert(sizeof b == sizeof v);
    std::memcpy(&b, &v, sizeof b);
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(16) << b;
    return text.str();
}

inline std::string bits(const minimiser::search_point& p)
{
    return bits(p.x) + " " + bits(p.y) + " " + bits(p.z);
}

} // namespace testing_support
