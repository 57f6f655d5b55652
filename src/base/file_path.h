// FilePath: a file-system path as a value, in the platform's form. Pure
// string work; it never touches the file system.
//
// Both '\' and '/' separate components, a leading drive letter ("C:") is
// recognised, and a separator that an operation inserts is always '\'.
// The string is kept exactly as given: no case, separator or "." folding.
// The platform file layer turns the separators into '/' when a path reaches
// Linux (platform/storage/file_name_mapping.h).
#ifndef WUZO_BASE_FILE_PATH_H_
#define WUZO_BASE_FILE_PATH_H_

#include <string>

class FilePath {
 public:
  typedef std::u16string StringType;
  typedef StringType::value_type CharType;

  // The separators, '\' first: the one inserted.
  static const CharType kSeparators[];
  static const CharType kCurrentDirectory[];
  static const CharType kParentDirectory[];
  static const CharType kExtensionSeparator;

  FilePath() = default;
  explicit FilePath(const StringType& path) : path_(path) {}

  StringType ToWString() const { return path_; }
  bool empty() const { return path_.empty(); }

  // Equal when the strings are equal, except that the drive letters of two
  // paths that both have one are compared ignoring ASCII case.
  bool operator==(const FilePath& other) const;
  bool operator!=(const FilePath& other) const { return !(*this == other); }

  static bool IsSeparatorChar(CharType c);
  // 1 when `path` starts with an ASCII letter and a colon, else -1.
  static int DriveLetterIndex(const StringType& path);
  // With a drive letter: a separator follows the colon. Without: the path
  // starts with two separators. "\x" is not absolute by this test.
  static bool IsPathAbsolute(const StringType& path);

  // The directory part: "C:\foo\bar" -> "C:\foo", "foo" -> ".", "\foo" -> "\".
  FilePath DirName() const;
  // The last component: "C:\foo\bar\" -> "bar", "C:\" -> "\", "C:" -> "".
  FilePath BaseName() const;
  // The base name from its last '.', or "" ("." and ".." have none).
  StringType Extension() const;
  FilePath RemoveExtension() const;
  // Empty for an empty path or base name, or for "." and "..".
  FilePath ReplaceExtension(const StringType& extension) const;
  // The path without trailing separators (a root, "\\" and "C:\" stay).
  FilePath StripTrailingSeparators() const;

  // `component` (relative) joined to this path with '\' as needed; "." plus
  // "x" is "x".
  FilePath Append(const StringType& component) const;
  void AppendTo(const StringType& component, FilePath* result) const;
  // As Append, for an ASCII component.
  FilePath AppendASCII(const std::string& component) const;

 private:
  void StripTrailingSeparatorsInPlace();

  StringType path_;
};

#endif  // WUZO_BASE_FILE_PATH_H_
