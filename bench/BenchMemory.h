#pragma once
// The process's resident memory, for benchmarks that check memory stays flat over repeated work.
#include <unistd.h>

#include <fstream>

namespace benchmem {

// Resident set size in megabytes (10^6 bytes), read from /proc/self/statm.
inline double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

}  // namespace benchmem
