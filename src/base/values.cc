#include "base/values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "base/logging.h"
#include "base/sys_string_conversions.h"
#include "base/utf_string_conversions.h"

namespace {

// Splits `path` at its first '.': true with the key before it and the rest
// after it, false when there is no '.'.
bool SplitFirstSegment(const std::u16string& path, std::u16string* key, std::u16string* rest) {
  size_t dot = path.find(u'.');
  if (dot == std::u16string::npos)
    return false;
  *key = path.substr(0, dot);
  *rest = path.substr(dot + 1);
  return true;
}

}  // namespace

///////////////////// Value

void* Value::operator new(size_t size) {
  uintptr_t* tag = static_cast<uintptr_t*>(::operator new(sizeof(uintptr_t) + size));
  *tag = ValueArena::kOnHeap;
  return tag + 1;
}

void Value::operator delete(void* pointer) {
  if (pointer)
    ValueArena::Release(static_cast<uintptr_t*>(pointer) - 1);
}

void Value::operator delete(void*, ValueArena*) {}

void ValueDeleter::operator()(Value* value) const {
  if (ValueArena::kTagChecks && value)
    ValueArena::CheckTag(*(reinterpret_cast<const uintptr_t*>(value) - 1));
  delete value;
}

Value* Value::CreateNullValue() {
  return new Value(TYPE_NULL);
}

Value* Value::CreateBooleanValue(bool in_value) {
  return new FundamentalValue(in_value);
}

Value* Value::CreateIntegerValue(int64_t in_value) {
  return new FundamentalValue(in_value);
}

Value* Value::CreateRealValue(double in_value) {
  return new FundamentalValue(in_value);
}

Value* Value::CreateStringValue(const std::string& in_value) {
  DCHECK(IsStringUTF8(in_value));
  return new StringValue(in_value);
}

Value* Value::CreateStringValueFromWide(const std::u16string& in_value) {
  return new StringValue(SysWideToUTF8(in_value));
}

Value::~Value() = default;

bool Value::GetAsBoolean(bool*) const {
  return false;
}

bool Value::GetAsInteger(int32_t*) const {
  return false;
}

bool Value::GetAsInteger64(int64_t*) const {
  return false;
}

bool Value::GetAsReal(double*) const {
  return false;
}

bool Value::GetAsWideString(std::u16string*) const {
  return false;
}

bool Value::GetAsString(std::string*) const {
  return false;
}

bool Value::GetAsUTF16(std::u16string*) const {
  return false;
}

Value* Value::DeepCopy() const {
  DCHECK(IsType(TYPE_NULL));
  return CreateNullValue();
}

bool Value::Equals(const Value* other) const {
  DCHECK(IsType(TYPE_NULL));
  return other->IsType(TYPE_NULL);
}

///////////////////// FundamentalValue

FundamentalValue::FundamentalValue(bool in_value)
    : Value(TYPE_BOOLEAN), integer_value_(0) {
  boolean_value_ = in_value;
}

FundamentalValue::FundamentalValue(int64_t in_value)
    : Value(TYPE_INTEGER), integer_value_(in_value) {}

FundamentalValue::FundamentalValue(double in_value) : Value(TYPE_REAL), real_value_(in_value) {}

FundamentalValue::~FundamentalValue() = default;

bool FundamentalValue::GetAsBoolean(bool* out_value) const {
  if (out_value && IsType(TYPE_BOOLEAN))
    *out_value = boolean_value_;
  return IsType(TYPE_BOOLEAN);
}

bool FundamentalValue::GetAsInteger(int32_t* out_value) const {
  if (out_value && IsType(TYPE_INTEGER))
    *out_value = static_cast<int32_t>(static_cast<uint32_t>(integer_value_));
  return IsType(TYPE_INTEGER);
}

bool FundamentalValue::GetAsInteger64(int64_t* out_value) const {
  if (out_value && IsType(TYPE_INTEGER))
    *out_value = integer_value_;
  return IsType(TYPE_INTEGER);
}

bool FundamentalValue::GetAsReal(double* out_value) const {
  if (out_value && IsType(TYPE_REAL))
    *out_value = real_value_;
  return IsType(TYPE_REAL);
}

