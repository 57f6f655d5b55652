// Told whenever the results of one search session of the contact cache
// change. Called on the thread that changes the cache (the UI thread).
#ifndef WUZO_CONTACT_SEARCH_LISTENER_H_
#define WUZO_CONTACT_SEARCH_LISTENER_H_

namespace contact {

class SearchListener {
 public:
  virtual void OnSearchChanged() = 0;

 protected:
  virtual ~SearchListener() = default;
};

}  // namespace contact

#endif  // WUZO_CONTACT_SEARCH_LISTENER_H_
