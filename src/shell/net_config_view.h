// NetConfigView: the settings page on which the user picks the network the
// program connects over: automatic selection or one of the destination
// networks the connection manager knows. The choice is stored as the
// current network's GUID (all zero for automatic). UI thread only.
#ifndef WUZO_SHELL_NET_CONFIG_VIEW_H_
#define WUZO_SHELL_NET_CONFIG_VIEW_H_

#include <vector>

#include "http/connection_manager.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace layout {
class SelectableListView;
}

namespace shell {

class NetConfigView : public views::View, public views::ButtonListener {
 public:
  NetConfigView();
  ~NetConfigView() override;

  NetConfigView(const NetConfigView&) = delete;
  NetConfigView& operator=(const NetConfigView&) = delete;

  layout::SelectableListView* net_list() const { return net_list_; }

  // views::ButtonListener: "save" stores the choice; every button leaves.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  layout::SelectableListView* net_list_ = nullptr;
  std::vector<NetworkDestination> networks_;
};

}  // namespace shell

#endif  // WUZO_SHELL_NET_CONFIG_VIEW_H_
