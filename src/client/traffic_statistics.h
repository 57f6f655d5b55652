// TrafficStatistics: the data-traffic counters of the traffic page, kept in
// the settings table. Nothing in the program adds to them; they are read and
// reset only. No fields: any instance reads the same counters.
#ifndef WUZO_TRAFFIC_STATISTICS_H_
#define WUZO_TRAFFIC_STATISTICS_H_

class TrafficStatistics {
 public:
  // Each out-pointer that is not null receives its counter.
  void GetTotal(double* sent, double* received);
  void GetToday(double* sent, double* received);
  // Writes 0 to the four counters, today's first.
  void Reset();
};

#endif  // WUZO_TRAFFIC_STATISTICS_H_
