// The system calls that GoogleTest, libstdc++ and the tools name and a
// bare-metal C library's semihosting layer lacks: there is no file system
// and no source of entropy, and the callers are told so.
#include <cerrno>
#include <cstddef>

extern "C" {

struct stat;
int mkdir(const char* /*path*/, unsigned /*mode*/)
{
    errno = ENOSYS;
    return -1;
}
int stat(const char* /*path*/, struct stat* /*info*/)
{
    errno = ENOSYS;
    return -1;
}
char* getcwd(char* /*buffer*/, std::size_t /*size*/)
{
    errno = ENOSYS;
    return nullptr;
}
int getentropy(void* /*buffer*/, std::size_t /*length*/)
{
    errno = ENOSYS;
    return -1;
}
#if defined(__PICOLIBC__)
// newlib's semihosting has one; picolibc's does not.
int rename(const char* /*from*/, const char* /*to*/)
{
    errno = ENOSYS;
    return -1;
}
#endif

} // extern "C"
