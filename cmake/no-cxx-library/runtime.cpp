// The part of a C++ library's runtime that the library's headers call into
// and the program and the check use, for a platform with no C++ library
// built for it: allocation for std::string, and the functions its members
// call to throw. The code is built without exceptions, so each failure is
// said on standard error and ends the program, as an uncaught exception
// would.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    static_cast<void>(std::fputs("terminate called: ", stderr));
    static_cast<void>(std::fputs(what, stderr));
    static_cast<void>(std::fputc('\n', stderr));
    std::abort();
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    fail("std::bad_alloc");
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): libstdc++'s own names
namespace std {

[[noreturn]] void __throw_bad_alloc()
{
    fail("std::bad_alloc");
}

[[noreturn]] void __throw_bad_array_new_length()
{
    fail("std::bad_array_new_length");
}

[[noreturn]] void __throw_length_error(const char* what)
{
    fail(what);
}

[[noreturn]] void __throw_logic_error(const char* what)
{
    fail(what);
}

[[noreturn]] void __throw_out_of_range(const char* what)
{
    fail(what);
}

[[noreturn]] void __throw_out_of_range_fmt(const char* format, ...)
{
    fail(format);
}

} // namespace std
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

extern "C" {

// A pure virtual function called through a half-built object.
[[noreturn]] void __cxa_pure_virtual() // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
{
    fail("pure virtual method called");
}

} // extern "C"