Value* FundamentalValue::DeepCopy() const {
  switch (GetType()) {
    case TYPE_BOOLEAN:
      return CreateBooleanValue(boolean_value_);
    case TYPE_INTEGER:
      return CreateIntegerValue(integer_value_);
    default:
      return CreateRealValue(real_value_);
  }
}

bool FundamentalValue::Equals(const Value* other) const {
  if (other->GetType() != GetType())
    return false;
  switch (GetType()) {
    case TYPE_BOOLEAN: {
      bool value = false;
      return other->GetAsBoolean(&value) && value == boolean_value_;
    }
    case TYPE_INTEGER: {
      int64_t value = 0;
      return other->GetAsInteger64(&value) && value == integer_value_;
    }
    default: {
      double value = 0;
      return other->GetAsReal(&value) && value == real_value_;
    }
  }
}

///////////////////// StringValue

StringValue::StringValue(const std::string& in_value) : Value(TYPE_STRING), value_(in_value) {}

StringValue::StringValue(std::string&& in_value)
    : Value(TYPE_STRING), value_(std::move(in_value)) {}

StringValue::~StringValue() = default;

bool StringValue::GetAsWideString(std::u16string* out_value) const {
  if (out_value)
    *out_value = SysUTF8ToWide(value_);
  return true;
}

bool StringValue::GetAsString(std::string* out_value) const {
  if (out_value)
    *out_value = value_;
  return true;
}

bool StringValue::GetAsUTF16(std::u16string* out_value) const {
  if (out_value)
    *out_value = UTF8ToUTF16(value_);
  return true;
}

Value* StringValue::DeepCopy() const {
  return new StringValue(value_);
}

bool StringValue::Equals(const Value* other) const {
  std::string value;
  return other->IsType(TYPE_STRING) && other->GetAsString(&value) && value == value_;
}

///////////////////// ValueArena

struct ValueArena::Block {
  Block* next;
  // In bytes, this header included.
  size_t size;
};

struct ValueArena::KeptKey {
  KeptKey* next;
  std::u16string key;
};

namespace {

// Blocks grow to this size, which the heap serves from its own pool rather
// than by mapping fresh pages for each.
const size_t kMaxBlockSize = 32 * 1024;
const size_t kMinBlockSize = 512;

// Set as the thread's kept blocks are freed, when it ends: an arena that
// goes after that gives its blocks straight back to the heap.
thread_local bool kept_blocks_gone = false;
thread_local size_t bytes_taken_from_heap = 0;

}  // namespace

// The blocks kept on one thread, smallest first, their room poisoned, and
// the text room of keys of arenas that went.
class ValueArena::KeptBlocks {
 public:
  KeptBlocks() = default;
  ~KeptBlocks() {
    kept_blocks_gone = true;
    TrimTo(0);
  }
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;

  // This thread's, or null once they are freed.
  static KeptBlocks* OfThisThread() {
    if (kept_blocks_gone)
      return nullptr;
    thread_local KeptBlocks blocks;
    return &blocks;
  }

  // The smallest kept block of at least `bytes`, no longer kept; null when
  // none is that large.
  Block* Take(size_t bytes) {
    for (Block** link = &first_; *link; link = &(*link)->next) {
      Block* block = *link;
      if (block->size < bytes)
        continue;
      *link = block->next;
      bytes_ -= block->size;
      ASAN_UNPOISON_MEMORY_REGION(block + 1, block->size - sizeof(Block));
      return block;
    }
    return nullptr;
  }

  // Gives the largest kept blocks back to the heap until at most `bytes`
  // are kept.
  void TrimTo(size_t bytes) {
    if (bytes_ <= bytes)
      return;
    size_t total = 0;
    Block** link = &first_;
    while (*link && total + (*link)->size <= bytes) {
      total += (*link)->size;
      link = &(*link)->next;
    }
    Block* rest = *link;
    *link = nullptr;
    bytes_ = total;
    while (rest) {
      Block* next = rest->next;
      ASAN_UNPOISON_MEMORY_REGION(rest + 1, rest->size - sizeof(Block));
      ::operator delete(rest);
      rest = next;
    }
  }

  void Keep(Block* block) {
    ASAN_POISON_MEMORY_REGION(block + 1, block->size - sizeof(Block));
    Block** link = &first_;
    while (*link && (*link)->size < block->size)
      link = &(*link)->next;
    block->next = *link;
    *link = block;
    bytes_ += block->size;
  }

  size_t bytes() const { return bytes_; }

