/*
 * Implements the contact value types. Items are numbered per identifier sequence as they are
 * appended, and read back through one cursor shared by the data, IM and address walks. Addresses
 * are packed into a single string value with separators and optional escapes. ComputePhoneCrc
 * turns the contact into a one-line-per-field text, sorting the items first, and stores its CRC-32
 * in phone_crc_.
 */
#include "contact/contact.h"

#include <algorithm>

#include "base/md5.h"
#include "base/string_printf.h"
#include "base/string_util.h"
#include "utils/crc32.h"

namespace {

// Separator between the address pieces; if any part contains it, JoinAddress switches to the
// escaped form.
const char16_t kAddressSeparator = u'\u2299';
// Marks a stored address whose parts escape the separator, and escapes.
const char16_t kAddressEscape = u'\\';

// The MD5 text of a bitmap's size, format and pixels, row by row.
std::string PixelDigest(const SkBitmap& bitmap) {
  // Hashing the shape first gives different digests to bitmaps whose pixel bytes are equal but
  // whose size or format differs.
  base::MD5Context context;
  base::MD5Init(&context);
  const int shape[] = {bitmap.width(), bitmap.height(), static_cast<int>(bitmap.config())};
  base::MD5Update(&context, shape, sizeof(shape));
  bitmap.lockPixels();
  const uint8_t* row = static_cast<const uint8_t*>(bitmap.getPixels());
  // Only width times bytes-per-pixel is hashed per row, so padding up to rowBytes() never alters
  // the digest; with no pixel memory only the shape is hashed.
  const size_t row_size = static_cast<size_t>(bitmap.width()) * bitmap.bytesPerPixel();
  for (int y = 0; row && y < bitmap.height(); ++y, row += bitmap.rowBytes())
    base::MD5Update(&context, row, row_size);
  bitmap.unlockPixels();
  base::MD5Digest digest;
  base::MD5Final(&digest, &context);
  return base::MD5DigestToBase16(digest);
}

}  // namespace

bool operator<(const ContactData& a, const ContactData& b) {
  // A strict weak order over the three fields, so the stable_sort in ComputePhoneCrc groups items
  // of one property, ordered by label and then value.
  if (a.property != b.property) return a.property < b.property;
  if (a.label != b.label) return a.label < b.label;
  return a.value < b.value;
}

bool IsImProperty(int64_t property) {
  // Both bounds are exclusive markers, so only 701 to 709 qualify.
  return property > ContactData::IM_FIRST_ && property < ContactData::IM_LAST_;
}

bool SharesIdentifierSequence(int64_t a, int64_t b) {
  return a == b || (IsImProperty(a) && IsImProperty(b));
}

std::u16string JoinAddress(const ContactAddress& address) {
  const std::u16string* parts[] = {&address.street, &address.city, &address.region,
                                   &address.postal, &address.country};
  // The escaped form is chosen for the whole value if any single part needs it, so values without
  // the separator keep their old unescaped layout.
  bool escaped = false;
  for (const std::u16string* part : parts)
    escaped |= part->find(kAddressSeparator) != std::u16string::npos;
  // With all five parts empty nothing needs escaping and the result is exactly six separators, the
  // case AddAddress tests for.
  std::u16string joined = escaped ? std::u16string(1, kAddressEscape) : std::u16string();
  joined += kAddressSeparator;
  for (const std::u16string* part : parts) {
    joined += kAddressSeparator;
    for (char16_t c : *part) {
      if (escaped && (c == kAddressSeparator || c == kAddressEscape)) joined += kAddressEscape;
      joined += c;
    }
  }
  return joined;
}

void SplitAddressValue(const std::u16string& value, std::vector<std::u16string>* pieces) {
  pieces->clear();
  // Only a value opening with a backslash and then the separator is taken as escaped; anything
  // else goes through the plain split.
  if (value.size() < 2 || value[0] != kAddressEscape || value[1] != kAddressSeparator) {
    SplitString(value, kAddressSeparator, pieces);
    return;
  }
  std::u16string piece;
  // Starting at index 1 lets the separator after the backslash close an empty first piece, so both
  // forms yield two empty pieces before the street.
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == kAddressSeparator) {
      pieces->push_back(piece);
      piece.clear();
    } else {
      // An escaping backslash is dropped and the next unit is kept literally, even a separator; a
      // lone trailing backslash is kept as itself.
      if (value[i] == kAddressEscape && i + 1 < value.size()) ++i;
      piece += value[i];
    }
  }
  pieces->push_back(piece);
  for (std::u16string& trimmed : *pieces) TrimWhitespace(trimmed, TRIM_ALL, &trimmed);
}

void SplitAddress(const std::u16string& value, ContactAddress* address) {
  std::vector<std::u16string> pieces;
  SplitAddressValue(value, &pieces);
  std::u16string* parts[] = {&address->street, &address->city, &address->region,
                             &address->postal, &address->country};
  for (size_t i = 0; i < 5; ++i) {
    // Pieces 0 and 1 are the empty leading ones, so street is piece 2 and country is piece 6.
    size_t piece = i + 2;
    *parts[i] = piece < pieces.size() ? pieces[piece] : std::u16string();
  }
}

