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

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DictionaryValue;
class ListValue;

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
  bool boolean_value_ = false;
  int64_t integer_value_ = 0;
  double real_value_ = 0;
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
  // A key and the value stored under it.
  using Entry = std::pair<std::u16string, std::unique_ptr<Value>>;

 private:
  using Entries = std::vector<Entry>;

 public:
  // Iterates over the keys in order; value() is the value under the key.
  class key_iterator {
   public:
    explicit key_iterator(Entries::const_iterator it) : it_(it) {}
    const std::u16string& operator*() const { return it_->first; }
    const Value* value() const { return it_->second.get(); }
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
  // allocation, for building a dictionary whose keys are known at once.
  void AssignEntries(Entry* first, Entry* last);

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
  // from, in one allocation.
  void AssignElements(std::unique_ptr<Value>* first, std::unique_ptr<Value>* last);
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
  std::vector<std::unique_ptr<Value>> list_;
};

#endif  // WUZO_BASE_VALUES_H_
