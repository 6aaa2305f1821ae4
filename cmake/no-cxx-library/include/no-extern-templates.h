/* Read before any other header (-include). The C++ library declares its
   own instantiations of std::string and the streams as extern templates,
   compiled into the library that this platform lacks: without the
   declarations, each program instantiates what it uses itself, from the
   headers alone. */
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
