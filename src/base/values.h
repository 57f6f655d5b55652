// The value tree: the in-memory form of every JSON document.
//
// A tree is built with the factories and setters below and written by
// JSONWriter, or produced by JSONReader and read with the typed getters.
// Integers are 64-bit; strings are held as UTF-8. The typed getters never
// convert between types (the integer 1 is not a boolean, an integer is not a
// real). A getter that answers false leaves its out-parameter untouched; one
// called with a null out-parameter only answers whether the type matches.
//
// Ownership: a container owns its children. Values handed to a setter,
// Append or Set become the container's; values handed out by getters stay
// the container's (valid until it changes or dies). Factories and DeepCopy
// return values the caller owns. A tree belongs to one thread at a time.
#ifndef WUZO_BASE_VALUES_H_
#define WUZO_BASE_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DictionaryValue;
class ListValue;
class Value;

// Room for the values and keys of one document being read: the reader
// places every value of the tree here instead of asking the heap for each,
// and keeps each key once however many entries hold it. The arena is handed
// to the root when reading succeeds and goes when the root is deleted; a
// value of the tree deleted before that (replaced by a setter) leaves its
// room unused until then. Values placed here can be owned by any
// container of the same tree, like any other value.
//
// The tag word. Every Value that is ever deleted carries, in the word just
// before it, where it came from: the heap (Value's operator new), an arena
// (its address with the low bit set), or, for the root of a read tree, the
// arena that it owns (its address). `delete` on a Value reads that word, so:
//  - a Value that is deleted, or handed to a container (which deletes it),
//    must come from `new` of a Value class: never one on the stack, inside
//    another object, or built with the global ::new;
//  - a value of a read tree belongs to that tree until the root goes: it
//    must not also be given to another container, nor outlive the root
//    (its room goes with the arena). Take a DeepCopy to keep a part.
// Builds for testing and debugging check this at every delete and stop the
// program with "Value tag:" and what was wrong.
//
// The blocks of an arena that goes are kept by the thread it goes on, and
// the next arenas made there take their room from them first: a document
// read again and again (a reply polled, a body per message) then lands in
// the room of the one before, instead of the heap growing for each read and
// giving its top back after it, touching fresh pages every time. A thread
// keeps what the arena that went last had, or kMinKeptBytes if more: blocks
// kept from larger arenas before it go back to the heap then. Kept blocks
// are poisoned for AddressSanitizer, so a value used after its tree went is
// still reported. The arena itself lives at the start of its first block,
// and the thread keeps the text room of up to kSpareKeys of its keys for
// the keys of the next arenas: reading a small document again takes
// nothing from the heap for its tree or its plain keys.
class ValueArena {
 public:
  // Deletes an arena made by New.
  struct Deleter {
    void operator()(ValueArena* arena) const { Delete(arena); }
  };
  using Owner = std::unique_ptr<ValueArena, Deleter>;

  // A new arena; `expected_bytes` sizes its first block.
  static Owner New(size_t expected_bytes);

  ValueArena(const ValueArena&) = delete;
  ValueArena& operator=(const ValueArena&) = delete;

  // Room for a value of `size` bytes, aligned to 8, behind its tag word.
  void* AllocateValue(size_t size) {
    uintptr_t* tag = static_cast<uintptr_t*>(Allocate(sizeof(uintptr_t) + size));
    *tag = reinterpret_cast<uintptr_t>(this) | kInArenaBit;
    ++live_values_;
    return tag + 1;
  }

  // Room for `size` bytes, aligned to 8, given back with the arena.
  void* Allocate(size_t size) {
    size = (size + 7) & ~static_cast<size_t>(7);
    if (static_cast<size_t>(end_ - next_) < size)
      return AllocateSlow(size);
    void* room = next_;
    next_ += size;
    return room;
  }

