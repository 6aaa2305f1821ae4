#include "close_stdout.hpp"
#include <find_minimum/find_minimum.hpp>

#include <cstdio>

int main()
{
    // Fully buffered, so that the line is written when close_stdout flushes
    // it and a failed write is seen there with its reason. Some C libraries
    // (wasi-libc) write a line as soon as it is formatted even to a file,
    // and by the time the stream's error is checked, errno no longer says
    // why it failed.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ));
    const minimiser::search_point start = minimiser::built_in_start;
    find_minimum(start.x, start.y, start.z);
    return close_stdout();
}
