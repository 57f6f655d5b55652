// Points inside the synchronisations at which a test can make the process
// end at once, as a kill or a flat battery would end it there: with
// WUZO_SYNC_EXIT_AT=<point> (or <point>:<n>, the n-th time the point is
// passed) the process ends with kSyncFaultExitCode when it gets there,
// without unwinding, committing or closing anything. Without the variable
// the points do nothing.
#ifndef WUZO_CONTACT_SYNC_FAULT_POINT_H_
#define WUZO_CONTACT_SYNC_FAULT_POINT_H_

namespace contact {

const int kSyncFaultExitCode = 86;

// The points, in the order a run passes them.
extern const char kPointUpdateAnswered[];    // an update's answer, not yet stored
extern const char kPointCreatesMarked[];     // a create batch marked as sent, not sent
extern const char kPointCreatesAnswered[];   // a create batch's answer, not yet stored
extern const char kPointDeletesAnswered[];   // a delete batch's answer, not yet stored
extern const char kPointDownloadStoring[];   // a downloaded contact written, its unit open
extern const char kPointDownloadPhoneDone[]; // a unit's phone items committed, its rows not
extern const char kPointDownloadBatchDone[]; // a download unit committed
extern const char kPointLocalRecord[];       // a phone record taken in by the local run
extern const char kPointRewriteWritten[];    // a left-undone phone rewrite written, its row not

// Ends the process here when WUZO_SYNC_EXIT_AT names `point` and this is
// the pass it counts to. Thread safe.
void SyncFaultPoint(const char* point);

}  // namespace contact

#endif  // WUZO_CONTACT_SYNC_FAULT_POINT_H_
