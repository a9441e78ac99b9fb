// Preloaded into a program under test: every fsync of a preferences file's temporary copy
// first creates the file named by TARNWICK_TEST_WRITE_STARTED and then takes three seconds,
// so that a test can act while a preference write is surely under way.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        const char* started = std::getenv("TARNWICK_TEST_WRITE_STARTED");
        if (started && std::strstr(path, "preferences.json.tmp-")) {
            const int mark = ::open(started, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (mark >= 0) ::close(mark);
            timespec delay{3, 0};
            while (::nanosleep(&delay, &delay) != 0) {
            }
        }
    }
    return real ? real(fd) : 0;
}
