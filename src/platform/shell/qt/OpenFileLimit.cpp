/*
 * Raises the soft open-file limit toward 1024, never past the hard limit, and returns the soft
 * limit then in force, counting an unlimited or unreadable one as 1024.
 */
#include "platform/shell/OpenFileLimit.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

constexpr rlim_t kWanted = 1024;

} // namespace

unsigned long RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return kWanted; // nothing known: nothing to complain about either
    // Example: a hard limit of 512 gives 512; a hard limit of 4096 or an unlimited one gives 1024.
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(kWanted, limit.rlim_max);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? kWanted : static_cast<unsigned long>(limit.rlim_cur);
}