  // The tag word before each value (see above): kOnHeap, an arena's
  // address with kInArenaBit set, or the address of the arena that the
  // value owns. kOnHeap and kDeleted are no address an arena can have.
  static const uintptr_t kOnHeap = 0xFEED'0000'0000'0000;
  static const uintptr_t kInArenaBit = 1;
  // Written over the tag of an arena's value once it is deleted, where the
  // tag checks are built.
  static const uintptr_t kDeleted = 0xDEAD'0000'0000'0000;
  // Whether this build checks the tag word at every delete.
  static const bool kTagChecks;

  // A null value placed here.
  Value* NewNullValue();

  // A key kept as long as the arena, holding anything: the caller sets it
  // before any entry points at it.
  std::u16string* AddKey();

  // Makes `root`, placed in `arena`, its owner: deleting the root deletes
  // the arena after the root's tree.
  static void HandTo(Value* root, Owner arena);

  // What `delete` does with the room of a value whose tag word is `tag`.
  static void Release(uintptr_t* tag);

  // Stops the program when `tag` is no tag word a live value can carry.
  static void CheckTag(uintptr_t tag);

  // What a thread keeps for its next arenas however small the last one.
  static constexpr size_t kMinKeptBytes = 1024 * 1024;
  // The keys whose text room a thread keeps, each of at most
  // kMaxSpareKeyUnits units.
  static constexpr size_t kSpareKeys = 1024;
  static constexpr size_t kMaxSpareKeyUnits = 32;

  // What arenas did with blocks on this thread so far, for tests: the
  // bytes they took from the heap, and the bytes kept now.
  struct ThreadBlockStats {
    size_t taken_from_heap = 0;
    size_t kept = 0;
  };
  static ThreadBlockStats BlockStatsForTesting();

 private:
  struct Block;
  class KeptBlocks;

  // Placed by New at the start of `first`.
  ValueArena(Block* first, size_t next_block_size);
  ~ValueArena();
  // Destroys `arena` and hands its blocks to the thread.
  static void Delete(ValueArena* arena);
  // A block of at least `bytes` bytes, its header included: a kept one of
  // this thread when one is large enough, else one from the heap.
  static Block* TakeBlock(size_t bytes);

  // Allocate when the current block has no room for `size` (a multiple of
  // 8) bytes.
  void* AllocateSlow(size_t size);
  // TakeBlock, counted in bytes_.
  Block* NewBlock(size_t bytes);

  char* next_ = nullptr;
  char* end_ = nullptr;
  Block* blocks_ = nullptr;
  // The bytes of all the blocks.
  size_t bytes_ = 0;
  size_t next_block_size_;
  // The keys kept, placed in the blocks, last first: each is destroyed
  // before its room goes.
  struct KeptKey;
  KeptKey* keys_ = nullptr;
  // Values placed here and not deleted yet (counted down where the tag
  // checks are built).
  size_t live_values_ = 0;
  // kLive while the arena lives, for the tag checks to know an arena.
  uint64_t check_word_ = kLive;
  static const uint64_t kLive = 0x5A5A'A5A5'5A5A'A5A5;
};

// How a container deletes what it owns. Where the tag checks are built it
// reads the tag word before the destructor runs: a value deleted twice
// then stops the program with its "Value tag:" word, not with whatever a
// destructor called on dead room does first.
struct ValueDeleter {
  ValueDeleter() = default;
  // Takes over from a plain unique_ptr<Value>.
  ValueDeleter(std::default_delete<Value>) {}  // NOLINT: implicit on purpose
  void operator()(Value* value) const;
};

// Takes the room of a container's array from the arena it names, or from
// the heap when it names none. A container keeps its allocator, so arrays
// that grow later come from the same place.
template <typename T>
class ValueArenaAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;

  ValueArenaAllocator() = default;
  explicit ValueArenaAllocator(ValueArena* arena) : arena_(arena) {}
  template <typename U>
  ValueArenaAllocator(const ValueArenaAllocator<U>& other) : arena_(other.arena()) {}

  T* allocate(size_t count) {
    if (arena_)
      return static_cast<T*>(arena_->Allocate(count * sizeof(T)));
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* pointer, size_t count) {
    if (!arena_)
      std::allocator<T>().deallocate(pointer, count);
  }

  ValueArena* arena() const { return arena_; }
  template <typename U>
  bool operator==(const ValueArenaAllocator<U>& other) const {
    return arena_ == other.arena();
  }
  template <typename U>
  bool operator!=(const ValueArenaAllocator<U>& other) const {
    return arena_ != other.arena();
  }

 private:
  ValueArena* arena_ = nullptr;
};

