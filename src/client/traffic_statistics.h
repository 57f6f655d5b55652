// TrafficStatistics: the data-traffic counters of the traffic page, kept in
// the settings table: bytes sent and received today and in total. The HTTP
// layer adds what each request moved; the today counters start again at 0
// on the first addition of a new local day. No fields: any instance reads
// the same counters.
//
// A process keeps what it adds in memory and adds it to the table with the
// first addition a second or more after the oldest it holds, when the
// local day changes, before its own reads of the counters, and when its
// exit manager runs. The table does the adding itself, in one transaction,
// so processes adding at the same time lose nothing. A process that is
// killed loses what it counted since its last addition to the table: the
// requests of its last second, or its last requests when no later one
// came to add them.
//
// Thread safety: every method may be called from any thread.
#ifndef WUZO_TRAFFIC_STATISTICS_H_
#define WUZO_TRAFFIC_STATISTICS_H_

#include <cstdint>

class TrafficStatistics {
 public:
  // Each out-pointer that is not null receives its counter, with what this
  // process has counted so far.
  void GetTotal(double* sent, double* received);
  void GetToday(double* sent, double* received);
  // Writes 0 to the four counters, today's first; what this process had not
  // yet added is dropped with them.
  void Reset();
  // Counts one request's bytes for today's counters and the totals.
  void Add(int64_t sent, int64_t received);
  // Adds what this process has counted to the table now. False when the
  // table could not take it; it stays counted for the next try then.
  bool Flush();
};

#endif  // WUZO_TRAFFIC_STATISTICS_H_
