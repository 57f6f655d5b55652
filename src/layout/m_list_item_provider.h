// The rows of a recycling list (MListView): how many there are, a view that
// shows one row, and the return of a row view that left the list.
// Implemented by screens, which typically keep spare row views in an
// ItemViewPool; not owned by the list.
#ifndef WUZO_LAYOUT_M_LIST_ITEM_PROVIDER_H_
#define WUZO_LAYOUT_M_LIST_ITEM_PROVIDER_H_

namespace views {
class View;
}

namespace layout {

class MListItemProvider {
 public:
  virtual int GetCount() = 0;
  // A view showing row `index`, with no parent; the list adds it as a child
  // and measures it with GetHeightForWidth.
  virtual views::View* GetItemView(int index) = 0;
  // `view` left the list and has no parent any more; the provider owns it.
  virtual void ReleaseItemView(views::View* view) = 0;

 protected:
  virtual ~MListItemProvider() = default;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_M_LIST_ITEM_PROVIDER_H_
