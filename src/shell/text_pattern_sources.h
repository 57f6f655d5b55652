// Where the styled text's emoticons and mentions come from in the program:
// the feed's emoticon table and the user cache. The layout layer cannot
// reach either, so the program installs them when it starts.
#ifndef WUZO_SHELL_TEXT_PATTERN_SOURCES_H_
#define WUZO_SHELL_TEXT_PATTERN_SOURCES_H_

namespace shell {

// Installs both for the process, before any styled text is parsed. UI
// thread; calling it again changes nothing.
void InstallTextPatternSources();

}  // namespace shell

#endif  // WUZO_SHELL_TEXT_PATTERN_SOURCES_H_