int64_t ContactWithData::AddData(const ContactData& item) {
  // All IM protocols share one sequence. For example, IM identifiers 1 and 3 plus an EMAIL
  // numbered 5 give a new IM item the identifier 4.
  bool found = false;
  int64_t largest = 0;
  for (const ContactData& existing : data_) {
    if (!SharesIdentifierSequence(existing.property, item.property)) continue;
    largest = found ? std::max(largest, existing.identifier) : existing.identifier;
    found = true;
  }
  data_.push_back(item);
  // Only the stored copy is numbered; the caller's item keeps its own identifier.
  data_.back().identifier = largest + 1;
  return largest + 1;
}

int64_t ContactWithData::AddAddress(ContactAddress* address) {
  ContactData item;
  item.property = ContactData::ADDRESS;
  item.label = address->label;
  item.value = JoinAddress(*address);
  // Six separators alone: all five parts are empty.
  if (item.value.size() == 6) return 0;
  address->identifier = AddData(item);
  return address->identifier;
}

template <typename Matches>
bool ContactWithData::NextMatching(Matches matches, ContactData* item) {
  while (cursor_ < data_.size()) {
    // The cursor moves past every item it inspects, so the next call resumes after the last match.
    const ContactData& candidate = data_[cursor_++];
    if (matches(candidate.property)) {
      *item = candidate;
      return true;
    }
  }
  return false;
}

bool ContactWithData::GetFirstData(int32_t property, ContactData* item) {
  // Remembered so that GetNextData and GetNextAddress keep filtering on this property.
  cursor_property_ = property;
  cursor_ = 0;
  return GetNextData(item);
}

bool ContactWithData::GetNextData(ContactData* item) {
  const int64_t wanted = cursor_property_;
  return NextMatching([wanted](int64_t property) { return property == wanted; }, item);
}

bool ContactWithData::GetFirstIm(ContactData* item) {
  // Leaves cursor_property_ as it is, since GetNextIm ignores it.
  cursor_ = 0;
  return GetNextIm(item);
}

bool ContactWithData::GetNextIm(ContactData* item) {
  return NextMatching(IsImProperty, item);
}

bool ContactWithData::GetFirstAddress(ContactAddress* address) {
  ContactData item;
  if (!GetFirstData(ContactData::ADDRESS, &item)) return false;
  address->identifier = item.identifier;
  address->label = item.label;
  SplitAddress(item.value, address);
  return true;
}

// Relies on GetFirstAddress having set cursor_property_ to ADDRESS; after a different GetFirstData
// call it walks that property and splits its values as if they were addresses.
bool ContactWithData::GetNextAddress(ContactAddress* address) {
  ContactData item;
  if (!GetNextData(&item)) return false;
  address->identifier = item.identifier;
  address->label = item.label;
  SplitAddress(item.value, address);
  return true;
}

void ContactWithData::ComputePhoneCrc() {
  std::vector<std::u16string> lines = {
      u"FirstName:" + first_name_,      u"MiddleName:" + middle_name_,
      u"LastName:" + last_name_,        u"CompanyName:" + organization_,
      u"Department:" + department_,     u"JobTitle:" + job_title_,
      u"Body:" + note_,
  };
  // A null birthday adds no line, so setting or clearing it changes the text and therefore the
  // CRC.
  if (!birthday_.is_null()) {
    base::Time::Exploded date;
    birthday_.Explode(true, &date);
    lines.push_back(u"Birthday:" + WideStringPrintf(u"%04d-%02d-%02d", date.year, date.month,
                                                    date.day_of_month));
  }
  // A picture the phone holds (or is to hold): a phone-side change of the
  // picture alone is a change of the contact too.
  if (avatar_changed_ && !avatar_.isNull())
    lines.push_back(u"Picture:" + ASCIIToWide(PixelDigest(avatar_)));
  // Sorting makes the text independent of the order items were added, and it also reorders data_
  // for the caller.
  std::stable_sort(data_.begin(), data_.end());
  for (const ContactData& item : data_) {
    // Every label containing "INTERNET" is written the same way, so its variants give equal text.
    std::u16string label =
        item.label.find(u"INTERNET") != std::u16string::npos ? u"INTERNET" : item.label;
    lines.push_back(WideStringPrintf(u"PROPERTY:%I64d,LABEL:%s,VALUE:%s", item.property, label,
                                     item.value));
  }
  std::u16string text = JoinString(lines, u'\n');
  uint32_t crc = utils::WideStringCrc32(text.c_str());
  // The unsigned CRC is reinterpreted as signed and then widened, so 0xFFFFFFFF is stored as -1.
  phone_crc_ = static_cast<int32_t>(crc);
}
