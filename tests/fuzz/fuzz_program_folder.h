// A phone's program folder for the fuzz entries that reach the profile: a
// temporary folder with fresh databases, named in WUZO_PROGRAM_DIR and
// removed when the process ends.
#ifndef WUZO_TESTS_FUZZ_FUZZ_PROGRAM_FOLDER_H_
#define WUZO_TESTS_FUZZ_FUZZ_PROGRAM_FOLDER_H_

namespace fuzz {

// Makes the folder on the first call; later calls do nothing. Ends the
// process when the folder cannot be made (nothing could be fuzzed).
// REQUIRES: called before anything reads WUZO_PROGRAM_DIR.
void UseProgramFolder();

}  // namespace fuzz

#endif  // WUZO_TESTS_FUZZ_FUZZ_PROGRAM_FOLDER_H_
