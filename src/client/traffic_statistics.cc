#include "client/traffic_statistics.h"

#include <mutex>
#include <string>

#include "client/profile.h"
#include "platform/kernel/clock.h"

namespace {

void Read(const char16_t* sent_key, const char16_t* received_key, double* sent, double* received) {
  Profile* profile = Profile::GetInstance();
  if (sent) *sent = profile->GetDouble(sent_key);
  if (received) *received = profile->GetDouble(received_key);
}

void AddTo(Profile* profile, const char16_t* key, int64_t bytes) {
  profile->SetInt64(key, static_cast<int64_t>(profile->GetDouble(key)) + bytes);
}

std::u16string Today() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  const int date = now.wYear * 10000 + now.wMonth * 100 + now.wDay;
  const std::string text = std::to_string(date);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

void TrafficStatistics::GetTotal(double* sent, double* received) {
  Read(profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED, sent, received);
}

void TrafficStatistics::GetToday(double* sent, double* received) {
  // Counters of an earlier day are not today's, even before the first
  // request of today starts them again.
  const std::u16string date = Profile::GetInstance()->GetString(profile_key::TRAFFIC_TODAY_DATE);
  if (!date.empty() && date != Today()) {
    if (sent) *sent = 0;
    if (received) *received = 0;
    return;
  }
  Read(profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED, sent, received);
}

void TrafficStatistics::Reset() {
  Profile* profile = Profile::GetInstance();
  for (const char16_t* key : {profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED,
                              profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED})
    profile->SetInt(key, 0);
}

void TrafficStatistics::Add(int64_t sent, int64_t received) {
  // Read-modify-write of four rows: two requests ending together must not
  // lose each other's bytes.
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  Profile* profile = Profile::GetInstance();
  const std::u16string today = Today();
  if (profile->GetString(profile_key::TRAFFIC_TODAY_DATE) != today) {
    profile->SetInt(profile_key::TRAFFIC_TODAY_SENT, 0);
    profile->SetInt(profile_key::TRAFFIC_TODAY_RECEIVED, 0);
    profile->SetString(profile_key::TRAFFIC_TODAY_DATE, today);
  }
  AddTo(profile, profile_key::TRAFFIC_TODAY_SENT, sent);
  AddTo(profile, profile_key::TRAFFIC_TODAY_RECEIVED, received);
  AddTo(profile, profile_key::TRAFFIC_TOTAL_SENT, sent);
  AddTo(profile, profile_key::TRAFFIC_TOTAL_RECEIVED, received);
}
