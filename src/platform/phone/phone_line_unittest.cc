/*
 * Exercises the line API end to end against a two-device list: version negotiation, opening and
 * closing a line, and handle checks after close and shutdown. Capabilities and general info are
 * read in two steps: a fixed-size probe reports dwNeededSize, then a buffer of that size is
 * filled. The device file it writes replaces whatever the program folder held.
 */
#include "platform/phone/phone_line.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/program_folder.h"

namespace {

TEST(PhoneLineTest, DevicesCapabilitiesAndGeneralInfo) {
  // Device 0 has an empty serial and device 1 has a serial, so index 1 is used for the text
  // checks.
  std::ofstream(platform::DeviceFolder("line") + "/devices")
      << "Modem\t\nCellular Line\t356938035643809\n";
  HLINEAPP app = nullptr;
  DWORD devices = 0;
  DWORD api = 0x20000;
  ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, u"wuzo", &devices, &api, nullptr), 0);
  ASSERT_EQ(devices, 2u);

  DWORD negotiated = 0;
  EXPECT_EQ(lineNegotiateAPIVersion(app, 1, 0x10003, 0x20000, &negotiated, nullptr), 0);
  EXPECT_EQ(negotiated, 0x20000u);
  EXPECT_EQ(lineNegotiateAPIVersion(app, 1, 0x30000, 0x40000, &negotiated, nullptr),
            LINEERR_INCOMPATIBLEAPIVERSION);
  EXPECT_EQ(lineNegotiateAPIVersion(app, 2, 0x10003, 0x20000, &negotiated, nullptr),
            LINEERR_BADDEVICEID);

  // A record big enough for the fixed part only tells the size it needs.
  LINEDEVCAPS small = {};
  small.dwTotalSize = sizeof(small);
  ASSERT_EQ(lineGetDevCaps(app, 1, api, 0, &small), 0);
  // sizeof of a char16_t literal counts the terminator: 14 units, or 28 bytes.
  const DWORD name_bytes = sizeof(u"Cellular Line");
  EXPECT_EQ(small.dwNeededSize, sizeof(LINEDEVCAPS) + name_bytes);
  EXPECT_EQ(small.dwLineNameSize, 0u);
  // A record four bytes short of the fixed part is refused outright rather than sized.
  small.dwTotalSize = sizeof(small) - 4;
  EXPECT_EQ(lineGetDevCaps(app, 1, api, 0, &small), LINEERR_STRUCTURETOOSMALL);

  // The buffer is exactly the needed size, so dwUsedSize must equal it.
  std::vector<char> buffer(sizeof(LINEDEVCAPS) + name_bytes);
  LINEDEVCAPS* caps = reinterpret_cast<LINEDEVCAPS*>(buffer.data());
  caps->dwTotalSize = static_cast<DWORD>(buffer.size());
  ASSERT_EQ(lineGetDevCaps(app, 1, api, 0, caps), 0);
  EXPECT_EQ(caps->dwUsedSize, buffer.size());
  ASSERT_EQ(caps->dwLineNameSize, name_bytes);
  EXPECT_EQ(std::memcmp(buffer.data() + caps->dwLineNameOffset, u"Cellular Line", name_bytes), 0);

  HLINE line = nullptr;
  ASSERT_EQ(lineOpen(app, 1, &line, api, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_DATAMODEM,
                     nullptr),
            0);
  DWORD ext = 0;
  EXPECT_EQ(lineNegotiateExtVersion(app, 1, api, 0x10000, 0x10000, &ext), 0);
  EXPECT_EQ(ext, 0x10000u);
  LINEGENERALINFO probe = {};
  probe.dwTotalSize = sizeof(probe);
  // Thirteen DWORDs with no padding; the probe relies on this fixed size.
  ASSERT_EQ(sizeof(probe), 52u);
  ASSERT_EQ(lineGetGeneralInfo(line, &probe), 0);
  std::vector<char> info_buffer(probe.dwNeededSize);
  LINEGENERALINFO* info = reinterpret_cast<LINEGENERALINFO*>(info_buffer.data());
  info->dwTotalSize = probe.dwNeededSize;
  ASSERT_EQ(lineGetGeneralInfo(line, info), 0);
  ASSERT_EQ(info->dwSerialNumberSize, sizeof(u"356938035643809"));
  EXPECT_EQ(std::memcmp(info_buffer.data() + info->dwSerialNumberOffset, u"356938035643809",
                        info->dwSerialNumberSize),
            0);

  EXPECT_EQ(lineClose(line), 0);
  // A second close finds no entry for the handle.
  EXPECT_EQ(lineClose(line), LINEERR_INVALLINEHANDLE);
  EXPECT_EQ(lineGetGeneralInfo(line, info), LINEERR_INVALLINEHANDLE);
  EXPECT_EQ(lineShutdown(app), 0);
  // The application handle is gone after shutdown, even though the device file still lists device
  // 1.
  EXPECT_EQ(lineGetDevCaps(app, 1, api, 0, caps), LINEERR_INVALAPPHANDLE);
}

}  // namespace
