#pragma once

// The cyclic coordinate search written a second time, plainly, from the
// method's description alone, as the tests' own oracle: it shares no code
// with the library's search (its loop nest, its line searches, its step),
// so that a fault in the library's control flow cannot be regenerated into
// the predictions table and agree with it there.
//
// From a start, 1000 sweeps, each a line search along z, then y, then x.
// The step is 0.001 * g, g = (3 - sqrt(5)) / 2 rounded to double. A line
// search probes v + step and v - step (F+ first); F+ >= F- walks toward -1,
// else toward +1; it then steps while f at the trial point is strictly
// greater than f one step on, each point formed in long double and rounded
// to double, and a step that leaves the coordinate where it is is none.
// At most `limit` steps in all: the search stops where the next would
// exceed it.

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace plain {

struct run {
    double x, y, z;
    std::uint64_t steps;
    std::uint64_t evaluations;
    std::uint64_t decisions; // FNV-1a over each line search's (steps << 1 | direction is -1), 8 bytes each
    bool stopped_at_limit;
};

// A long double rounded to a double, through memory where the compiler
// keeps values in excess precision.
inline double rounded(long double v)
{
    volatile auto stored = static_cast<double>(v);
    return stored;
}

// f(x, y, z) = x^2 + y^2 + 2z^2 - xy, each operation in long double: x^2,
// y^2, their sum, (2z)z, added, xy, subtracted.
inline long double f(double x, double y, double z)
{
    const auto lx = static_cast<long double>(x);
    const auto ly = static_cast<long double>(y);
    const auto lz = static_cast<long double>(z);
    const long double xx = lx * lx;
    const long double yy = ly * ly;
    long double s = xx + yy;
    const long double zz = (2.0L * lz) * lz;
    s = s + zz;
    const long double xy = lx * ly;
    return s - xy;
}

inline run search(double x, double y, double z, std::uint64_t limit)
{
    const double g = rounded((3.0L - static_cast<long double>(rounded(std::sqrt(5.0L)))) * 0.5L);
    run r{x, y, z, 0, 0, 0xcbf29ce484222325ULL, false};
    double* const coordinates[3] = {&r.z, &r.y, &r.x};
    const auto value = [&r, &coordinates](int along, double v) {
        ++r.evaluations;
        const double saved = *coordinates[along];
        *coordinates[along] = v;
        const long double fv = f(r.x, r.y, r.z);
        *coordinates[along] = saved;
        return fv;
    };
    // f at a point it was computed at before: each walk's first value is f
    // where the line search before it ended, and each attempt's first the
    // attempt before's second. f depends on the point alone, so the value
    // kept is the one computing it again would give (in software long
    // double, under an emulator, most of this search's time); the method
    // still evaluates it, and it is counted.
    const auto again = [&r](long double fv) {
        ++r.evaluations;
        return fv;
    };
    bool known = false;
    long double at_point = 0; // f at (x, y, z) as they stand, once known
    const auto decided = [&r](std::uint64_t word) {
        for (unsigned shift = 0; shift < 64; shift += 8) {
            r.decisions = (r.decisions ^ ((word >> shift) & 0xffU)) * 0x100000001b3ULL;
        }
    };
    for (int sweep = 1; sweep <= 1000 && !r.stopped_at_limit; ++sweep) {
        const std::uint64_t evaluations_before = r.evaluations;
        const std::uint64_t steps_before = r.steps;
        std::uint64_t words[3] = {};
        for (int along = 0; along < 3 && !r.stopped_at_limit; ++along) {
            const double v = *coordinates[along];
            const long double step = 0.001L * static_cast<long double>(g);
            const long double above = value(along, rounded(static_cast<long double>(v) + step));
            const long double below = value(along, rounded(static_cast<long double>(v) - step));
            const int direction = above >= below ? -1 : 1;
            const long double signed_step = static_cast<long double>(direction * 0.001) * static_cast<long double>(g);
            double trial = v;
            std::uint64_t taken = 0;
            long double here = known ? again(at_point) : value(along, trial);
            for (;;) {
                const double next = rounded(static_cast<long double>(trial) + signed_step);
                const long double there = value(along, next);
                if (!(here > there) || !(next < trial || next > trial)) {
                    break;
                }
                if (r.steps == limit) {
                    r.stopped_at_limit = true;
                    break;
                }
                trial = next;
                ++taken;
                ++r.steps;
                here = again(there);
            }
            *coordinates[along] = trial;
            at_point = here;
            known = true;
            words[along] = (taken << 1U) | (direction < 0 ? 1U : 0U);
            decided(words[along]);
        }
        // A sweep that takes no step leaves the point where it was, so every
        // sweep after it is this one again: the same values, the same
        // decisions, as many evaluations. They are counted, not computed.
        if (r.steps == steps_before && !r.stopped_at_limit) {
            const std::uint64_t per_sweep = r.evaluations - evaluations_before;
            for (int same = sweep + 1; same <= 1000; ++same) {
                r.evaluations += per_sweep;
                for (const std::uint64_t word : words) {
                    decided(word);
                }
            }
            break;
        }
    }
    return r;
}

} // namespace plain