  // Keeps the text room of `key`, when it has room from the heap that is
  // worth keeping, for a key of a later arena.
  void KeepKeyText(std::u16string* key) {
    if (spare_keys_.size() < kSpareKeys && key->capacity() > std::u16string().capacity() &&
        key->capacity() <= kMaxSpareKeyUnits) {
      spare_keys_.push_back(std::move(*key));
    }
  }

  // A key to overwrite, with the text room of a kept one if there is one.
  std::u16string TakeKeyText() {
    if (spare_keys_.empty())
      return std::u16string();
    std::u16string key = std::move(spare_keys_.back());
    spare_keys_.pop_back();
    return key;
  }

 private:
  Block* first_ = nullptr;
  size_t bytes_ = 0;
  std::vector<std::u16string> spare_keys_;
};

ValueArena::Owner ValueArena::New(size_t expected_bytes) {
  static_assert(sizeof(Block) % 8 == 0 && sizeof(ValueArena) % 8 == 0, "room stays aligned");
  const size_t first_size = std::min(std::max(expected_bytes, kMinBlockSize), kMaxBlockSize);
  Block* first = TakeBlock(first_size);
  return Owner(new (first + 1) ValueArena(first, std::min(first_size * 2, kMaxBlockSize)));
}

ValueArena::ValueArena(Block* first, size_t next_block_size)
    : next_(reinterpret_cast<char*>(this + 1)),
      end_(reinterpret_cast<char*>(first) + first->size),
      blocks_(first),
      bytes_(first->size),
      next_block_size_(next_block_size) {
  DCHECK_EQ(static_cast<void*>(first + 1), static_cast<void*>(this));
  first->next = nullptr;
}

ValueArena::~ValueArena() {
  if (kTagChecks && live_values_ != 0)
    LOG(FATAL) << "Value tag: " << live_values_ << " values of a read tree outlive its root";
  check_word_ = 0;
}

void ValueArena::Delete(ValueArena* arena) {
  KeptBlocks* kept = KeptBlocks::OfThisThread();
  for (KeptKey* key = arena->keys_; key;) {
    KeptKey* next = key->next;
    if (kept)
      kept->KeepKeyText(&key->key);
    key->~KeptKey();
    key = next;
  }
  // The arena lives in one of its blocks: they go once it is destroyed.
  Block* blocks = arena->blocks_;
  const size_t bytes = arena->bytes_;
  arena->~ValueArena();
  if (kept)
    kept->TrimTo(std::max(kMinKeptBytes, bytes) - bytes);
  while (blocks) {
    Block* next = blocks->next;
    if (kept)
      kept->Keep(blocks);
    else
      ::operator delete(blocks);
    blocks = next;
  }
}

ValueArena::ThreadBlockStats ValueArena::BlockStatsForTesting() {
  ThreadBlockStats stats;
  stats.taken_from_heap = bytes_taken_from_heap;
  KeptBlocks* kept = KeptBlocks::OfThisThread();
  stats.kept = kept ? kept->bytes() : 0;
  return stats;
}

ValueArena::Block* ValueArena::TakeBlock(size_t bytes) {
  KeptBlocks* kept = KeptBlocks::OfThisThread();
  Block* block = kept ? kept->Take(bytes) : nullptr;
  if (!block) {
    block = static_cast<Block*>(::operator new(bytes));
    block->size = bytes;
    bytes_taken_from_heap += bytes;
  }
  return block;
}

ValueArena::Block* ValueArena::NewBlock(size_t bytes) {
  Block* block = TakeBlock(bytes);
  bytes_ += block->size;
  return block;
}

void* ValueArena::AllocateSlow(size_t size) {
  // A large array gets a block of its own, behind the current one, whose
  // room stays in use.
  if (size > kMaxBlockSize / 4) {
    Block* block = NewBlock(sizeof(Block) + size);
    if (blocks_) {
      block->next = blocks_->next;
      blocks_->next = block;
    } else {
      block->next = nullptr;
      blocks_ = block;
    }
    // A kept block may be larger than asked: what it has past the array
    // serves the values after it when that is more than the current block
    // has left.
    char* room = reinterpret_cast<char*>(block + 1);
    char* block_end = reinterpret_cast<char*>(block) + block->size;
    if (block_end - (room + size) > end_ - next_) {
      next_ = room + size;
      end_ = block_end;
    }
    return room;
  }
  Block* block = NewBlock(next_block_size_);
  block->next = blocks_;
  blocks_ = block;
  next_ = reinterpret_cast<char*>(block + 1);
  end_ = reinterpret_cast<char*>(block) + block->size;
  next_block_size_ = std::min(next_block_size_ * 2, kMaxBlockSize);
  return Allocate(size);
}

