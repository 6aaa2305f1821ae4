#include "close_stdout.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace minimiser {

namespace {

// What went wrong, in words. errno says it on POSIX systems. A Windows C
// runtime may fail a write without setting errno (under wine, a write made
// as the line was formatted did), and then the system's own last error is
// the reason; a failure that leaves neither is said to be unknown, so that
// the line keeps its form. No std::string: this is on every run's exit
// path, and nothing else in the program needs the C++ library loaded.
const char* reason(int error)
{
    if (error != 0) {
        return std::strerror(error);
    }
#ifdef _WIN32
    const DWORD code = GetLastError();
    if (code != 0) {
        // Said once, at exit, on the one thread, as strerror's own text is.
        static char text[256];
        DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
        // The system's messages end in ".\r\n"; the diagnostic is one line.
        while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) {
            --length;
        }
        if (length > 0) {
            text[length] = '\0';
        } else {
            static_cast<void>(std::snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(code)));
        }
        return text;
    }
#endif
    return "unknown error";
}

void clear_errors()
{
    errno = 0;
#ifdef _WIN32
    SetLastError(0);
#endif
}

} // namespace

int diagnose(const char* program, const char* what)
{
#ifdef _WIN32
    // One line ends in one line feed here as everywhere, not in "\r\n".
    static_cast<void>(_setmode(_fileno(stderr), _O_BINARY));
#endif
    // If standard error is gone too there is no one left to tell; the exit
    // status still says it.
    static_cast<void>(std::fprintf(stderr, "%s: %s\n", program, what));
    return 1;
}

int write_error(const char* program, int error)
{
    char what[320];
    static_cast<void>(std::snprintf(what, sizeof what, "write error: %s", reason(error)));
    return diagnose(program, what);
}

int close_stdout(const char* program)
{
    // A buffered write fails only when it is flushed, and a sticky error from
    // an earlier implicit flush shows only in ferror: both are checked, or a
    // line lost on a full disk or a closed descriptor would exit as success.
    clear_errors();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return write_error(program, errno);
    }
    // Some devices report a deferred write error only on close.
    if (std::fclose(stdout) != 0) {
        return write_error(program, errno);
    }
    return 0;
}

} // namespace minimiser
