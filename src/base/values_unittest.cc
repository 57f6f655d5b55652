#include "base/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json_reader.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"

// gcc names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define WUZO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WUZO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(WUZO_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

// Where no sanitizer takes the heap's calls over, this program's own
// operator new counts those made on a thread while it asks.
#if !defined(WUZO_ADDRESS_SANITIZER) && !defined(__SANITIZE_THREAD__)
#define WUZO_COUNTS_HEAP_CALLS 1
#include <cstdlib>
#include <new>

namespace {
thread_local bool counting_heap_calls = false;
thread_local size_t heap_calls = 0;
}  // namespace

// Every other form of new and delete that the standard library gives goes
// through these.
void* operator new(size_t size) {
  if (counting_heap_calls)
    ++heap_calls;
  void* room = std::malloc(size ? size : 1);
  if (!room)
    throw std::bad_alloc();
  return room;
}

void operator delete(void* room) noexcept {
  std::free(room);
}

void operator delete(void* room, size_t) noexcept {
  std::free(room);
}
#endif

namespace {

TEST(ValuesTest, PathSettersCreateNestedDictionaries) {
  DictionaryValue root;
  root.SetString(u"a.b.c", "text");
  std::string text;
  EXPECT_TRUE(root.GetString(u"a.b.c", &text));
  EXPECT_EQ("text", text);
  DictionaryValue* a = nullptr;
  ASSERT_TRUE(root.GetDictionary(u"a", &a));
  EXPECT_TRUE(a->HasKey(u"b"));
  EXPECT_FALSE(root.HasKey(u"a.b"));
  EXPECT_EQ(1u, root.size());

  // A string in the way is replaced by a dictionary.
  root.SetString(u"s", "in the way");
  root.SetInteger(u"s.n", 5);
  int32_t n = 0;
  EXPECT_TRUE(root.GetInteger(u"s.n", &n));
  EXPECT_EQ(5, n);
  EXPECT_FALSE(root.GetString(u"s", &text));

  // Empty segments are ordinary keys.
  root.SetInteger(u".x.", 1);
  DictionaryValue* empty_key = nullptr;
  ASSERT_TRUE(root.GetDictionary(u"", &empty_key));
  EXPECT_TRUE(empty_key->GetInteger(u"x.", &n));
  EXPECT_TRUE(root.GetDictionary(u".x", nullptr));
}

// A path runs through dictionaries only: any other value in the middle ends
// the walk with nothing found, and the out value is left alone.
TEST(ValuesTest, PathThroughANonDictionaryFindsNothing) {
  DictionaryValue root;
  root.SetString(u"text", "t");
  root.SetInteger(u"number", 7);
  root.SetByKey(u"null", Value::CreateNullValue());
  ListValue* list = new ListValue;
  DictionaryValue* in_list = new DictionaryValue;
  in_list->SetInteger(u"x", 1);
  list->Append(in_list);
  root.SetByKey(u"list", list);
  root.SetString(u"d.text", "inner");
  for (const char16_t* path : {u"text.x", u"number.x", u"null.x", u"list.x", u"list.0.x",
                               u"d.text.x", u"d.text.x.y", u"missing.x"}) {
    SCOPED_TRACE(WideToUTF8(path));
    Value* sentinel = &root;
    Value* value = sentinel;
    EXPECT_FALSE(root.Get(path, &value));
    EXPECT_EQ(sentinel, value);
    int32_t n = -1;
    EXPECT_FALSE(root.GetInteger(path, &n));
    EXPECT_EQ(-1, n);
  }
  std::string text;
  EXPECT_TRUE(root.GetString(u"d.text", &text));
  EXPECT_EQ("inner", text);
}

TEST(ValuesTest, LiteralKeysKeepTheirDots) {
  DictionaryValue root;
  root.SetByKey(u"a.b", Value::CreateIntegerValue(1));
  Value* value = nullptr;
  EXPECT_TRUE(root.GetByKey(u"a.b", &value));
  EXPECT_TRUE(root.HasKey(u"a.b"));
  EXPECT_FALSE(root.Get(u"a.b", &value));
  root.SetByKey(u"a.b", Value::CreateIntegerValue(2));
  EXPECT_EQ(1u, root.size());
  ASSERT_TRUE(root.GetByKey(u"a.b", &value));
  int64_t n = 0;
  EXPECT_TRUE(value->GetAsInteger64(&n));
  EXPECT_EQ(2, n);
}

TEST(ValuesTest, TypedGettersNeverConvert) {
  DictionaryValue root;
  const int64_t big = (INT64_C(1) << 32) + 1;
  root.SetInteger64(u"big", big);
  root.Set(u"real", Value::CreateRealValue(1.0));
  root.Set(u"one", Value::CreateIntegerValue(1));
  root.SetInteger(u"negative", -2);
  root.Set(u"flag", Value::CreateBooleanValue(true));

  int32_t low = 0;
  EXPECT_TRUE(root.GetInteger(u"big", &low));
  EXPECT_EQ(1, low);
  int64_t whole = 0;
  EXPECT_TRUE(root.GetInteger64(u"big", &whole));
  EXPECT_EQ(big, whole);
  EXPECT_TRUE(root.GetInteger64(u"negative", &whole));
  EXPECT_EQ(-2, whole);

  int32_t untouched_int = 77;
  EXPECT_FALSE(root.GetInteger(u"real", &untouched_int));
  EXPECT_EQ(77, untouched_int);
  bool untouched_bool = false;
  EXPECT_FALSE(root.GetBoolean(u"one", &untouched_bool));
  EXPECT_FALSE(untouched_bool);
  std::string untouched_text = "keep";
  EXPECT_FALSE(root.GetString(u"one", &untouched_text));
  EXPECT_EQ("keep", untouched_text);
  EXPECT_FALSE(root.GetInteger(u"missing", &untouched_int));
  bool flag = false;
  EXPECT_TRUE(root.GetBoolean(u"flag", &flag));
  EXPECT_TRUE(flag);

  Value* real = nullptr;
  ASSERT_TRUE(root.Get(u"real", &real));
  double d = 0;
  EXPECT_TRUE(real->GetAsReal(&d));
  EXPECT_EQ(1.0, d);
  EXPECT_TRUE(real->GetAsReal(nullptr));
  EXPECT_FALSE(real->GetAsInteger64(nullptr));
}

TEST(ValuesTest, StringsHoldUtf8) {
  // "张" and U+1F600 as UTF-8.
  const std::string utf8 = "\xE5\xBC\xA0\xF0\x9F\x98\x80";
  std::unique_ptr<Value> from_utf8(Value::CreateStringValue(utf8));
  std::unique_ptr<Value> from_wide(Value::CreateStringValueFromWide(u"\u5F20\U0001F600"));
  EXPECT_TRUE(from_utf8->Equals(from_wide.get()));
  std::u16string wide;
  EXPECT_TRUE(from_utf8->GetAsWideString(&wide));
  EXPECT_EQ(u"\u5F20\U0001F600", wide);
  EXPECT_TRUE(from_utf8->GetAsUTF16(&wide));
  EXPECT_EQ(u"\u5F20\U0001F600", wide);

  // Bytes that are not UTF-8 are kept; the own converter replaces them.
  std::unique_ptr<Value> invalid(Value::CreateStringValue("a\xFF"));
  std::string bytes;
  EXPECT_TRUE(invalid->GetAsString(&bytes));
  EXPECT_EQ("a\xFF", bytes);
  EXPECT_TRUE(invalid->GetAsUTF16(&wide));
  EXPECT_EQ(u"a\uFFFD", wide);
}

TEST(ValuesTest, ListSetPadsWithNulls) {
  ListValue list;
  EXPECT_FALSE(list.Set(0, nullptr));
  EXPECT_EQ(0u, list.GetSize());
  EXPECT_TRUE(list.Set(3, Value::CreateIntegerValue(9)));
  ASSERT_EQ(4u, list.GetSize());
  for (size_t i = 0; i < 3; ++i) {
    Value* element = nullptr;
    ASSERT_TRUE(list.Get(i, &element));
    EXPECT_TRUE(element->IsType(Value::TYPE_NULL));
  }
  EXPECT_TRUE(list.Set(1, new DictionaryValue));
  EXPECT_TRUE(list.GetDictionary(1, nullptr));
  EXPECT_FALSE(list.GetDictionary(3, nullptr));
  EXPECT_FALSE(list.Get(4, nullptr));
  list.Append(Value::CreateNullValue());
  EXPECT_TRUE(list.Get(4, nullptr));
}

TEST(ValuesTest, KeysIterateInUtf16Order) {
  DictionaryValue root;
  for (const char16_t* key : {u"b", u"a", u"B", u"ab", u"\U00010000", u"\uFFFF", u""})
    root.SetByKey(key, Value::CreateNullValue());
  std::vector<std::u16string> keys;
  for (auto it = root.begin_keys(); it != root.end_keys(); ++it)
    keys.push_back(*it);
  // U+10000 is the surrogate pair D800 DC00, which sorts before U+FFFF.
  const std::vector<std::u16string> expected = {u"", u"B", u"a", u"ab", u"b", u"\U00010000",
                                                u"\uFFFF"};
  EXPECT_EQ(expected, keys);
}

// Keys stored in any order, repeated or not, one at a time or all at once,
// iterate as a std::map of the same stores would, each with its last value.
TEST(ValuesTest, DictionaryKeepsKeysAsAnOrderedMapWould) {
  std::mt19937 random(3);
  const std::u16string kKeys[] = {u"",  u"a",      u"ab",     u"b",  u"B",  u"\uFFFF",
                                  u"\U00010000", u"key.with", u"zz", u"A",  u"\u5F20", u"b "};
  for (int round = 0; round < 50; ++round) {
    std::map<std::u16string, int> reference;
    DictionaryValue one_by_one;
    std::vector<DictionaryValue::Entry> entries;
    for (int n = 0, count = random() % 30; n < count; ++n) {
      const std::u16string& key = kKeys[random() % std::size(kKeys)];
      reference[key] = n;
      one_by_one.SetByKey(key, Value::CreateIntegerValue(n));
      entries.emplace_back(key, Value::CreateIntegerValue(n));
    }
    DictionaryValue at_once;
    at_once.SetByKey(u"dropped", Value::CreateNullValue());
    at_once.AssignEntries(entries.data(), entries.data() + entries.size());
    for (const DictionaryValue* dictionary : {&one_by_one, &at_once}) {
      ASSERT_EQ(reference.size(), dictionary->size());
      auto key = dictionary->begin_keys();
      for (const auto& expected : reference) {
        EXPECT_EQ(expected.first, *key);
        int64_t value = -1;
        EXPECT_TRUE(key.value()->GetAsInteger64(&value));
        EXPECT_EQ(expected.second, value);
        Value* found = nullptr;
        EXPECT_TRUE(dictionary->GetByKey(expected.first, &found));
        EXPECT_EQ(key.value(), found);
        ++key;
      }
      EXPECT_FALSE(dictionary->HasKey(u"dropped"));
    }
  }
}

// Builds {"list": [{"x": 1}, 2.5, "s", true, null]} under `key`.
DictionaryValue* MakeTree(const std::u16string& key) {
  DictionaryValue* inner = new DictionaryValue;
  inner->SetInteger(u"x", 1);
  ListValue* list = new ListValue;
  list->Append(inner);
  list->Append(Value::CreateRealValue(2.5));
  list->Append(Value::CreateStringValue("s"));
  list->Append(Value::CreateBooleanValue(true));
  list->Append(Value::CreateNullValue());
  DictionaryValue* root = new DictionaryValue;
  root->Set(key, list);
  return root;
}

TEST(ValuesTest, DeepCopySharesNothing) {
  std::unique_ptr<DictionaryValue> source(MakeTree(u"list"));
  std::unique_ptr<Value> copy(source->DeepCopy());
  EXPECT_TRUE(copy->Equals(source.get()));

  DictionaryValue* copy_inner = nullptr;
  ListValue* copy_list = nullptr;
  ListValue* source_list = nullptr;
  ASSERT_TRUE(static_cast<DictionaryValue*>(copy.get())->GetList(u"list", &copy_list));
  ASSERT_TRUE(source->GetList(u"list", &source_list));
  EXPECT_NE(copy_list, source_list);
  DictionaryValue* source_inner = nullptr;
  ASSERT_TRUE(copy_list->GetDictionary(0, &copy_inner));
  ASSERT_TRUE(source_list->GetDictionary(0, &source_inner));
  EXPECT_NE(copy_inner, source_inner);
  copy_inner->SetInteger(u"x", 2);
  int32_t x = 0;
  EXPECT_TRUE(source_inner->GetInteger(u"x", &x));
  EXPECT_EQ(1, x);
  EXPECT_FALSE(copy->Equals(source.get()));
}

TEST(ValuesTest, Equals) {
  struct Case {
    Value* a;
    Value* b;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {Value::CreateNullValue(), Value::CreateNullValue(), true},
      {Value::CreateNullValue(), Value::CreateBooleanValue(false), false},
      {Value::CreateIntegerValue(1), Value::CreateRealValue(1.0), false},
      {Value::CreateIntegerValue(1), Value::CreateBooleanValue(true), false},
      {Value::CreateIntegerValue(1), Value::CreateIntegerValue((INT64_C(1) << 32) + 1), false},
      {Value::CreateRealValue(0.0), Value::CreateRealValue(-0.0), true},
      {Value::CreateRealValue(nan), Value::CreateRealValue(nan), false},
      {Value::CreateStringValue("a"), Value::CreateStringValue("a"), true},
      {Value::CreateStringValue("a"), Value::CreateStringValue("A"), false},
      {new ListValue, new ListValue, true},
      {MakeTree(u"list"), MakeTree(u"list"), true},
      // Same values under different keys are different dictionaries.
      {MakeTree(u"list"), MakeTree(u"other"), false},
      {new DictionaryValue, new ListValue, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Value> a(c.a);
    std::unique_ptr<Value> b(c.b);
    SCOPED_TRACE(testing::Message() << "types " << a->GetType() << ", " << b->GetType());
    EXPECT_EQ(c.equal, a->Equals(b.get()));
    EXPECT_EQ(c.equal, b->Equals(a.get()));
  }
  ListValue longer;
  longer.Append(Value::CreateNullValue());
  ListValue empty;
  EXPECT_FALSE(longer.Equals(&empty));
}

// Trees made on one thread and freed on another, or made and freed while
// others are alive, stay whole.
TEST(ValuesTest, TreesMadeAndFreedOnDifferentThreads) {
  auto make = [](int seed) {
    std::unique_ptr<DictionaryValue> tree(new DictionaryValue);
    for (int i = 0; i < 300; ++i) {
      const std::u16string key = u"member_number_" + UTF8ToUTF16(std::to_string(seed + i));
      ListValue* list = new ListValue;
      list->Append(Value::CreateIntegerValue(seed + i));
      list->Append(Value::CreateStringValue("text of some length " + std::to_string(i)));
      tree->Set(key, list);
    }
    return tree;
  };
  auto check = [](const DictionaryValue& tree, int seed) {
    EXPECT_EQ(300u, tree.size());
    for (int i = 0; i < 300; i += 37) {
      ListValue* list = nullptr;
      ASSERT_TRUE(tree.GetList(u"member_number_" + UTF8ToUTF16(std::to_string(seed + i)), &list));
      Value* number = nullptr;
      int64_t value = 0;
      ASSERT_TRUE(list->Get(0, &number));
      EXPECT_TRUE(number->GetAsInteger64(&value));
      EXPECT_EQ(seed + i, value);
    }
  };
  std::unique_ptr<DictionaryValue> from_other;
  std::thread maker([&] {
    from_other = make(1000);
    // This thread's own trees are freed here, before it ends.
    for (int round = 0; round < 3; ++round) check(*make(round), round);
  });
  maker.join();
  check(*from_other, 1000);
  from_other.reset();
  for (int round = 0; round < 3; ++round) {
    std::unique_ptr<DictionaryValue> tree = make(round * 500);
    check(*tree, round * 500);
    std::unique_ptr<Value> copy(tree->DeepCopy());
    EXPECT_TRUE(copy->Equals(tree.get()));
  }
}

// A value that breaks the tag word's rule stops the program at its delete,
// where the tag checks are built: one built in place and deleted through a
// Value pointer, and a child of a read tree given to a second container.
TEST(ValueTagDeathTest, ValuesOutsideTheRuleStopTheProgram) {
  if (!ValueArena::kTagChecks)
    GTEST_SKIP() << "the tag checks are built for testing and debugging only";
  const struct {
    const char* name;
    void (*run)();
    const char* message;
  } kCases[] = {
      {"built in place",
       [] {
         struct {
           uintptr_t word_before = 0;
           alignas(8) unsigned char room[sizeof(StringValue)];
         } holder;
         Value* value = ::new (holder.room) StringValue("in place");
         delete value;
       },
       "Value tag: a value deleted that no Value operator new made"},
      {"child of a read tree in a second container",
       [] {
         std::unique_ptr<Value> root(JSONReader::Read("{\"a\": [1, 2]}", false));
         Value* child = nullptr;
         static_cast<DictionaryValue*>(root.get())->Get(u"a", &child);
         {
           ListValue other;
           other.Append(child);
         }
         root.reset();
       },
       "Value tag: a value of a read tree deleted twice"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.run(), c.message);
  }
}

// Read trees, and values of every kind from the heap placed in them, go
// without a word from the checks; so does a parse that fails half-way.
TEST(ValueTagTest, TreesThatKeepTheRuleGoQuietly) {
  std::unique_ptr<Value> root(JSONReader::Read(
      "{\"a\": [1, 2.5, \"s\", true, null, {\"b\": {}}], \"a\": {\"c\": []}}", false));
  ASSERT_NE(nullptr, root);
  DictionaryValue* dictionary = static_cast<DictionaryValue*>(root.get());
  dictionary->SetByKey(u"a", Value::CreateStringValue("replaced"));
  dictionary->Set(u"d.e", new ListValue);
  std::unique_ptr<Value> copy(root->DeepCopy());
  root.reset();
  EXPECT_EQ(nullptr, JSONReader::Read("{\"a\": [1, {\"b\": 2}, ]}", false));
  EXPECT_TRUE(copy->IsType(Value::TYPE_DICTIONARY));
}

// One object of `keys` members "key0000001" on, in order or shuffled, with
// integer and string values.
std::string NumberedObject(int keys, bool shuffled) {
  std::vector<int> numbers;
  for (int number = 1; number <= keys; ++number)
    numbers.push_back(number);
  if (shuffled)
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(keys));
  std::string json = "{";
  for (int number : numbers) {
    char key[16];
    snprintf(key, sizeof(key), "key%07d", number);
    json += std::string(json.size() > 1 ? "," : "") + "\"" + key + "\":" +
            (number % 2 ? std::to_string(number) : "\"v" + std::to_string(number) + "\"");
  }
  return json + "}";
}

// A document read again, whatever its size, takes the room of its tree
// from the blocks the tree before it left on the thread: the heap is asked
// for nothing more, so it neither grows for each read nor gives its top
// back after it.
TEST(ValueArenaTest, ADocumentReadAgainTakesNoRoomFromTheHeap) {
  const struct {
    const char* name;
    std::string json;
    size_t members;
  } cases[] = {
      {"100 keys", NumberedObject(100, false), 100},
      {"3,000 keys in order", NumberedObject(3000, false), 3000},
      {"3,000 keys shuffled", NumberedObject(3000, true), 3000},
      {"20,000 keys, more room than kMinKeptBytes", NumberedObject(20000, false), 20000},
      {"a list of objects", "[" + NumberedObject(500, false) + "," + NumberedObject(700, true) +
                                ",[1,2,{\"a\":[]}]]", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = [&c]() {
      std::unique_ptr<Value> root(JSONReader::Read(c.json, false));
      ASSERT_NE(nullptr, root);
      const size_t members = root->IsType(Value::TYPE_LIST)
                                 ? static_cast<ListValue*>(root.get())->GetSize()
                                 : static_cast<DictionaryValue*>(root.get())->size();
      EXPECT_EQ(c.members, members);
    };
    read();
    const size_t taken = ValueArena::BlockStatsForTesting().taken_from_heap;
    for (int again = 0; again < 3; ++again)
      read();
    EXPECT_EQ(taken, ValueArena::BlockStatsForTesting().taken_from_heap);
  }
}

// A small document read again, its tree deleted each time, asks the heap
// for nothing: the arena and its blocks, the text of its keys, the
// reader's tables and stacks and the room to sort keys in are all what the
// thread kept from the read before. (Longer strings, escaped or non-ASCII
// keys, and objects of more than a few keys out of order, which a merging
// sort orders, take their own room.)
TEST(ValueArenaTest, ASmallDocumentReadAgainAsksTheHeapForNothing) {
#if defined(WUZO_COUNTS_HEAP_CALLS)
  std::string random_keys = "{";
  std::mt19937 random(3);
  for (int k = 0; k < 10; ++k) {
    std::string key;
    for (int c = 0; c < 12; ++c)
      key.push_back(static_cast<char>('a' + random() % 26));
    random_keys += (k ? ",\"" : "\"") + key + "\":" + std::to_string(k);
  }
  random_keys += "}";
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"one key", "{\"key0000001\":\"v12\"}"},
      {"ten keys in no order", random_keys},
      {"keys past those the reader shares", NumberedObject(100, false)},
      {"objects in a list", "{\"contacts\":[{\"first_name\":\"Ann\",\"phones\":[\"1380001\"],"
                            "\"starred\":true},{\"first_name\":\"Bo\",\"phones\":[],"
                            "\"starred\":false,\"note\":null}],\"total_count\":2.5}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Value> first(JSONReader::Read(c.json, false));
    ASSERT_NE(nullptr, first);
    std::unique_ptr<Value> copy(first->DeepCopy());
    first.reset();
    for (int again = 0; again < 3; ++again) {
      heap_calls = 0;
      counting_heap_calls = true;
      std::unique_ptr<Value> root(JSONReader::Read(c.json, false));
      const bool read = root != nullptr;
      const bool same = read && root->Equals(copy.get());
      root.reset();
      counting_heap_calls = false;
      EXPECT_TRUE(same);
      EXPECT_EQ(0u, heap_calls) << "read " << again + 2;
    }
  }
#else
  GTEST_SKIP() << "a sanitizer takes the heap's calls over";
#endif
}

// A thread keeps the room of the last tree that went on it, and no more
// than kMinKeptBytes once a small one went after a large one.
TEST(ValueArenaTest, AThreadKeepsWhatItsLastTreeHad) {
  std::unique_ptr<Value> large(JSONReader::Read(NumberedObject(20000, false), false));
  ASSERT_NE(nullptr, large);
  large.reset();
  EXPECT_GT(ValueArena::BlockStatsForTesting().kept, ValueArena::kMinKeptBytes);
  std::unique_ptr<Value> small(JSONReader::Read("{\"a\": [1, 2]}", false));
  ASSERT_NE(nullptr, small);
  small.reset();
  EXPECT_LE(ValueArena::BlockStatsForTesting().kept, ValueArena::kMinKeptBytes);
}

// Trees read into kept room, their lives overlapping, on one thread and
// handed to another to go there, each hold what was read until they go.
TEST(ValueArenaTest, TreesInKeptRoomStayWhole) {
  const std::string texts[] = {
      NumberedObject(3000, true), NumberedObject(40, false),
      "[" + NumberedObject(900, false) + ",\"text\",[true,null,2.5]]",
      NumberedObject(20000, true), "{\"a\":{\"b\":{\"c\":[1,2,3]}}}",
  };
  struct Read {
    std::unique_ptr<Value> tree;
    std::unique_ptr<Value> copy;  // from the heap, taken at once
  };
  auto read = [](const std::string& text) {
    Read result;
    result.tree.reset(JSONReader::Read(text, false));
    if (result.tree)
      result.copy.reset(result.tree->DeepCopy());
    return result;
  };
  auto whole = [](const Read& read) { return read.tree && read.tree->Equals(read.copy.get()); };
  std::vector<Read> alive;
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    alive.push_back(read(texts[random() % std::size(texts)]));
    if (alive.size() > 3) {
      const size_t gone = random() % alive.size();
      ASSERT_TRUE(whole(alive[gone])) << "round " << round;
      alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(gone));
    }
  }
  // Trees that go on another thread leave their room to it, which it reads
  // into before it ends.
  std::thread other([&alive, &read, &whole, &texts] {
    for (Read& each : alive) {
      EXPECT_TRUE(whole(each));
      each.tree.reset();
    }
    EXPECT_GT(ValueArena::BlockStatsForTesting().kept, 0u);
    Read again = read(texts[0]);
    EXPECT_TRUE(whole(again));
  });
  other.join();
}

// Where AddressSanitizer is built, the room of a tree that went is poisoned
// while its thread keeps it, so a value used after its tree went is reported.
TEST(ValueArenaDeathTest, KeptRoomIsPoisoned) {
#if defined(WUZO_ADDRESS_SANITIZER)
  std::unique_ptr<Value> root(JSONReader::Read(NumberedObject(50, false), false));
  ASSERT_NE(nullptr, root);
  Value* member = nullptr;
  ASSERT_TRUE(static_cast<DictionaryValue*>(root.get())->GetByKey(u"key0000007", &member));
  EXPECT_FALSE(__asan_address_is_poisoned(member));
  root.reset();
  EXPECT_TRUE(__asan_address_is_poisoned(member));
  EXPECT_DEATH(
      {
        int64_t value = 0;
        member->GetAsInteger64(&value);
      },
      "use-after-poison");
#else
  GTEST_SKIP() << "AddressSanitizer is not built";
#endif
}

}  // namespace
