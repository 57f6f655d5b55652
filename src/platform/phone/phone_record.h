// platform/phone/: stand-ins for the phone's own services under device/: LEDs, sound, the
// phone line, the SMS inbox and the connection manager.
//
// How the phone stand-ins keep what the phone would have shown or played:
// one line per event appended to a file under the program folder's
// device/ folder, so tests and people can read what happened.
#ifndef WUZO_PLATFORM_PHONE_RECORD_H_
#define WUZO_PLATFORM_PHONE_RECORD_H_

#include <string>

namespace platform {

// Appends `text` to DeviceFolder(`sub`)/`file` as one write (other
// processes' appends never interleave with it). False when the file cannot
// be written.
bool AppendToDeviceFile(const std::string& sub, const std::string& file, const std::string& text);

// Appends "<tick count> <line>\n" to DeviceFolder(`sub`)/`file`.
bool AppendPhoneRecord(const std::string& sub, const std::string& file, const std::string& line);

}  // namespace platform

#endif  // WUZO_PLATFORM_PHONE_RECORD_H_
