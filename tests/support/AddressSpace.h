#pragma once

// Running out of memory for real: a process limits its own address space to what it already
// has plus a margin, so that the next large allocation fails. Only for a child process, and
// not under AddressSanitizer, which reserves far more address space than such a limit leaves.

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace quorvane::testing {

// The process's virtual memory size in KiB, or -1.
inline long virtualMemoryKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7));
    return -1;
}

// Limits the address space to the present size plus `marginKiB`; false when it cannot.
inline bool limitAddressSpace(long marginKiB) {
    const long size = virtualMemoryKiB();
    if (size < 0)
        return false;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(size + marginKiB) * 1024;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace quorvane::testing
