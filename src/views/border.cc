#include "views/border.h"

#include "gfx_kit/sk_path.h"
#include "views/view.h"

namespace views {

namespace {

class EmptyBorder : public Border {
 public:
  EmptyBorder(int top, int left, int bottom, int right) : insets_(top, left, bottom, right) {}
  void Paint(const View& /*view*/, gfx::Canvas* /*canvas*/) const override {}
  void GetInsets(gfx::Insets* insets) const override { *insets = insets_; }

 private:
  const gfx::Insets insets_;
};

}  // namespace

Border* Border::CreateEmptyBorder(int top, int left, int bottom, int right) {
  return new EmptyBorder(top, left, bottom, right);
}

void Border::GetPath(SkPath* path, const View& view) const {
  gfx::Insets insets;
  GetInsets(&insets);
  path->addRect(SkRect::MakeLTRB(SkIntToScalar(insets.left()), SkIntToScalar(insets.top()),
                                 SkIntToScalar(view.width() - insets.right()),
                                 SkIntToScalar(view.height() - insets.bottom())));
}

}  // namespace views
