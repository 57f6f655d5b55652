/*
 * Answers every text-direction question with fixed left-to-right values and chooses the start-up
 * locale by probing for locale libraries. GetApplicationLocale collects candidates in priority
 * order and passes each to CheckAndResolveLocale. That tries the exact name, then a regional
 * fallback, then an alias, each through IsLocaleAvailable's file check. The first hit wins, and
 * nothing is cached between calls.
 */
#include "app/l10n_util.h"

#include <vector>

#include "app/app_paths.h"
#include "app/gfx/canvas.h"
#include "base/command_line.h"
#include "base/file_path.h"
#include "base/file_util.h"
#include "base/path_service.h"
#include "base/string_util.h"

namespace l10n_util {

namespace {

// Whole-name aliases, matched case-insensitively; the target name is used as written.
struct LocaleAlias {
  const char* alias;
  const char* locale;
};
const LocaleAlias kLocaleAliases[] = {
    {"no", "nb"},
    {"tl", "fil"},
    {"iw", "he"},
    {"en", "en-US"},
};

}  // namespace

TextDirection GetTextDirection() { return LEFT_TO_RIGHT; }

int GetDefaultTextAlignment() { return gfx::Canvas::TEXT_ALIGN_LEFT; }

bool AdjustStringForLocaleDirection(const std::u16string&, std::u16string*) { return false; }

int GetLocaleExtendedStyles() { return 0; }

TextDirection GetUnknownTextDirection(const std::u16string&) { return UNKNOWN_DIRECTION; }

bool IsLocaleSupportedByOS(const std::string&) { return true; }

std::string GetSystemDefaultLocale() { return std::string(); }

bool IsLocaleAvailable(const std::string& locale, const FilePath& locale_path) {
  std::string file_name = locale + ".dll";
  // An empty folder leaves a bare file name, which is looked up relative to the working directory.
  FilePath path = locale_path.empty() ? FilePath().AppendASCII(file_name)
                                      : locale_path.AppendASCII(file_name);
  return IsLocaleSupportedByOS(locale) && file_util::PathExists(path);
}

bool CheckAndResolveLocale(const std::string& locale, const FilePath& locale_path,
                           std::string* resolved) {
  if (IsLocaleAvailable(locale, locale_path)) {
    *resolved = locale;
    return true;
  }

  size_t hyphen = locale.find('-');
  // hyphen > 0 skips names that start with a hyphen, such as "-US"; a name with no hyphen gets no
  // fallback, so "zh" alone never becomes zh-CN.
  if (hyphen != std::string::npos && hyphen > 0) {
    std::string lang = locale.substr(0, hyphen);
    std::string region = locale.substr(hyphen + 1);
    // The language keeps its own case, and other languages fall back to the language alone:
    // "ES-mx" tries "ES-419", "fr-CA" tries "fr", and "es-ES" tries "es".
    std::string candidate = lang;
    if (LowerCaseEqualsASCII(lang, "es") && !LowerCaseEqualsASCII(region, "es")) {
      candidate += "-419";
    } else if (LowerCaseEqualsASCII(lang, "zh")) {
      if (LowerCaseEqualsASCII(region, "hk") || LowerCaseEqualsASCII(region, "mk")) {
        candidate += "-TW";
      } else {
        candidate += "-CN";
      }
    }
    if (IsLocaleAvailable(candidate, locale_path)) {
      *resolved = candidate;
      return true;
    }
  }

  for (const LocaleAlias& alias : kLocaleAliases) {
    // The alias must match the whole name, so "en" can become en-US, but "en-GB" never reaches an
    // alias.
    if (LowerCaseEqualsASCII(locale, alias.alias) &&
        IsLocaleAvailable(alias.locale, locale_path)) {
      *resolved = alias.locale;
      return true;
    }
  }
  // On failure, `resolved` is left as it was.
  return false;
}

std::string GetApplicationLocale(const std::u16string& pref_locale) {
  FilePath locale_path;
  // Asking for the locales folder also creates it when it is missing, even if no candidate is
  // found afterwards.
  PathService::Get(app::DIR_LOCALES, &locale_path);

  std::vector<std::string> candidates;
  const CommandLine* command_line = CommandLine::ForCurrentProcess();
  std::string lang = command_line ? command_line->GetSwitchValueASCII("lang") : std::string();
  if (!lang.empty()) candidates.push_back(lang);
  if (!pref_locale.empty()) candidates.push_back(WideToASCII(pref_locale));
  candidates.push_back(GetSystemDefaultLocale());

  std::string resolved;
  for (const std::string& candidate : candidates) {
    if (CheckAndResolveLocale(candidate, locale_path, &resolved)) return resolved;
  }
  // en-US is checked by its exact name only, without fallback or aliases.
  if (IsLocaleAvailable("en-US", locale_path)) return "en-US";
  return std::string();
}

}  // namespace l10n_util
