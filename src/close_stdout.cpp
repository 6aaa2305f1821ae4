#include "close_stdout.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int write_failed(const char* program, int error)
{
    // If standard error is gone too there is no one left to tell; the exit
    // status still says it.
    if (error != 0) {
        static_cast<void>(std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error)));
    } else {
        static_cast<void>(std::fprintf(stderr, "%s: write error\n", program));
    }
    return 1;
}

} // namespace

int close_stdout(const char* program)
{
    // A buffered write fails only when it is flushed, and a sticky error from
    // an earlier implicit flush shows only in ferror: both are checked, or a
    // line lost on a full disk or a closed descriptor would exit as success.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return write_failed(program, errno);
    }
    // Some devices report a deferred write error only on close.
    if (std::fclose(stdout) != 0) {
        return write_failed(program, errno);
    }
    return 0;
}
