/*
 * Appends text to files under the device folder, each with one O_APPEND write; AppendPhoneRecord
 * prefixes the tick count and ends the line.
 */
#include "platform/phone/phone_record.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"

namespace platform {

bool AppendToDeviceFile(const std::string& sub, const std::string& file, const std::string& text) {
  const std::string path = DeviceFolder(sub) + "/" + file;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The descriptor is closed even after a short write, and a failed close also counts as failure.
  return close(fd) == 0 && ok;
}

bool AppendPhoneRecord(const std::string& sub, const std::string& file, const std::string& line) {
  return AppendToDeviceFile(sub, file, std::to_string(GetTickCount()) + " " + line + "\n");
}

}  // namespace platform
