/* The C++ library headers a Linux g++ ships were configured for glibc, and
   test glibc's version with a macro of its <features.h>. This C library is
   no glibc of any version; its own <features.h>, where it has one (musl),
   or <sys/features.h> (picolibc) is read as it is. */
#ifndef FIND_MINIMUM_FEATURES_H
#define FIND_MINIMUM_FEATURES_H
#if __has_include_next(<features.h>)
#include_next <features.h>
#else
#include <sys/features.h>
#endif
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
#endif