class Value {
 public:
  enum ValueType {
    TYPE_NULL = 0,
    TYPE_BOOLEAN = 1,
    TYPE_INTEGER = 2,
    TYPE_REAL = 3,
    TYPE_STRING = 4,
    TYPE_DICTIONARY = 6,
    TYPE_LIST = 7,
  };

  // Factories; the caller owns the result.
  static Value* CreateNullValue();
  static Value* CreateBooleanValue(bool in_value);
  static Value* CreateIntegerValue(int64_t in_value);
  static Value* CreateRealValue(double in_value);
  // Stores the UTF-8 bytes unchanged.
  static Value* CreateStringValue(const std::string& in_value);
  // Stores the wide text as UTF-8 (platform converter).
  static Value* CreateStringValueFromWide(const std::u16string& in_value);

  virtual ~Value();

  // A value comes from the heap, or from the arena of the document it was
  // read with; `delete` works the same on either, and an arena goes when
  // the value it was handed to is deleted. REQUIRES of every Value deleted,
  // or handed to a container: it was made by one of these (never on the
  // stack, inside another object or by the global ::new), and, when it is
  // part of a read tree, it is deleted by that tree alone (see "The tag
  // word" above ValueArena).
  static void* operator new(size_t size);
  static void* operator new(size_t size, ValueArena* arena);
  static void operator delete(void* pointer);
  static void operator delete(void* pointer, ValueArena* arena);

  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  ValueType GetType() const { return type_; }
  bool IsType(ValueType type) const { return type == type_; }

  virtual bool GetAsBoolean(bool* out_value) const;
  // The low 32 bits of the 64-bit integer, without clamping.
  virtual bool GetAsInteger(int32_t* out_value) const;
  virtual bool GetAsInteger64(int64_t* out_value) const;
  virtual bool GetAsReal(double* out_value) const;
  // Through the platform converter.
  virtual bool GetAsWideString(std::u16string* out_value) const;
  // The stored UTF-8 bytes.
  virtual bool GetAsString(std::string* out_value) const;
  // Through the own converter: invalid UTF-8 becomes U+FFFD.
  virtual bool GetAsUTF16(std::u16string* out_value) const;

  // A new, independent tree equal to this one; the caller owns it.
  virtual Value* DeepCopy() const;
  // Values of different types are never equal. Reals compare as doubles
  // (0.0 equals -0.0, a NaN equals nothing); dictionaries compare keys and
  // values.
  virtual bool Equals(const Value* other) const;

 protected:
  explicit Value(ValueType type) : type_(type) {}

 private:
  friend class ValueArena;

  ValueType type_;
};

// A boolean, a 64-bit integer or a real.
class FundamentalValue : public Value {
 public:
  explicit FundamentalValue(bool in_value);
  explicit FundamentalValue(int64_t in_value);
  explicit FundamentalValue(double in_value);
  ~FundamentalValue() override;

  bool GetAsBoolean(bool* out_value) const override;
  bool GetAsInteger(int32_t* out_value) const override;
  bool GetAsInteger64(int64_t* out_value) const override;
  bool GetAsReal(double* out_value) const override;
  Value* DeepCopy() const override;
  bool Equals(const Value* other) const override;

 private:
  // The one that the type names.
  union {
    bool boolean_value_;
    int64_t integer_value_;
    double real_value_;
  };
};

// UTF-8 text.
class StringValue : public Value {
 public:
  explicit StringValue(const std::string& in_value);
  explicit StringValue(std::string&& in_value);
  ~StringValue() override;

