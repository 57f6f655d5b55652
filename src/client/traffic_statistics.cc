#include "client/traffic_statistics.h"

#include "client/profile.h"

namespace {

void Read(const char16_t* sent_key, const char16_t* received_key, double* sent, double* received) {
  Profile* profile = Profile::GetInstance();
  if (sent) *sent = profile->GetDouble(sent_key);
  if (received) *received = profile->GetDouble(received_key);
}

}  // namespace

void TrafficStatistics::GetTotal(double* sent, double* received) {
  Read(profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED, sent, received);
}

void TrafficStatistics::GetToday(double* sent, double* received) {
  Read(profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED, sent, received);
}

void TrafficStatistics::Reset() {
  Profile* profile = Profile::GetInstance();
  for (const char16_t* key : {profile_key::TRAFFIC_TODAY_SENT, profile_key::TRAFFIC_TODAY_RECEIVED,
                              profile_key::TRAFFIC_TOTAL_SENT, profile_key::TRAFFIC_TOTAL_RECEIVED})
    profile->SetInt(key, 0);
}
