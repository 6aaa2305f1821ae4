/* The glibc-configured C++ headers name the locale type by glibc's own
   name, __locale_t. musl gives only POSIX's locale_t; picolibc's is a
   pointer to struct __locale_t, whose name C++ finds as it is. */
#include_next <locale.h>
#if !defined(FIND_MINIMUM_LOCALE_H) && !defined(__PICOLIBC__)
#define FIND_MINIMUM_LOCALE_H
typedef locale_t __locale_t;
#endif