  bool GetAsWideString(std::u16string* out_value) const override;
  bool GetAsString(std::string* out_value) const override;
  bool GetAsUTF16(std::u16string* out_value) const override;
  Value* DeepCopy() const override;
  bool Equals(const Value* other) const override;

  // The stored UTF-8 bytes, borrowed.
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};

// A map from wide-string key to value. Keys are kept in the order of their
// UTF-16 units (a key before a longer one it begins), which is the order of
// iteration and of every JSON object written.
//
// The path forms (Set, Get and the typed setters and getters) split the path
// at '.' and walk nested dictionaries; SetByKey, GetByKey and HasKey take the
// key literally. Empty segments are ordinary keys.
//
// The entries are one sorted array rather than a node per key: a parsed
// document holds thousands of small dictionaries, and they are read far more
// than changed. Adding a key moves the entries after it; iterators and
// borrowed keys are valid until the dictionary changes.
class DictionaryValue : public Value {
 public:
  // A key and the value stored under it. The key is the entry's own, or one
  // kept by an arena (see ValueArena::AddKey) for all the entries of a
  // document that have that key.
  class Entry {
   public:
    Entry(const std::u16string& key, Value* value)
        : own_key_(key), key_(&own_key_), value_(value) {}
    Entry(std::u16string&& key, Value* value)
        : own_key_(std::move(key)), key_(&own_key_), value_(value) {}
    Entry(const std::u16string* shared_key, Value* value) : key_(shared_key), value_(value) {}
    // A kept key's entry moves no text.
    Entry(Entry&& other) noexcept
        : own_key_(other.key_ == &other.own_key_ ? std::move(other.own_key_) : std::u16string()),
          key_(other.key_ == &other.own_key_ ? &own_key_ : other.key_),
          value_(std::move(other.value_)) {}
    Entry& operator=(Entry&& other) noexcept {
      if (this != &other) {
        own_key_ = std::move(other.own_key_);
        key_ = other.key_ == &other.own_key_ ? &own_key_ : other.key_;
        value_ = std::move(other.value_);
      }
      return *this;
    }

    const std::u16string& key() const { return *key_; }
    // Whether both point at one kept key, so that they hold the same.
    bool SameKeyPointer(const Entry& other) const { return key_ == other.key_; }
    // Whether both hold the same key.
    bool SameKey(const Entry& other) const {
      return key_ == other.key_ || *key_ == *other.key_;
    }
    Value* value() const { return value_.get(); }
    void reset_value(Value* value) { value_.reset(value); }

   private:
    std::u16string own_key_;
    const std::u16string* key_;
    std::unique_ptr<Value, ValueDeleter> value_;
  };

 private:
  using Entries = std::vector<Entry, ValueArenaAllocator<Entry>>;

 public:
  // Iterates over the keys in order; value() is the value under the key.
  class key_iterator {
   public:
    explicit key_iterator(Entries::const_iterator it) : it_(it) {}
    const std::u16string& operator*() const { return it_->key(); }
    const Value* value() const { return it_->value(); }
    key_iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const key_iterator& other) const { return it_ != other.it_; }
    bool operator==(const key_iterator& other) const { return it_ == other.it_; }

