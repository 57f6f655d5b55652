// Insets: the widths of a rectangle's four edges, as top, left, bottom, right.
#ifndef WUZO_VIEWS_INSETS_H_
#define WUZO_VIEWS_INSETS_H_

namespace gfx {

class Insets {
 public:
  // All four edges start at 0.
  Insets() = default;
  Insets(int top, int left, int bottom, int right)
      : top_(top), left_(left), bottom_(bottom), right_(right) {}

  int top() const { return top_; }
  int left() const { return left_; }
  int bottom() const { return bottom_; }
  int right() const { return right_; }
  // Width and height are the sums of opposite edges: Insets(1, 2, 3, 4) has width 2 + 4 = 6 and
  // height 1 + 3 = 4.
  int width() const { return left_ + right_; }
  int height() const { return top_ + bottom_; }

  void Set(int top, int left, int bottom, int right) {
    top_ = top;
    left_ = left;
    bottom_ = bottom;
    right_ = right;
  }

  // Two insets are equal only when all four edges match.
  bool operator==(const Insets& other) const {
    return top_ == other.top_ && left_ == other.left_ && bottom_ == other.bottom_ &&
           right_ == other.right_;
  }

 private:
  int top_ = 0;
  int left_ = 0;
  int bottom_ = 0;
  int right_ = 0;
};

}  // namespace gfx

#endif  // WUZO_VIEWS_INSETS_H_
