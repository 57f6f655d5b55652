/*
 * Checks that parsing keeps both digests of each patch in lower case, and that every malformed
 * document is refused with the map emptied. A manifest with no "patches" member, or an empty one,
 * is accepted as empty.
 */
#include "shell/update_manifest.h"

#include <string>

#include "gtest/gtest.h"

namespace shell {
namespace {

const std::string kOld(64, 'a');
// Half digits and half upper-case letters, so the parsed value shows the case being folded.
const std::string kNew = std::string(32, '0') + std::string(32, 'F');

// {"patches": {"<name>": <record>}}
std::string WithRecord(const std::string& record) {
  // Wraps a single record under the patch name "wuzo.exe.patch".
  return R"({"patches":{"wuzo.exe.patch":)" + record + "}}";
}

std::string Record(const std::string& old_digest, const std::string& new_digest) {
  // Digests are spliced in raw, so callers wrap them with Quoted, or pass a bare number to test a
  // digest that is no string.
  return R"({"old_sha256":)" + old_digest + R"(,"new_sha256":)" + new_digest + "}";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

TEST(UpdateManifestTest, EveryPatchIsVouchedForByBothDigests) {
  UpdateManifest manifest;
  // The second name keeps its slash, since member names are taken literally.
  ASSERT_TRUE(ParseUpdateManifest(
      R"({"patches":{"wuzo.exe.patch":)" + Record(Quoted(kOld), Quoted(kNew)) +
          R"(,"res/a.dll.patch":)" + Record(Quoted(kNew), Quoted(kOld)) + "}}",
      &manifest));
  ASSERT_EQ(2u, manifest.size());
  // Digests are kept in lower case, as the patcher computes them.
  const std::string new_lower = std::string(32, '0') + std::string(32, 'f');
  // kOld is already lower case, so it comes back unchanged.
  EXPECT_EQ(kOld, manifest[u"wuzo.exe.patch"].old_sha256);
  EXPECT_EQ(new_lower, manifest[u"wuzo.exe.patch"].new_sha256);
  // The second record swaps the two digests, which shows that each is read under its own key.
  EXPECT_EQ(new_lower, manifest[u"res/a.dll.patch"].old_sha256);
  EXPECT_EQ(kOld, manifest[u"res/a.dll.patch"].new_sha256);
}

TEST(UpdateManifestTest, AnythingButWholeRecordsIsRefusedAndLeavesNothing) {
  const struct {
    const char* name;
    std::string json;
    bool read;
  } cases[] = {
      {"no patches", R"({"version":"1.02"})", true},
      {"no patch", R"({"patches":{}})", true},
      {"not JSON", "manifest", false},
      {"a list", "[]", false},
      {"patches a list", R"({"patches":[]})", false},
      {"patches a text", R"({"patches":"wuzo.exe.patch"})", false},
      {"a record that is no object", WithRecord(Quoted(kOld)), false},
      {"no new digest", WithRecord(R"({"old_sha256":)" + Quoted(kOld) + "}"), false},
      {"no old digest", WithRecord(R"({"new_sha256":)" + Quoted(kNew) + "}"), false},
      {"a digest of 63 digits", WithRecord(Record(Quoted(kOld.substr(1)), Quoted(kNew))), false},
      {"a digest of 65 digits", WithRecord(Record(Quoted(kOld), Quoted(kNew + "0"))), false},
      {"a digest that is no hex", WithRecord(Record(Quoted(kOld), Quoted("g" + kNew.substr(1)))),
       false},
      {"a digest that is a number", WithRecord(Record("12", Quoted(kNew))), false},
      {"a good record beside a bad one",
       R"({"patches":{"a.patch":)" + Record(Quoted(kOld), Quoted(kNew)) + R"(,"b.patch":{}}})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateManifest manifest;
    // A stale entry put in first shows that the parser empties the map on every outcome, true or
    // false.
    manifest[u"left.patch"] = PatchDigests{kOld, kOld};
    EXPECT_EQ(c.read, ParseUpdateManifest(c.json, &manifest));
    EXPECT_TRUE(manifest.empty());
  }
}

}  // namespace
}  // namespace shell
