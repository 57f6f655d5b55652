// CustomElement: a layout element that an upper layer defines. A static
// CustomElement links itself into the process-wide registry when the
// program starts; layouts then build its view with the factory and place
// its child elements into it as plain children. Elements of the built-in
// table win over a custom element of the same name.
//
// Registration happens during static initialisation only, so the registry
// is read without a lock.
#ifndef WUZO_LAYOUT_CUSTOM_ELEMENT_H_
#define WUZO_LAYOUT_CUSTOM_ELEMENT_H_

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

 private:
  CustomElement* next_;
  const char* name_;
  Factory factory_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_CUSTOM_ELEMENT_H_
