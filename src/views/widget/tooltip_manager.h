// TooltipManager: what a view tells its widget's tooltip support when the
// views under the pointer change. No tooltip is ever displayed.
#ifndef WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_
#define WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_

namespace views {

class TooltipManager {
 public:
  virtual ~TooltipManager() = default;
  virtual void UpdateTooltip() = 0;
};

}  // namespace views

#endif  // WUZO_VIEWS_WIDGET_TOOLTIP_MANAGER_H_
