// What a program needs beyond picolibc to run under a qemu system emulator
// with semihosting (picolibc brings its own vector table, reset code and
// linker script for Arm, AArch64 and RISC-V): standard streams of its own.
// picolibc's semihosting streams all write characters to the debugger
// console, so standard error could not be told from standard output, and a
// failed write would go unseen. These open the console as a host's three streams instead
// (":tt", read, write and append, which qemu maps to its own standard
// input, output and error) and report a write the host refused, with the
// host's reason.
#include <cerrno>
#include <cstdio>

extern "C" {
#include <semihost.h>
}

namespace {

int console(int mode)
{
    return sys_semihost_open(":tt", mode);
}

// Each stream opens its console on first use, as a host's are open at start.
int output()
{
    static const int handle = console(SH_OPEN_W);
    return handle;
}

int error_output()
{
    static const int handle = console(SH_OPEN_A);
    return handle;
}

int input()
{
    static const int handle = console(SH_OPEN_R);
    return handle;
}

// Semihosting's write returns how many bytes it did not write. picolibc's
// own writes do not mark the stream on a failure, so this does, as a
// host's C library would: ferror then says it, and errno why.
int put(char c, FILE* stream, int handle)
{
    if (handle >= 0 && sys_semihost_write(handle, &c, 1) == 0) {
        return static_cast<unsigned char>(c);
    }
    errno = handle >= 0 ? sys_semihost_errno() : EBADF;
    stream->flags |= __SERR;
    return EOF;
}

int put_output(char c, FILE* stream)
{
    return put(c, stream, output());
}

int put_error_output(char c, FILE* stream)
{
    return put(c, stream, error_output());
}

int get_input(FILE* /*stream*/)
{
    char c = 0;
    const int handle = input();
    return handle >= 0 && sys_semihost_read(handle, &c, 1) == 0 ? static_cast<unsigned char>(c) : EOF;
}

FILE output_stream = FDEV_SETUP_STREAM(put_output, nullptr, nullptr, _FDEV_SETUP_WRITE);
FILE error_stream = FDEV_SETUP_STREAM(put_error_output, nullptr, nullptr, _FDEV_SETUP_WRITE);
FILE input_stream = FDEV_SETUP_STREAM(nullptr, get_input, nullptr, _FDEV_SETUP_READ);

} // namespace

// qemu says its console is a terminal whatever its standard streams are, so
// no stream is taken for one: a program that shows progress only to a person
// (the margin tool) then writes none into a file.
extern "C" int isatty(int /*descriptor*/)
{
    errno = ENOTTY;
    return 0;
}

// Declared by picolibc's <stdio.h>; defined here, in place of its own.
FILE* const stdout = &output_stream;
FILE* const stderr = &error_stream;
FILE* const stdin = &input_stream;