Value* ValueArena::NewNullValue() {
  return new (this) Value(Value::TYPE_NULL);
}

std::u16string* ValueArena::AddKey() {
  KeptBlocks* kept = KeptBlocks::OfThisThread();
  keys_ = new (Allocate(sizeof(KeptKey)))
      KeptKey{keys_, kept ? kept->TakeKeyText() : std::u16string()};
  return &keys_->key;
}

void ValueArena::HandTo(Value* root, Owner arena) {
  uintptr_t* tag = reinterpret_cast<uintptr_t*>(root) - 1;
  DCHECK_EQ(reinterpret_cast<uintptr_t>(arena.get()) | kInArenaBit, *tag);
  *tag = reinterpret_cast<uintptr_t>(arena.release());
}

#if defined(WUZO_VALUE_TAG_CHECKS)
const bool ValueArena::kTagChecks = true;
#else
const bool ValueArena::kTagChecks = false;
#endif

void ValueArena::Release(uintptr_t* tag) {
  const uintptr_t word = *tag;
  if (kTagChecks)
    CheckTag(word);
  if (word == kOnHeap) {
    ::operator delete(tag);
    return;
  }
  ValueArena* arena = reinterpret_cast<ValueArena*>(word & ~kInArenaBit);
  if (kTagChecks) {
    --arena->live_values_;
    *tag = kDeleted;
  }
  // The root of a read tree owns its arena; the rest of its tree is gone.
  if (!(word & kInArenaBit))
    Delete(arena);
}

void ValueArena::CheckTag(uintptr_t tag) {
  if (tag == kOnHeap)
    return;
  if (tag == kDeleted) {
    LOG(FATAL) << "Value tag: a value of a read tree deleted twice (given to a second "
                  "container?)";
  }
  // Only a word that could be an arena's address is looked through.
  const uintptr_t address = tag & ~kInArenaBit;
  if (address < 4096 || address >= (uintptr_t{1} << 47) || address % alignof(ValueArena) != 0 ||
      reinterpret_cast<const ValueArena*>(address)->check_word_ != kLive) {
    LOG(FATAL) << "Value tag: a value deleted that no Value operator new made (word " << std::hex
               << tag << ")";
  }
}

///////////////////// DictionaryValue

DictionaryValue::DictionaryValue() : Value(TYPE_DICTIONARY) {}

DictionaryValue::~DictionaryValue() = default;

namespace {

bool KeyBefore(const DictionaryValue::Entry& entry, const std::u16string& key) {
  return entry.key() < key;
}

}  // namespace

DictionaryValue::Entries::iterator DictionaryValue::LowerBound(const std::u16string& key) {
  return std::lower_bound(dictionary_.begin(), dictionary_.end(), key, KeyBefore);
}

DictionaryValue::Entries::const_iterator DictionaryValue::Find(const std::u16string& key) const {
  auto entry = std::lower_bound(dictionary_.begin(), dictionary_.end(), key, KeyBefore);
  return entry != dictionary_.end() && entry->key() == key ? entry : dictionary_.end();
}

template <typename Key>
void DictionaryValue::Store(Key&& key, Value* in_value) {
  // Keys often arrive in order: then the new one goes at the end.
  if (dictionary_.empty() || dictionary_.back().key() < key) {
    dictionary_.emplace_back(std::forward<Key>(key), in_value);
    return;
  }
  auto entry = LowerBound(key);
  if (entry != dictionary_.end() && entry->key() == key) {
    DCHECK(entry->value() != in_value);
    entry->reset_value(in_value);
    return;
  }
  dictionary_.emplace(entry, std::forward<Key>(key), in_value);
}

bool DictionaryValue::HasKey(const std::u16string& key) const {
  auto current_entry = Find(key);
  DCHECK((current_entry == dictionary_.end()) || current_entry->value());
  return current_entry != dictionary_.end();
}

