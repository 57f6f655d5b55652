// NetFlowView: the settings page that shows the data-traffic counters of
// today and in total (client/traffic_statistics.h) and resets them. UI
// thread only.
#ifndef WUZO_SHELL_NET_FLOW_VIEW_H_
#define WUZO_SHELL_NET_FLOW_VIEW_H_

#include <string>

#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Label;
}

namespace shell {

class NetFlowView : public views::View, public views::ButtonListener {
 public:
  NetFlowView();
  ~NetFlowView() override;

  NetFlowView(const NetFlowView&) = delete;
  NetFlowView& operator=(const NetFlowView&) = delete;

  // The four counter lines, today's first, sent before received.
  std::u16string line(int index) const;

  // views::ButtonListener: "delete" resets the counters, "cancel" leaves.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Refresh();

  views::Label* lines_[4] = {};
};

}  // namespace shell

#endif  // WUZO_SHELL_NET_FLOW_VIEW_H_
