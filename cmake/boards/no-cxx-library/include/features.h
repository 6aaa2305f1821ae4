/* The C++ library headers a Linux cross compiler ships were configured for
   glibc, and name glibc's <features.h> and its version test; picolibc has
   neither, and is no glibc of any version. */
#ifndef FIND_MINIMUM_FEATURES_H
#define FIND_MINIMUM_FEATURES_H
#include <sys/features.h>
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
#endif
