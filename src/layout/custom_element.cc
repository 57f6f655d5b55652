/*
 * Keeps the registry as a list threaded through the nodes themselves. Each constructor pushes its
 * node at the head, so Find returns the latest match for a name and Names lists the newest first.
 */
#include "layout/custom_element.h"

#include <cstring>

namespace layout {

namespace {

// Constant-initialised, so nodes of any translation unit may link in first.
CustomElement* g_head = nullptr;

}  // namespace

CustomElement::CustomElement(const char* name, Factory factory)
    : next_(g_head), name_(name), factory_(factory) {
  g_head = this;
}

CustomElement::Factory CustomElement::Find(const char* name) {
  for (CustomElement* node = g_head; node; node = node->next_) {
    if (std::strcmp(node->name_, name) == 0) return node->factory_;
  }
  // Null too while the list is empty.
  return nullptr;
}

std::vector<std::string> CustomElement::Names() {
  std::vector<std::string> names;
  for (CustomElement* node = g_head; node; node = node->next_)
    names.push_back(node->name_);
  return names;
}

}  // namespace layout
