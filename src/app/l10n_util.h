// Localisation services: the user interface's text direction, which is
// always left-to-right here, so nothing is ever mirrored or marked; and the
// choice of the application locale at start-up. A locale is available when
// its library (the name + ".dll") is in the program's "locales" folder; the
// chosen locale only names the locale, every string comes from the program's
// own resources.
#ifndef WUZO_APP_L10N_UTIL_H_
#define WUZO_APP_L10N_UTIL_H_

#include <string>

class FilePath;

namespace l10n_util {

enum TextDirection {
  UNKNOWN_DIRECTION = 0,
  RIGHT_TO_LEFT = 1,
  LEFT_TO_RIGHT = 2,
};

// LEFT_TO_RIGHT.
TextDirection GetTextDirection();
// Canvas::TEXT_ALIGN_LEFT.
int GetDefaultTextAlignment();
// False: text never needs adjusting for the direction; `adjusted` is left
// alone.
bool AdjustStringForLocaleDirection(const std::u16string& text, std::u16string* adjusted);
// 0: no extended window style is added for the direction.
int GetLocaleExtendedStyles();
// UNKNOWN_DIRECTION for any text.
TextDirection GetUnknownTextDirection(const std::u16string& text);

// The first locale that resolves among the "lang" switch, `pref_locale`
// and the system locale; else "en-US" when available; else empty. Creates
// the locales folder when it is missing.
std::string GetApplicationLocale(const std::u16string& pref_locale);

// True, with the locale in `resolved`, when `locale` or its fallback (es-XX
// to es-419, zh-HK and zh-MK to zh-TW, other zh-XX to zh-CN, a bare language
// for other regions) or its alias (no: nb, tl: fil, iw: he, en: en-US) is
// available in `locale_path`.
bool CheckAndResolveLocale(const std::string& locale, const FilePath& locale_path,
                           std::string* resolved);
bool IsLocaleAvailable(const std::string& locale, const FilePath& locale_path);
// True: the platform takes any locale.
bool IsLocaleSupportedByOS(const std::string& locale);
// Empty: the platform's locale is not consulted.
std::string GetSystemDefaultLocale();

}  // namespace l10n_util

#endif  // WUZO_APP_L10N_UTIL_H_
