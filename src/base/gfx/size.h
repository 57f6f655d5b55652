// A width and a height in pixels. Never negative: every way of setting them
// stores 0 in place of a negative value.
#ifndef WUZO_BASE_GFX_SIZE_H_
#define WUZO_BASE_GFX_SIZE_H_

namespace gfx {

class Size {
 public:
  Size() = default;
  Size(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // A negative value is stored as 0 (and fails a debug check).
  void set_width(int width);
  void set_height(int height);
  void SetSize(int width, int height) {
    set_width(width);
    set_height(height);
  }

  bool IsEmpty() const { return width_ == 0 || height_ == 0; }

  bool operator==(const Size& other) const {
    return width_ == other.width_ && height_ == other.height_;
  }
  bool operator!=(const Size& other) const { return !(*this == other); }

 private:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace gfx

#endif  // WUZO_BASE_GFX_SIZE_H_
