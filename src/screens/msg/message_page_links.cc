#include "screens/msg/message_page_links.h"

MessagePageLinks& CurrentMessagePageLinks() {
  static MessagePageLinks* links = new MessagePageLinks;
  return *links;
}
