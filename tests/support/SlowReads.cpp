// Preloaded into a program under test, makes it read from a slow file system: every read of a
// file whose path contains $QUARN_SLOW_PATH waits $QUARN_SLOW_READ_MS first (as an optical drive
// seeking, or a network share, does). The wait is interruptible like a real slow read.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void WaitIfSlow(int fd)
{
    const char* part = getenv("QUARN_SLOW_PATH");
    const char* ms = getenv("QUARN_SLOW_READ_MS");
    if (!part || !*part || !ms) return;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = '\0';
    if (!strstr(path, part)) return;
    const long wait = atol(ms);
    const timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    WaitIfSlow(fd);
    return real(fd, buffer, count);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void*, size_t, off_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pread64"));
    WaitIfSlow(fd);
    return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void*, size_t, off_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(dlsym(RTLD_NEXT, "pread"));
    WaitIfSlow(fd);
    return real(fd, buffer, count, offset);
}

}  // extern "C"