   private:
    Entries::const_iterator it_;
  };

  DictionaryValue();
  ~DictionaryValue() override;

  size_t size() const { return dictionary_.size(); }
  key_iterator begin_keys() const { return key_iterator(dictionary_.begin()); }
  key_iterator end_keys() const { return key_iterator(dictionary_.end()); }

  // True when the literal key is present.
  bool HasKey(const std::u16string& key) const;

  // Stores `in_value` (owned from now on) at `path`, creating intermediate
  // dictionaries and replacing whatever non-dictionary value stood in the way.
  void Set(const std::u16string& path, Value* in_value);
  void SetInteger(const std::u16string& path, int32_t in_value);
  void SetInteger64(const std::u16string& path, int64_t in_value);
  void SetString(const std::u16string& path, const std::string& in_value);
  void SetWideString(const std::u16string& path, const std::u16string& in_value);

  // Stores `in_value` under the literal key, deleting the value it replaces.
  void SetByKey(const std::u16string& key, Value* in_value);
  void SetByKey(std::u16string&& key, Value* in_value);

  // Replaces the whole content with the entries in [first, last), given in
  // any order and moved from; of a repeated key the last value stays. One
  // allocation, for building a dictionary whose keys are known at once;
  // from `arena` when given, which must outlive the dictionary. Keys in
  // order cost one comparison each, keys in any other order O(K log K).
  void AssignEntries(Entry* first, Entry* last, ValueArena* arena = nullptr);

  // Counts the comparisons of keys made on this thread while it lives, for
  // tests of how that work grows with the keys: those of AssignEntries, and
  // apart from them those of the JSON reader looking up the keys it keeps
  // once per document.
  class ScopedKeyComparisonCounter {
   public:
    ScopedKeyComparisonCounter();
    ~ScopedKeyComparisonCounter();
    ScopedKeyComparisonCounter(const ScopedKeyComparisonCounter&) = delete;
    ScopedKeyComparisonCounter& operator=(const ScopedKeyComparisonCounter&) = delete;

    size_t count() const { return count_; }
    size_t lookups() const { return lookups_; }

    // The innermost counter alive on this thread, or null.
    static ScopedKeyComparisonCounter* Current();
    // Notes one comparison of a key looked up.
    void CountLookup() { ++lookups_; }

   private:
    friend class DictionaryValue;

    size_t count_ = 0;
    size_t lookups_ = 0;
    ScopedKeyComparisonCounter* outer_;
  };

  // The value at `path`, borrowed; false when the path leads nowhere.
  bool Get(const std::u16string& path, Value** out_value) const;
  bool GetBoolean(const std::u16string& path, bool* out_value) const;
  bool GetInteger(const std::u16string& path, int32_t* out_value) const;
  bool GetInteger64(const std::u16string& path, int64_t* out_value) const;
  bool GetString(const std::u16string& path, std::string* out_value) const;
  bool GetWideString(const std::u16string& path, std::u16string* out_value) const;
  bool GetDictionary(const std::u16string& path, DictionaryValue** out_value) const;
  bool GetList(const std::u16string& path, ListValue** out_value) const;

  // The value under the literal key, borrowed.
  bool GetByKey(const std::u16string& key, Value** out_value) const;

  Value* DeepCopy() const override;
  bool Equals(const Value* other) const override;

 private:
  // The entry holding `key`, or where it would go.
  Entries::iterator LowerBound(const std::u16string& key);
  Entries::const_iterator Find(const std::u16string& key) const;
  template <typename Key>
  void Store(Key&& key, Value* in_value);

  Entries dictionary_;
};

// A sequence of values.
class ListValue : public Value {
 public:
  ListValue();
  ~ListValue() override;

  size_t GetSize() const { return list_.size(); }

  // Adds `in_value` (owned from now on) at the end.
  void Append(Value* in_value);
  // Replaces the whole content with the elements in [first, last), moved
  // from, in one allocation; from `arena` when given, which must outlive the
  // list.
  void AssignElements(std::unique_ptr<Value>* first, std::unique_ptr<Value>* last,
                      ValueArena* arena = nullptr);
  // Stores `in_value` at `index`: replaces (and deletes) the element there,
  // or pads with null values up to `index` and appends. False, and nothing
  // changes, when `in_value` is null.
  bool Set(size_t index, Value* in_value);

  // The element at `index`, borrowed; false past the end.
  bool Get(size_t index, Value** out_value) const;
  bool GetDictionary(size_t index, DictionaryValue** out_value) const;

  Value* DeepCopy() const override;
  bool Equals(const Value* other) const override;

 private:
  using Element = std::unique_ptr<Value, ValueDeleter>;
  std::vector<Element, ValueArenaAllocator<Element>> list_;
};

inline void* Value::operator new(size_t size, ValueArena* arena) {
  return arena->AllocateValue(size);
}

#endif  // WUZO_BASE_VALUES_H_
