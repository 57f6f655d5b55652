// TrafficStatistics: the data-traffic counters of the traffic page, kept in
// the settings table: bytes sent and received today and in total. The HTTP
// layer adds what each request moved; the today counters start again at 0
// on the first addition of a new local day. No fields: any instance reads
// the same counters.
//
// Thread safety: additions within one process are serialised; the page's
// reads and resets may run on any thread.
#ifndef WUZO_TRAFFIC_STATISTICS_H_
#define WUZO_TRAFFIC_STATISTICS_H_

#include <cstdint>

class TrafficStatistics {
 public:
  // Each out-pointer that is not null receives its counter.
  void GetTotal(double* sent, double* received);
  void GetToday(double* sent, double* received);
  // Writes 0 to the four counters, today's first.
  void Reset();
  // Adds one request's bytes to today's counters and the totals.
  void Add(int64_t sent, int64_t received);
};

#endif  // WUZO_TRAFFIC_STATISTICS_H_
