// Linked into a copy of the program in place of the C library's snprintf: a
// printf built without floating-point support, as newlib-nano's is without
// -u _printf_float, which writes nothing for a floating-point conversion.
// The program must then write nothing to standard output and fail.
#include <cstdarg>
#include <cstddef>

extern "C" int snprintf(char* buffer, std::size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length + 1 < size) {
            buffer[length] = c;
        }
        ++length;
    };
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            put(*at);
            continue;
        }
        // Flags, width and precision, a star taking an int argument.
        for (++at; *at == '-' || *at == '.' || *at == '*' || (*at >= '0' && *at <= '9'); ++at) {
            if (*at == '*') {
                static_cast<void>(va_arg(arguments, int));
            }
        }
        if (*at == 'f') {
            static_cast<void>(va_arg(arguments, double)); // and nothing written for it
        } else if (*at == 's') {
            for (const char* s = va_arg(arguments, const char*); *s != '\0'; ++s) {
                put(*s);
            }
        } else {
            put(*at);
        }
    }
    if (size > 0) {
        buffer[length < size ? length : size - 1] = '\0';
    }
    va_end(arguments);
    return static_cast<int>(length);
}
