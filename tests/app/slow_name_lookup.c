/* Loaded into the app by the quit test: every host name lookup takes as long as a resolver
 * that does not answer. It creates the file named by SLOW_LOOKUP_MARKER when a lookup
 * begins. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <unistd.h>

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **result)
{
    typedef int (*Lookup)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    const Lookup real = (Lookup)dlsym(RTLD_NEXT, "getaddrinfo");
    const char *marker = getenv("SLOW_LOOKUP_MARKER");
    if (marker) {
        const int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
    sleep(10);
    return real ? real(node, service, hints, result) : EAI_FAIL;
}
