/*
 * Emulates the telephony line API over a device list file. lineInitializeEx reads the list into a
 * per-application copy and hands out a numeric handle. The negotiate and capability calls check a
 * device index against that copy, and lineOpen copies one device into an open-line table that
 * lineGetGeneralInfo reads. Every API call takes g_lock, which guards both tables and the shared
 * handle counter; lineInitializeEx reads the file before it takes the lock. lineShutdown and
 * lineClose drop only their own table's entry, so an open line keeps answering after its
 * application shuts down.
 */
#include "platform/phone/phone_line.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/file_name_mapping.h"
#include "platform/kernel/program_folder.h"

namespace {

const DWORD kApiLow = 0x10003;
const DWORD kApiHigh = 0x20000;
const DWORD kExtVersion = 0x10000;

struct LineDevice {
  std::u16string name;
  std::u16string serial;
};

// Each application owns the list as it was read at its initialisation, so later changes to the
// file are not seen through its handle.
struct LineApp {
  std::vector<LineDevice> devices;
};

std::mutex g_lock;
std::map<uintptr_t, LineApp> g_apps;
std::map<uintptr_t, LineDevice> g_lines;  // open line -> its device
// One counter numbers both application and line handles, starting at 1 so no handle is null. It is
// only read and bumped under g_lock.
uintptr_t g_next_handle = 1;

// Reads device/line/devices, writing the default phone first when missing.
bool LoadDevices(std::vector<LineDevice>* devices) {
  const std::string path = platform::DeviceFolder("line") + "/devices";
  std::ifstream in(path);
  // A missing file gets one line with a 15-digit random serial, so later loads in this run and in
  // later runs see the same serial.
  if (!in.is_open()) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string serial;
    for (int i = 0; i < 15; ++i) serial += static_cast<char>('0' + random() % 10);
    std::ofstream(path) << "Cellular Line\t" << serial << "\n";
    // The file just written is reopened so the default device is parsed like any other line.
    in.open(path);
  }
  std::string line;
  while (std::getline(in, line)) {
    // Empty lines are not devices, so device indices count only non-empty lines.
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    LineDevice device;
    device.name = platform::Utf8ToUtf16(line.substr(0, tab));
    // A line without a tab is a name with an empty serial; "Modem" followed by a tab likewise
    // gives an empty serial.
    if (tab != std::string::npos) device.serial = platform::Utf8ToUtf16(line.substr(tab + 1));
    devices->push_back(device);
  }
  // Success means the read stopped at end of file rather than on a stream error.
  return !in.bad() && in.eof();
}

// The caller must hold g_lock. The pointer is into g_apps and stays valid only until that entry is
// erased.
LineApp* FindApp(HLINEAPP line_app) {
  auto it = g_apps.find(reinterpret_cast<uintptr_t>(line_app));
  return it == g_apps.end() ? nullptr : &it->second;
}

// Lays `texts` out after a record's fixed part of `fixed_size` bytes; each
// text's (size, offset) pair is written through `fields`. Returns the
// needed size; the texts are copied only when the record is big enough.
DWORD PlaceTexts(void* record, DWORD total, DWORD fixed_size,
                 const std::vector<std::pair<const std::u16string*, DWORD*>>& fields) {
  DWORD needed = fixed_size;
  for (const auto& field : fields) {
    // Each text takes its UTF-16 units plus the terminator. "Cellular Line" is 14 units, or 28
    // bytes, so after a 64-byte LINEDEVCAPS the need is 92.
    needed += static_cast<DWORD>((field.first->size() + 1) * sizeof(char16_t));
  }
  // When the record is too small nothing is written, so the size and offset fields keep the zeros
  // the callers set.
  if (needed > total) return needed;
  DWORD offset = fixed_size;
  for (const auto& field : fields) {
    const DWORD bytes = static_cast<DWORD>((field.first->size() + 1) * sizeof(char16_t));
    std::memcpy(static_cast<char*>(record) + offset, field.first->c_str(), bytes);
    // field.second points at a size field whose offset field directly follows it in the record, as
    // dwLineNameSize and dwLineNameOffset do.
    field.second[0] = bytes;
    field.second[1] = offset;
    offset += bytes;
  }
  return needed;
}

}  // namespace

LONG lineInitializeEx(LPHLINEAPP line_app, HINSTANCE, LINECALLBACK, LPCWSTR, LPDWORD num_devs,
                      LPDWORD api_version, LPLINEINITIALIZEEXPARAMS) {
  if (!line_app || !num_devs || !api_version) return LINEERR_INVALPOINTER;
  // Only the lower bound is enforced; a request above kApiHigh is lowered to kApiHigh rather than
  // refused.
  if (*api_version < kApiLow) return LINEERR_INCOMPATIBLEAPIVERSION;
  LineApp app;
  if (!LoadDevices(&app.devices)) return LINEERR_OPERATIONFAILED;
  std::lock_guard<std::mutex> hold(g_lock);
  const uintptr_t handle = g_next_handle++;
  *num_devs = static_cast<DWORD>(app.devices.size());
  if (*api_version > kApiHigh) *api_version = kApiHigh;
  g_apps[handle] = app;
  *line_app = reinterpret_cast<HLINEAPP>(handle);
  return 0;
}

LONG lineShutdown(HLINEAPP line_app) {
  std::lock_guard<std::mutex> hold(g_lock);
  // Open lines of this application stay in g_lines.
  return g_apps.erase(reinterpret_cast<uintptr_t>(line_app)) ? 0 : LINEERR_INVALAPPHANDLE;
}

