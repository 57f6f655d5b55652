// A file or entry name as a log line shows it, whatever bytes it holds.
#ifndef WUZO_UTILS_NAME_FOR_LOG_H_
#define WUZO_UTILS_NAME_FOR_LOG_H_

#include <string>

namespace utils {

// `name` with its control bytes, and every byte past ASCII of a name that
// is not UTF-8, written as "\xNN", so that a log line stays one readable
// line of UTF-8 and names that differ only there stay apart.
std::string NameForLog(const std::string& name);

}  // namespace utils

#endif  // WUZO_UTILS_NAME_FOR_LOG_H_
