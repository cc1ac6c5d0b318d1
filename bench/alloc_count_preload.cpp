// Loaded with LD_PRELOAD: counts the process's calls to the C allocator and
// writes them, when the process exits normally, to the file named by
// TAMSEL_ALLOC_COUNTS as "malloc calloc realloc free".
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t cb);
void *__libc_calloc(size_t c, size_t cb);
void *__libc_realloc(void *pv, size_t cb);
void __libc_free(void *pv);
}

namespace {

long cMalloc, cCalloc, cRealloc, cFree;

__attribute__((destructor)) void WriteCounts()
{
    const char *pszPath = getenv("TAMSEL_ALLOC_COUNTS");
    if (pszPath == nullptr)
        return;
    char sz[128];
    const int cch = snprintf(sz, sizeof sz, "%ld %ld %ld %ld\n", cMalloc, cCalloc, cRealloc, cFree);
    const int fd = open(pszPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (write(fd, sz, static_cast<size_t>(cch)) < 0) {
        }
        close(fd);
    }
}

} // namespace

extern "C" void *malloc(size_t cb)
{
    ++cMalloc;
    return __libc_malloc(cb);
}
extern "C" void *calloc(size_t c, size_t cb)
{
    ++cCalloc;
    return __libc_calloc(c, cb);
}
extern "C" void *realloc(void *pv, size_t cb)
{
    ++cRealloc;
    return __libc_realloc(pv, cb);
}
extern "C" void free(void *pv)
{
    if (pv != nullptr)
        ++cFree;
    __libc_free(pv);
}
