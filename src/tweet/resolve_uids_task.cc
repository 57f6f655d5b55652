/*
 * Sorts chosen contacts by whether they have a service uid. Run reads each contact from the store
 * and keeps those that have one. It looks each other one up and files it as resolved, unknown or
 * unreachable. ResolveUidsMessage turns the last two lists into one user message.
 */
#include "tweet/resolve_uids_task.h"

#include <utility>

#include "contact/contact_manager.h"
#include "contact/uid_lookup.h"

namespace wuzo {

ResolveUidsTask::ResolveUidsTask(std::vector<int64_t> chosen_ids,
                                 std::vector<ContactWithData>* resolved,
                                 std::vector<ContactWithData>* not_found,
                                 std::vector<ContactWithData>* unreachable)
    : chosen_ids_(std::move(chosen_ids)),
      resolved_(resolved),
      not_found_(not_found),
      unreachable_(unreachable) {}

void ResolveUidsTask::Run() {
  contact::ContactManager manager;
  for (int64_t id : chosen_ids_) {
    ContactWithData contact;
    // Ids missing from the store are skipped and end up in no list.
    if (!manager.GetContactById(id, &contact))
      continue;
    if (contact.uid_ > 0) {
      resolved_->push_back(contact);
      continue;
    }
    const bool answered = contact::LookUpUid(&manager, &contact);
    // A uid found by the lookup counts as resolved. Otherwise LookUpUid's result tells unknown
    // (the service answered) from unreachable.
    if (contact.uid_ > 0)
      resolved_->push_back(contact);
    else if (answered)
      not_found_->push_back(contact);
    else
      unreachable_->push_back(contact);
  }
}

// For example, unknown A, B and C and one unreachable contact give "A B 等姓名或号码不正确;" followed by
// the network sentence. With at most two unknown contacts, 等 is left out.
std::u16string ResolveUidsMessage(const std::vector<ContactWithData>& not_found,
                                  const std::vector<ContactWithData>& unreachable) {
  std::u16string text;
  if (!not_found.empty()) {
    for (size_t i = 0; i < not_found.size() && i < 2; ++i)
      text += not_found[i].GetDisplayName() + u" ";
    if (not_found.size() > 2)
      text += u"等";
    text += u"姓名或号码不正确";
  }
  if (!unreachable.empty()) {
    if (!not_found.empty())
      text += u";";
    text += u"网络连接错误,部分好友ID无法获得";
  }
  return text;
}

}  // namespace wuzo