void DictionaryValue::Set(const std::u16string& path, Value* in_value) {
  DCHECK(in_value);
  DictionaryValue* current = this;
  std::u16string remaining = path;
  std::u16string key;
  std::u16string rest;
  while (SplitFirstSegment(remaining, &key, &rest)) {
    DictionaryValue* child = nullptr;
    if (!current->GetDictionary(key, &child)) {
      child = new DictionaryValue;
      current->SetByKey(key, child);
    }
    current = child;
    remaining.swap(rest);
  }
  current->SetByKey(remaining, in_value);
}

void DictionaryValue::SetInteger(const std::u16string& path, int32_t in_value) {
  Set(path, CreateIntegerValue(in_value));
}

void DictionaryValue::SetInteger64(const std::u16string& path, int64_t in_value) {
  Set(path, CreateIntegerValue(in_value));
}

void DictionaryValue::SetString(const std::u16string& path, const std::string& in_value) {
  Set(path, CreateStringValue(in_value));
}

void DictionaryValue::SetWideString(const std::u16string& path, const std::u16string& in_value) {
  Set(path, CreateStringValueFromWide(in_value));
}

void DictionaryValue::SetByKey(const std::u16string& key, Value* in_value) {
  Store(key, in_value);
}

void DictionaryValue::SetByKey(std::u16string&& key, Value* in_value) {
  Store(std::move(key), in_value);
}

