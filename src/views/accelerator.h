// Accelerator: a key code with modifier flags (Event flags: shift 1, control
// 2, alt 4), and AcceleratorTarget, what is told when one is pressed.
#ifndef WUZO_VIEWS_ACCELERATOR_H_
#define WUZO_VIEWS_ACCELERATOR_H_

namespace views {

class Accelerator {
 public:
  Accelerator(int key_code, int modifiers) : key_code_(key_code), modifiers_(modifiers) {}
  virtual ~Accelerator() = default;
  Accelerator(const Accelerator&) = default;
  Accelerator& operator=(const Accelerator&) = default;

  int GetKeyCode() const { return key_code_; }
  int modifiers() const { return modifiers_; }
  bool IsShiftDown() const { return (modifiers_ & 1) != 0; }
  bool IsCtrlDown() const { return (modifiers_ & 2) != 0; }
  bool IsAltDown() const { return (modifiers_ & 4) != 0; }

  bool operator==(const Accelerator& other) const {
    return key_code_ == other.key_code_ && modifiers_ == other.modifiers_;
  }
  bool operator!=(const Accelerator& other) const { return !(*this == other); }
  // Key code first, then the modifier bits.
  bool operator<(const Accelerator& other) const {
    if (key_code_ != other.key_code_) return key_code_ < other.key_code_;
    return modifiers_ < other.modifiers_;
  }

 private:
  int key_code_;
  int modifiers_;
};

class AcceleratorTarget {
 public:
  // True when the accelerator was consumed.
  virtual bool AcceleratorPressed(const Accelerator& accelerator) = 0;
  virtual ~AcceleratorTarget() = default;
};

}  // namespace views

#endif  // WUZO_VIEWS_ACCELERATOR_H_
