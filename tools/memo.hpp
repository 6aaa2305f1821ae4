#pragma once

// The last values of a pure objective, each kept under the exact bits of
// its point.
//
// The search always makes its 1000 sweeps. Once it has settled, each sweep
// evaluates the seven points the one before did (the point and its two
// neighbours along each coordinate), and in a walk each attempt's first
// value is the previous attempt's second: most of a run's evaluations are
// of a point already evaluated. In an emulated arithmetic, or a long double
// made in software, those repeats were most of the tools' time. The value
// at a point does not depend on what was evaluated before it, so a value
// taken from here is the one the objective would compute.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace tools {

template <class Value>
class point_memo {
public:
    // Eight points, the newest replacing the oldest: a settled sweep's
    // seven all stay, so it computes nothing.
    static constexpr std::size_t points = 8;

    // The value at (x, y, z): compute()'s, called only if the point is not
    // among the last eight computed. 0 and -0, or two NaNs of different
    // bits, are different points.
    template <class Compute>
    const Value& at(double x, double y, double z, const Compute& compute)
    {
        const key k{bits(x), bits(y), bits(z)};
        for (slot& s : slots_) {
            if (s.value && s.at == k) {
                return *s.value;
            }
        }
        slot& s = slots_[oldest_];
        oldest_ = (oldest_ + 1) % points;
        s.value.emplace(compute());
        s.at = k;
        return *s.value;
    }

private:
    struct key {
        std::uint64_t x, y, z;
        friend bool operator==(const key& a, const key& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    };
    struct slot {
        key at{};
        std::optional<Value> value;
    };

    static std::uint64_t bits(double d)
    {
        static_assert(sizeof(double) == sizeof(std::uint64_t), "a double is 64 bits");
        std::uint64_t b = 0;
        std::memcpy(&b, &d, sizeof b);
        return b;
    }

    std::array<slot, points> slots_{};
    std::size_t oldest_ = 0;
};

// f, an objective f(x, y, z), with its values kept by point: a callable the
// search can take in its place.
template <class F>
auto kept_by_point(F f)
{
    using value = std::decay_t<std::invoke_result_t<F&, double, double, double>>;
    return [f, memo = point_memo<value>{}](double x, double y, double z) mutable {
        return memo.at(x, y, z, [&] { return f(x, y, z); });
    };
}

} // namespace tools
