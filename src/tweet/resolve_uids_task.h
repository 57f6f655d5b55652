// ResolveUidsTask: makes sure each chosen contact has a service user id
// before a message goes to it. Contacts that have one are taken as they are;
// each of the others is looked up on the service on its own. The contacts end
// up in one of three lists: resolved, not known to the service, or not looked
// up because the request failed. ResolveUidsMessage words the last two lists
// for the user.
//
// The task runs on a worker thread (TaskProgressView) and touches no views;
// the lists are the caller's and must outlive the run.
#ifndef WUZO_TWEET_RESOLVE_UIDS_TASK_H_
#define WUZO_TWEET_RESOLVE_UIDS_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/task.h"
#include "contact/contact.h"

namespace wuzo {

class ResolveUidsTask : public base::Task {
 public:
  // `chosen_ids` are contact ids, taken in the given order. The lists are
  // appended to.
  ResolveUidsTask(std::vector<int64_t> chosen_ids, std::vector<ContactWithData>* resolved,
                  std::vector<ContactWithData>* not_found,
                  std::vector<ContactWithData>* unreachable);

  void Run() override;

 private:
  const std::vector<int64_t> chosen_ids_;
  std::vector<ContactWithData>* resolved_;
  std::vector<ContactWithData>* not_found_;
  std::vector<ContactWithData>* unreachable_;
};

// What to tell the user about the contacts that stayed without a uid; empty
// when every contact was resolved. Names the first two unknown contacts.
std::u16string ResolveUidsMessage(const std::vector<ContactWithData>& not_found,
                                  const std::vector<ContactWithData>& unreachable);

}  // namespace wuzo

#endif  // WUZO_TWEET_RESOLVE_UIDS_TASK_H_