namespace {

// The counter of the comparisons of keys on this thread, or null.
thread_local DictionaryValue::ScopedKeyComparisonCounter* current_counter = nullptr;

// An entry to sort and four units of its key from where the keys being
// sorted begin to differ, packed so that comparing them as numbers orders
// them as the keys (zeros past the end).
struct SortItem {
  uint64_t prefix;
  DictionaryValue::Entry* entry;
};

uint64_t KeyPrefix(const std::u16string& key, size_t from) {
  uint64_t prefix = 0;
  const size_t length = std::min<size_t>(key.size() - from, 4);
  for (size_t i = 0; i < length; ++i)
    prefix |= static_cast<uint64_t>(key[from + i]) << (48 - 16 * i);
  return prefix;
}

// Orders `a` and `b` by their UTF-16 units from unit `from` on, which
// both have; four units are compared at once while they agree.
int CompareKeysFrom(const std::u16string& a, const std::u16string& b, size_t from) {
  const char16_t* x = a.data() + from;
  const char16_t* y = b.data() + from;
  const size_t both = std::min(a.size(), b.size()) - from;
  size_t i = 0;
  for (; i + 4 <= both; i += 4) {
    uint64_t x_word;
    uint64_t y_word;
    memcpy(&x_word, x + i, sizeof(x_word));
    memcpy(&y_word, y + i, sizeof(y_word));
    if (x_word != y_word)
      break;
  }
  for (; i < both; ++i) {
    if (x[i] != y[i])
      return x[i] < y[i] ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The number of units that the keys in [first, last) all begin with.
size_t CommonKeyLength(const DictionaryValue::Entry* first, const DictionaryValue::Entry* last) {
  const std::u16string& model = first->key();
  size_t common = model.size();
  for (const DictionaryValue::Entry* entry = first + 1; entry < last && common > 0; ++entry) {
    const std::u16string& key = entry->key();
    const size_t limit = std::min(common, key.size());
    size_t same = 0;
    while (same < limit && key[same] == model[same])
      ++same;
    common = same;
  }
  return common;
}

// Whether the key of `a` goes before that of `b`. Every key begins with
// the same `common` units.
struct EntryBefore {
  bool operator()(const SortItem& a, const SortItem& b) const {
    if (count)
      ++*count;
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return !a.entry->SameKeyPointer(*b.entry) &&
           CompareKeysFrom(a.entry->key(), b.entry->key(), common) < 0;
  }
  size_t* count;
  size_t common;
};

// Sorts the `count` items at `items` by insertion, stably.
void InsertionSortItems(SortItem* items, size_t count, const EntryBefore& before) {
  for (size_t next = 1; next < count; ++next) {
    const SortItem item = items[next];
    size_t at = next;
    for (; at > 0 && before(item, items[at - 1]); --at)
      items[at] = items[at - 1];
    items[at] = item;
  }
}

// Up to this many keys are sorted by insertion, without the merging sort's
// buffer from the heap.
const size_t kInsertionSortItems = 16;

// The thread's room for sorting, kept between dictionaries unless large and
// more than twice what the last one needed (none when its keys came in
// order).
thread_local std::vector<SortItem> sort_items;
const size_t kMaxKeptSortItems = 1 << 14;

}  // namespace

DictionaryValue::ScopedKeyComparisonCounter::ScopedKeyComparisonCounter()
    : outer_(current_counter) {
  current_counter = this;
}

DictionaryValue::ScopedKeyComparisonCounter::~ScopedKeyComparisonCounter() {
  current_counter = outer_;
}

DictionaryValue::ScopedKeyComparisonCounter*
DictionaryValue::ScopedKeyComparisonCounter::Current() {
  return current_counter;
}

void DictionaryValue::AssignEntries(Entry* first, Entry* last, ValueArena* arena) {
  // Keys mostly come in order already: each is then compared once with the
  // one before, which also tells whether any repeats. The first key out of
  // order sends the whole range to a stable sort of pointers, so that of
  // equal keys the last stays last.
  size_t* const count = current_counter ? &current_counter->count_ : nullptr;
  const size_t total = static_cast<size_t>(last - first);
  bool repeats = false;
  bool sorted = true;
  for (Entry* next = first + (first != last); next < last; ++next) {
    if (next->SameKeyPointer(next[-1])) {
      repeats = true;
      continue;
    }
    if (count)
      ++*count;
    const int order = CompareKeysFrom((next - 1)->key(), next->key(), 0);
    if (order > 0) {
      sorted = false;
      break;
    }
    repeats |= order == 0;
  }
  std::vector<SortItem>& order = sort_items;
  if (!sorted) {
    // Numbered keys share a long beginning: the packed units are taken
    // after it, so that they still tell most keys apart. A merging sort,
    // stable so that equal keys keep the order they came in, copes better
    // than partitioning with the runs in order that numbered keys make.
    const size_t common = CommonKeyLength(first, last);
    order.clear();
    order.reserve(total);
    for (Entry* entry = first; entry < last; ++entry)
      order.push_back(SortItem{KeyPrefix(entry->key(), common), entry});
    const EntryBefore before{count, common};
    if (total <= kInsertionSortItems)
      InsertionSortItems(order.data(), total, before);
    else
      std::stable_sort(order.begin(), order.end(), before);
    repeats = true;
  }
  auto at = [&](size_t index) { return sorted ? first + index : order[index].entry; };
  // Of equal keys the last stays. Sorted neighbours with other packed
  // units hold other keys.
  auto kept = [&](size_t index) {
    if (index + 1 == total)
      return true;
    if (!sorted && order[index].prefix != order[index + 1].prefix)
      return true;
    return !at(index + 1)->SameKey(*at(index));
  };
  size_t unique = total;
  if (repeats) {
    unique = 0;
    for (size_t index = 0; index < total; ++index)
      unique += kept(index);
  }
  Entries entries{ValueArenaAllocator<Entry>(arena)};
  entries.reserve(unique);
  for (size_t index = 0; index < total; ++index) {
    if (!repeats || kept(index))
      entries.push_back(std::move(*at(index)));
  }
  dictionary_.swap(entries);
  if (order.capacity() > std::max(kMaxKeptSortItems, sorted ? 0 : 2 * total))
    std::vector<SortItem>().swap(order);
}

bool DictionaryValue::Get(const std::u16string& path, Value** out_value) const {
  const DictionaryValue* current = this;
  std::u16string remaining = path;
  std::u16string key;
  std::u16string rest;
  while (SplitFirstSegment(remaining, &key, &rest)) {
    Value* child = nullptr;
    if (!current->GetByKey(key, &child) || !child->IsType(TYPE_DICTIONARY))
      return false;
    current = static_cast<DictionaryValue*>(child);
    remaining.swap(rest);
  }
  return current->GetByKey(remaining, out_value);
}

bool DictionaryValue::GetBoolean(const std::u16string& path, bool* out_value) const {
  Value* value = nullptr;
  return Get(path, &value) && value->GetAsBoolean(out_value);
}

bool DictionaryValue::GetInteger(const std::u16string& path, int32_t* out_value) const {
  Value* value = nullptr;
  return Get(path, &value) && value->GetAsInteger(out_value);
}

bool DictionaryValue::GetInteger64(const std::u16string& path, int64_t* out_value) const {
  Value* value = nullptr;
  return Get(path, &value) && value->GetAsInteger64(out_value);
}

bool DictionaryValue::GetString(const std::u16string& path, std::string* out_value) const {
  Value* value = nullptr;
  return Get(path, &value) && value->GetAsString(out_value);
}

bool DictionaryValue::GetWideString(const std::u16string& path,
                                    std::u16string* out_value) const {
  Value* value = nullptr;
  return Get(path, &value) && value->GetAsWideString(out_value);
}

bool DictionaryValue::GetDictionary(const std::u16string& path,
                                    DictionaryValue** out_value) const {
  Value* value = nullptr;
  if (!Get(path, &value) || !value->IsType(TYPE_DICTIONARY))
    return false;
  if (out_value)
    *out_value = static_cast<DictionaryValue*>(value);
  return true;
}

bool DictionaryValue::GetList(const std::u16string& path, ListValue** out_value) const {
  Value* value = nullptr;
  if (!Get(path, &value) || !value->IsType(TYPE_LIST))
    return false;
  if (out_value)
    *out_value = static_cast<ListValue*>(value);
  return true;
}

bool DictionaryValue::GetByKey(const std::u16string& key, Value** out_value) const {
  auto entry = Find(key);
  if (entry == dictionary_.end())
    return false;
  if (out_value)
    *out_value = entry->value();
  return true;
}

Value* DictionaryValue::DeepCopy() const {
  DictionaryValue* result = new DictionaryValue;
  result->dictionary_.reserve(dictionary_.size());
  for (const auto& entry : dictionary_)
    result->dictionary_.emplace_back(entry.key(), entry.value()->DeepCopy());
  return result;
}

bool DictionaryValue::Equals(const Value* other) const {
  if (!other->IsType(TYPE_DICTIONARY))
    return false;
  const DictionaryValue* other_dictionary = static_cast<const DictionaryValue*>(other);
  if (dictionary_.size() != other_dictionary->dictionary_.size())
    return false;
  // Both maps are ordered the same way, so equal dictionaries pair up entry
  // by entry; the keys must match as well as the values.
  auto mine = dictionary_.begin();
  auto theirs = other_dictionary->dictionary_.begin();
  for (; mine != dictionary_.end(); ++mine, ++theirs) {
    if (mine->key() != theirs->key() || !mine->value()->Equals(theirs->value()))
      return false;
  }
  return true;
}

///////////////////// ListValue

ListValue::ListValue() : Value(TYPE_LIST) {}

ListValue::~ListValue() = default;

void ListValue::Append(Value* in_value) {
  DCHECK(in_value);
  list_.emplace_back(in_value);
}

void ListValue::AssignElements(std::unique_ptr<Value>* first, std::unique_ptr<Value>* last,
                               ValueArena* arena) {
  decltype(list_) elements(std::make_move_iterator(first), std::make_move_iterator(last),
                           ValueArenaAllocator<Element>(arena));
  list_.swap(elements);
}

bool ListValue::Set(size_t index, Value* in_value) {
  if (!in_value)
    return false;
  if (index >= list_.size()) {
    while (list_.size() < index)
      list_.emplace_back(CreateNullValue());
    list_.emplace_back(in_value);
  } else {
    DCHECK(list_[index].get() != in_value);
    list_[index].reset(in_value);
  }
  return true;
}

bool ListValue::Get(size_t index, Value** out_value) const {
  if (index >= list_.size())
    return false;
  if (out_value)
    *out_value = list_[index].get();
  return true;
}

bool ListValue::GetDictionary(size_t index, DictionaryValue** out_value) const {
  Value* value = nullptr;
  if (!Get(index, &value) || !value->IsType(TYPE_DICTIONARY))
    return false;
  if (out_value)
    *out_value = static_cast<DictionaryValue*>(value);
  return true;
}

Value* ListValue::DeepCopy() const {
  ListValue* result = new ListValue;
  for (const auto& element : list_)
    result->Append(element->DeepCopy());
  return result;
}

bool ListValue::Equals(const Value* other) const {
  if (!other->IsType(TYPE_LIST))
    return false;
  const ListValue* other_list = static_cast<const ListValue*>(other);
  if (list_.size() != other_list->list_.size())
    return false;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (!list_[i]->Equals(other_list->list_[i].get()))
      return false;
  }
  return true;
}
