#include "platform/phone/conn_mgr.h"

#include <atomic>
#include <cstring>

#include "platform/kernel/event.h"

namespace platform {

bool StandInConnectionBackend::IsReady() { return true; }

// The caller's vector is appended to, not cleared; the entry's type stays at its default 0.
bool StandInConnectionBackend::QueryConnections(std::vector<Connection>* connections) {
  Connection up;
  up.status = CONNMGR_STATUS_CONNECTED;
  up.has_addresses = true;
  connections->push_back(up);
  return true;
}

HRESULT StandInConnectionBackend::MapUrl(const std::u16string&, GUID*, DWORD*) { return E_FAIL; }

HRESULT StandInConnectionBackend::Connect(const CONNMGR_CONNECTIONINFO&, HANDLE*) {
  return E_FAIL;
}

HRESULT StandInConnectionBackend::Release(HANDLE, LONG) { return S_OK; }

HRESULT StandInConnectionBackend::Destination(int, CONNMGR_DESTINATION_INFO*) { return E_FAIL; }

namespace {

StandInConnectionBackend g_stand_in;
std::atomic<ConnectionManagerBackend*> g_backend{&g_stand_in};

ConnectionManagerBackend* Backend() { return g_backend.load(std::memory_order_acquire); }

}  // namespace

ConnectionManagerBackend* SetConnectionManagerBackend(ConnectionManagerBackend* backend) {
  return g_backend.exchange(backend ? backend : &g_stand_in, std::memory_order_acq_rel);
}

}  // namespace platform

HANDLE ConnMgrApiReadyEvent() {
  // A manual-reset event, created already signalled when the backend is ready and unsignalled
  // otherwise; nothing in this file signals it afterwards.
  return CreateEventW(nullptr, TRUE, platform::Backend()->IsReady() ? TRUE : FALSE, nullptr);
}

HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* size) {
  if (!size) return E_INVALIDARG;
  std::vector<platform::ConnectionManagerBackend::Connection> connections;
  if (!platform::Backend()->QueryConnections(&connections)) return E_FAIL;
  // Each entry is followed by its address record, all in the caller's buffer;
  // the step is rounded up so every following entry stays aligned.
  const size_t kAlign = alignof(CONNMGR_CONNECTION_DETAILED_STATUS);
  // Entry plus address record, rounded up to the alignment. Example: with 8-byte alignment, 100 +
  // 4 = 104 stays 104, while 105 would round to 112.
  const size_t kEntry =
      (sizeof(CONNMGR_CONNECTION_DETAILED_STATUS) + sizeof(CONNMGR_IP_ADDRESSES) + kAlign - 1) /
      kAlign * kAlign;
  // With no connections, needed is 0, so even a null buffer gets the too-small result with size 0.
  const DWORD needed = static_cast<DWORD>(kEntry * connections.size());
  if (!buffer || *size < needed) {
    *size = needed;
    return CONNMGR_E_BUFFER_TOO_SMALL;
  }
  BYTE* base = reinterpret_cast<BYTE*>(buffer);
  // Zeroing leaves pNext null on the last entry and pIPAddr null for connections without
  // addresses, and those nulls are what mark the end of the chain and the missing addresses.
  memset(base, 0, needed);
  for (size_t i = 0; i < connections.size(); ++i) {
    auto* entry = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(base + i * kEntry);
    // The address record sits directly after its entry, inside the same kEntry slot.
    auto* addresses = reinterpret_cast<CONNMGR_IP_ADDRESSES*>(entry + 1);
    entry->dwType = connections[i].type;
    entry->dwConnectionStatus = connections[i].status;
    if (connections[i].has_addresses) {
      // Only a count of one is recorded; no address values are written.
      addresses->cIPAddr = 1;
      entry->pIPAddr = addresses;
    }
    // Links point into the caller's buffer, so the chain is valid only while that buffer stays
    // where it is.
    if (i + 1 < connections.size())
      entry->pNext = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(base + (i + 1) * kEntry);
  }
  *size = needed;
  return S_OK;
}

HRESULT ConnMgrMapURL(LPCWSTR url, GUID* network, DWORD* index) {
  if (!url || !network) return E_INVALIDARG;
  DWORD ignored = 0;
  // A null index is redirected to a local, so backends can always write through it.
  return platform::Backend()->MapUrl(url, network, index ? index : &ignored);
}

HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection,
                                       DWORD /*timeout*/, DWORD* status) {
  // cbSize must equal this build's struct size exactly; any other value is rejected.
  if (!info || !connection || info->cbSize != sizeof(CONNMGR_CONNECTIONINFO)) return E_INVALIDARG;
  *connection = nullptr;
  // The handle was nulled just above, so a backend that fails without writing it leaves the caller
  // holding null.
  HRESULT result = platform::Backend()->Connect(*info, connection);
  // Status is derived only from the result: CONNECTED on success, 0 on failure.
  if (status) *status = SUCCEEDED(result) ? CONNMGR_STATUS_CONNECTED : 0;
  return result;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache) {
  return platform::Backend()->Release(connection, cache);
}

HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* info) {
  // Negative indexes stop here, so backends only ever see an index of 0 or more.
  if (!info || index < 0) return E_INVALIDARG;
  return platform::Backend()->Destination(index, info);
}
