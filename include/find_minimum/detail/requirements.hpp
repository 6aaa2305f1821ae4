#pragma once

// What every public header needs of the compiler, said once and in one line
// each: without it a consumer would meet a cascade of errors from inside the
// headers instead of the reason. Each header compiles its body only when
// FIND_MINIMUM_REQUIREMENTS_MET is 1, so the line below is the only error.

// MSVC keeps __cplusplus at 199711L unless /Zc:__cplusplus is given; its
// _MSVC_LANG says the language level in force.
#if defined(_MSVC_LANG)
#define FIND_MINIMUM_CPLUSPLUS _MSVC_LANG
#else
#define FIND_MINIMUM_CPLUSPLUS __cplusplus
#endif

#if FIND_MINIMUM_CPLUSPLUS < 201703L
#error "find_minimum needs C++17 or later: compile with -std=c++17 (MSVC: /std:c++17)"
#define FIND_MINIMUM_REQUIREMENTS_MET 0
#elif defined(__FAST_MATH__) || defined(_M_FP_FAST)
// The search's decisions are comparisons of values rounded as IEEE 754
// defines; fast-math lets the compiler reassociate, contract and assume away
// what those comparisons rest on, and so change the point reached.
#error                                                                                                                 \
    "find_minimum cannot be compiled with -ffast-math (MSVC: /fp:fast): the search's decisions rest on IEEE arithmetic"
#define FIND_MINIMUM_REQUIREMENTS_MET 0
#else
#define FIND_MINIMUM_REQUIREMENTS_MET 1
#endif

// Every name of the library is in namespace minimiser, and in an inline
// namespace named for the major version within it. The search is a template
// instantiated in callers' code, so two libraries built against different
// major versions could otherwise meet in one program and silently share one
// of their definitions; with the version in every mangled name, a caller
// built against one and linked with the other fails to link instead.
#define FIND_MINIMUM_BEGIN_NAMESPACE                                                                                   \
    namespace minimiser {                                                                                              \
    inline namespace v4 {
#define FIND_MINIMUM_END_NAMESPACE                                                                                     \
    }                                                                                                                  \
    }
