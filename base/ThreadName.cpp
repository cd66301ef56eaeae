/*
 * Labels the calling thread through pthread, cutting longer names to fifteen bytes plus the
 * terminator.
 */
#include "base/ThreadName.h"

#include <pthread.h>

#include <cstring>

namespace quarn {

void NameThisThread(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

}  // namespace quarn
