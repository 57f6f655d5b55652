// CustomElement: a layout element that an upper layer defines. A static
// CustomElement links itself into the process-wide registry when it is
// made; layouts then build its view with the factory and place its child
// elements into it as plain children. Elements of the built-in table win
// over a custom element of the same name.
//
// The upper layer makes its nodes in a function that the program's
// start-up calls: a node alone in a file that nothing else in the program
// refers to is left out of the program by the linker, and its element
// would then be unknown. Registration happens at start-up, before any
// layout is parsed and before other threads run, so the registry is read
// without a lock.
#ifndef WUZO_LAYOUT_CUSTOM_ELEMENT_H_
#define WUZO_LAYOUT_CUSTOM_ELEMENT_H_

#include <string>
#include <vector>

namespace views {
class View;
}

namespace layout {

class CustomElement {
 public:
  typedef views::View* (*Factory)();

  // Links this node at the head of the registry. `name` must outlive it.
  CustomElement(const char* name, Factory factory);
  CustomElement(const CustomElement&) = delete;
  CustomElement& operator=(const CustomElement&) = delete;

  // The factory registered last under exactly `name`, or null.
  static Factory Find(const char* name);

  // The names registered, the one registered last first.
  static std::vector<std::string> Names();

 private:
  CustomElement* next_;
  const char* name_;
  Factory factory_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_CUSTOM_ELEMENT_H_