LONG lineNegotiateAPIVersion(HLINEAPP line_app, DWORD device_id, DWORD api_low, DWORD api_high,
                             LPDWORD api_version, LPLINEEXTENSIONID extension_id) {
  std::lock_guard<std::mutex> hold(g_lock);
  LineApp* app = FindApp(line_app);
  if (!app) return LINEERR_INVALAPPHANDLE;
  if (device_id >= app->devices.size()) return LINEERR_BADDEVICEID;
  if (!api_version) return LINEERR_INVALPOINTER;
  // The two ranges must overlap, and the result is the caller's upper bound capped at kApiHigh.
  // With 0x30000..0x40000, api_low exceeds kApiHigh and the call is refused.
  if (api_high < kApiLow || api_low > kApiHigh) return LINEERR_INCOMPATIBLEAPIVERSION;
  *api_version = api_high < kApiHigh ? api_high : kApiHigh;
  if (extension_id) *extension_id = LINEEXTENSIONID{};
  return 0;
}

LONG lineNegotiateExtVersion(HLINEAPP line_app, DWORD device_id, DWORD, DWORD ext_low,
                             DWORD ext_high, LPDWORD ext_version) {
  std::lock_guard<std::mutex> hold(g_lock);
  LineApp* app = FindApp(line_app);
  if (!app) return LINEERR_INVALAPPHANDLE;
  if (device_id >= app->devices.size()) return LINEERR_BADDEVICEID;
  if (!ext_version) return LINEERR_INVALPOINTER;
  // Only kExtVersion is offered, so the caller's range must contain it.
  if (ext_low > kExtVersion || ext_high < kExtVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
  *ext_version = kExtVersion;
  return 0;
}

LONG lineGetDevCaps(HLINEAPP line_app, DWORD device_id, DWORD, DWORD, LPLINEDEVCAPS caps) {
  std::lock_guard<std::mutex> hold(g_lock);
  LineApp* app = FindApp(line_app);
  if (!app) return LINEERR_INVALAPPHANDLE;
  if (device_id >= app->devices.size()) return LINEERR_BADDEVICEID;
  if (!caps) return LINEERR_INVALPOINTER;
  const DWORD total = caps->dwTotalSize;
  if (total < sizeof(LINEDEVCAPS)) return LINEERR_STRUCTURETOOSMALL;
  // Everything after dwTotalSize is zeroed, so the caller's size survives and unset fields read 0.
  std::memset(reinterpret_cast<char*>(caps) + sizeof(DWORD), 0, sizeof(LINEDEVCAPS) - sizeof(DWORD));
  caps->dwPermanentLineID = device_id;
  caps->dwStringFormat = STRINGFORMAT_UNICODE;
  caps->dwNumAddresses = 1;
  caps->dwMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
  caps->dwNeededSize = PlaceTexts(caps, total, sizeof(LINEDEVCAPS),
                                  {{&app->devices[device_id].name, &caps->dwLineNameSize}});
  // When the record is too small, only the fixed part counts as used, and dwNeededSize tells the
  // caller how much to allocate.
  caps->dwUsedSize = caps->dwNeededSize <= total ? caps->dwNeededSize : sizeof(LINEDEVCAPS);
  return 0;
}

LONG lineOpen(HLINEAPP line_app, DWORD device_id, LPHLINE line, DWORD, DWORD, DWORD_PTR, DWORD,
              DWORD, void*) {
  std::lock_guard<std::mutex> hold(g_lock);
  LineApp* app = FindApp(line_app);
  if (!app) return LINEERR_INVALAPPHANDLE;
  if (device_id >= app->devices.size()) return LINEERR_BADDEVICEID;
  if (!line) return LINEERR_INVALPOINTER;
  // A line handle comes from the same counter as application handles, so it never equals one.
  const uintptr_t handle = g_next_handle++;
  // The line keeps its own copy of the device, independent of the application entry.
  g_lines[handle] = app->devices[device_id];
  *line = reinterpret_cast<HLINE>(handle);
  return 0;
}

LONG lineClose(HLINE line) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_lines.erase(reinterpret_cast<uintptr_t>(line)) ? 0 : LINEERR_INVALLINEHANDLE;
}

LONG lineGetGeneralInfo(HLINE line, LPLINEGENERALINFO info) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_lines.find(reinterpret_cast<uintptr_t>(line));
  if (it == g_lines.end()) return LINEERR_INVALLINEHANDLE;
  if (!info) return LINEERR_INVALPOINTER;
  const DWORD total = info->dwTotalSize;
  if (total < sizeof(LINEGENERALINFO)) return LINEERR_STRUCTURETOOSMALL;
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0,
              sizeof(LINEGENERALINFO) - sizeof(DWORD));
  static const std::u16string kManufacturer = u"wuzo";
  static const std::u16string kModel = u"stand-in modem";
  std::vector<std::pair<const std::u16string*, DWORD*>> texts = {
      {&kManufacturer, &info->dwManufacturerSize}, {&kModel, &info->dwModelSize}};
  // Without a serial, dwSerialNumberSize and its offset stay 0 from the memset. The texts are
  // placed in manufacturer, model, serial order.
  if (!it->second.serial.empty()) texts.push_back({&it->second.serial, &info->dwSerialNumberSize});
  info->dwNeededSize = PlaceTexts(info, total, sizeof(LINEGENERALINFO), texts);
  info->dwUsedSize = info->dwNeededSize <= total ? info->dwNeededSize : sizeof(LINEGENERALINFO);
  return 0;
}
