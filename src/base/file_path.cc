/*
 * Implements FilePath's string operations: separator and drive-letter tests, comparison, and
 * splitting, extending and joining paths. Each operation works on a copy of path_ and reads
 * components from the text alone, accepting '\' and '/' alike. DirName, BaseName and AppendTo
 * first strip trailing separators, so "foo\" and "foo" split and join the same way. Extension
 * builds on BaseName, and RemoveExtension and ReplaceExtension build on Extension.
 */
#include "base/file_path.h"

#include "base/logging.h"
#include "base/string_util.h"

// '\' comes first because AppendTo inserts kSeparators[0]; the whole array is also the set that
// find_last_of searches in DirName and BaseName.
const FilePath::CharType FilePath::kSeparators[] = u"\\/";
const FilePath::CharType FilePath::kCurrentDirectory[] = u".";
const FilePath::CharType FilePath::kParentDirectory[] = u"..";
const FilePath::CharType FilePath::kExtensionSeparator = u'.';

namespace {

// Folds only ASCII A to Z, which is all a drive letter can be.
char16_t ToLowerASCII(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

}  // namespace

bool FilePath::IsSeparatorChar(CharType c) { return c == u'\\' || c == u'/'; }

int FilePath::DriveLetterIndex(const StringType& path) {
  if (path.size() >= 2 && path[1] == u':' &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
    return 1;
  }
  return -1;
}

bool FilePath::IsPathAbsolute(const StringType& path) {
  // "C:\x" is absolute and "C:x" is not; without a drive, only a leading pair of separators
  // counts.
  if (DriveLetterIndex(path) == 1) return path.size() > 2 && IsSeparatorChar(path[2]);
  return path.size() > 1 && IsSeparatorChar(path[0]) && IsSeparatorChar(path[1]);
}

bool FilePath::operator==(const FilePath& other) const {
  if (DriveLetterIndex(path_) == 1 && DriveLetterIndex(other.path_) == 1) {
    // Only position 0 is folded: "C:\Temp" equals "c:\Temp" but not "C:\temp". The compare from
    // index 1 includes the colon.
    return ToLowerASCII(path_[0]) == ToLowerASCII(other.path_[0]) &&
           path_.compare(1, StringType::npos, other.path_, 1, StringType::npos) == 0;
  }
  return path_ == other.path_;
}

void FilePath::StripTrailingSeparatorsInPlace() {
  // `start` is the first position that may be stripped: 1, or 3 after "C:".
  const size_t start = static_cast<size_t>(DriveLetterIndex(path_) + 2);
  size_t last_removed_at = 0;
  // With three separators and start 1, the first pop records last_removed_at 3, which equals start
  // + 2, so the next pass does not stop at two and leaves a single separator. Two separators alone
  // stop at once and stay.
  while (path_.size() > start && IsSeparatorChar(path_.back())) {
    // A leading double separator ("\\" or "C:\\") is a root of its own and
    // stays, unless it was the tail of a longer run of separators.
    if (path_.size() == start + 1 && IsSeparatorChar(path_[start - 1]) &&
        last_removed_at != start + 2) {
      break;
    }
    last_removed_at = path_.size();
    path_.pop_back();
  }
}

FilePath FilePath::StripTrailingSeparators() const {
  FilePath result(path_);
  result.StripTrailingSeparatorsInPlace();
  return result;
}

FilePath FilePath::DirName() const {
  FilePath result(path_);
  result.StripTrailingSeparatorsInPlace();
  StringType& p = result.path_;
  // d is -1 or 1, so d + 1 is the index just after any drive: 0 or 2.
  const long d = DriveLetterIndex(p);
  const size_t last = p.find_last_of(kSeparators);
  // No separator: keep just the drive ("C:foo" gives "C:"), or nothing, which becomes "." at the
  // end.
  if (last == StringType::npos) {
    p.resize(static_cast<size_t>(d + 1));
  } else if (static_cast<long>(last) == d + 1) {
    p.resize(static_cast<size_t>(d + 2));
  } else if (static_cast<long>(last) == d + 2 && IsSeparatorChar(p[static_cast<size_t>(d + 1)])) {
    p.resize(static_cast<size_t>(d + 3));
  } else if (last != 0) {
    p.resize(last);
  }
  // Removes separators left before the cut: two separators between a and b give "a". A root kept
  // above is protected by the same stripping rules.
  result.StripTrailingSeparatorsInPlace();
  return p.empty() ? FilePath(kCurrentDirectory) : result;
}

FilePath FilePath::BaseName() const {
  FilePath result(path_);
  result.StripTrailingSeparatorsInPlace();
  StringType& p = result.path_;
  // The drive goes first, so "C:" gives an empty name and "C:\" gives the lone separator.
  if (DriveLetterIndex(p) == 1) p.erase(0, 2);
  const size_t last = p.find_last_of(kSeparators);
  // When the only separator is the last character, that is the root case, and it is kept as the
  // name.
  if (last != StringType::npos && last + 1 < p.size()) p.erase(0, last + 1);
  return result;
}

FilePath::StringType FilePath::Extension() const {
  StringType base = BaseName().path_;
  // "." and ".." are names, so their dots are not extensions.
  if (base == kCurrentDirectory || base == kParentDirectory) return StringType();
  const size_t dot = base.rfind(kExtensionSeparator);
  return dot == StringType::npos ? StringType() : base.substr(dot);
}

FilePath FilePath::RemoveExtension() const {
  if (Extension().empty()) return *this;
  // A non-empty extension means the last '.' of the whole path lies in the base name, so rfind on
  // path_ finds that same dot: "a.b\c.txt" gives "a.b\c".
  return FilePath(path_.substr(0, path_.rfind(kExtensionSeparator)));
}

FilePath FilePath::ReplaceExtension(const StringType& extension) const {
  if (path_.empty()) return FilePath();
  StringType base = BaseName().path_;
  if (base.empty()) return FilePath();
  if (base.back() == kExtensionSeparator &&
      (base == kCurrentDirectory || base == kParentDirectory)) {
    return FilePath();
  }
  FilePath result = RemoveExtension();
  // "" and "." both mean no extension, so foo.txt becomes foo.
  if (extension.empty() || extension == StringType(1, kExtensionSeparator)) return result;
  // A missing leading dot is supplied: "png" and ".png" both give foo.png.
  if (extension[0] != kExtensionSeparator) result.path_ += kExtensionSeparator;
  result.path_ += extension;
  return result;
}

void FilePath::AppendTo(const StringType& component, FilePath* result) const {
  DCHECK(!IsPathAbsolute(component));
  // "." plus "x" is "x", not a path with a "." component.
  if (path_ == kCurrentDirectory) {
    *result = FilePath(component);
    return;
  }
  // Builds into a copy and assigns at the end, so `result` may be this object.
  FilePath joined(path_);
  joined.StripTrailingSeparatorsInPlace();
  StringType& p = joined.path_;
  // A bare drive takes no separator: "C:" plus "x" is "C:x".
  const bool drive_only = DriveLetterIndex(p) == 1 && p.size() == 2;
  // No separator is added for an empty component, so "a\" plus "" is "a". A component that already
  // starts with a separator is appended as it is, giving two.
  if (!component.empty() && !p.empty() && !IsSeparatorChar(p.back()) && !drive_only) {
    p += kSeparators[0];
  }
  p += component;
  *result = joined;
}

FilePath FilePath::Append(const StringType& component) const {
  FilePath result;
  AppendTo(component, &result);
  return result;
}

FilePath FilePath::AppendASCII(const std::string& component) const {
  DCHECK(IsStringASCII(component));
  return Append(ASCIIToWide(component));
}
