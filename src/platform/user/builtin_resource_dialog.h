// Dialog templates (resource type RT_DIALOG) in the platform's classic form,
// as the modal dialog loop reads them: a DLGTEMPLATE header followed by the
// menu and the window class (each a 0x0000 word for none, 0xFFFF and an
// ordinal, or a NUL-terminated UTF-16 name) and the NUL-terminated title,
// then, with DS_SETFONT, the font's point size and face name, and the
// controls.
#ifndef WUZO_PLATFORM_BUILTIN_RESOURCE_DIALOG_H_
#define WUZO_PLATFORM_BUILTIN_RESOURCE_DIALOG_H_

#include <string>

#include "platform/win_types.h"

#define DS_FIXEDSYS 0x0008L
#define DS_SETFONT 0x0040L

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;  // number of controls
  short x;
  short y;
  short cx;  // in dialog units
  short cy;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

namespace platform {

// What a dialog window is made from. Names given as ordinals are kept as
// their number; a text name as text (with ordinal 0).
struct DialogTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD menu_ordinal = 0;
  std::u16string menu;
  WORD class_ordinal = 0;
  std::u16string class_name;  // empty with ordinal 0: the default dialog class
  std::u16string title;
  WORD font_points = 0;  // 0 and empty without DS_SETFONT
  std::u16string font_face;
};

// Reads `size` bytes of a template (LoadResource and SizeofResource of an
// RT_DIALOG resource). False when the bytes end early, or the template has
// controls or the extended form, which the program's dialogs never use.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out);

}  // namespace platform

#endif  // WUZO_PLATFORM_BUILTIN_RESOURCE_DIALOG_H_
