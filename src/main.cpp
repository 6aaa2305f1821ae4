#include "close_stdout.hpp"
#include "find_minimum.hpp"

#include <cstdio>

int main()
{
    // Fully buffered, so that the line is written when close_stdout flushes
    // it and a failed write is seen there with its reason. Some C libraries
    // (wasi-libc) write a line as soon as it is formatted even to a file,
    // and by the time the stream's error is checked, errno no longer says
    // why it failed.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ));
    find_minimum(-0.2, 0.3, 0.2);
    return close_stdout();
}
