/*
 * Runs list models against a real process-wide cache that is fed by store notices. It covers the
 * rows, the accepted ranges, the theme's default avatar appearing only on rows, notices passing on
 * only from the creating thread, and session ids being freed with their model.
 */
#include "contact/contact_list_model.h"

#include <memory>
#include <thread>
#include <vector>

#include "client/theme_pack_test_util.h"
#include "client/zip_theme_provider.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "contact/service_test_fixture.h"

namespace contact {
namespace {

using contact_testing::Person;

// Counts how often the model passes a change on to its list.
class RecordingObserver : public layout::ListModelObserver {
 public:
  void OnModelChanged() override { ++changes; }
  int changes = 0;
};

class ContactListModelTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The cache is process-wide, so resetting it makes each test load from its own fresh store.
    // The reset comes before observing starts, because the reset requires that the cache is not
    // observing.
    ContactManager::ResetCacheForTesting();
    // Without a loop on this thread, notices are applied on the thread
    // that writes, which is what a synchronisation thread does.
    ContactManager::StartObservingStore();
  }
  void TearDown() override {
    // Observing is stopped before the reset, whose check requires that the cache is not observing.
    ContactManager::StopObservingStore();
    ContactManager::ResetCacheForTesting();
    ServiceTest::TearDown();
  }

  // Writes through a store object of its own, so the cache learns of the contact only through the
  // add notice.
  static int64_t Add(const char16_t* last, const char16_t* first, const char16_t* mobile) {
    ContactWithData contact = Person(last, first, mobile);
    return ContactManagerSqlite(false, true).AddContact(&contact);
  }
};

TEST_F(ContactListModelTest, RowsComeFromTheSessionWithTheDefaultAvatar) {
  const int64_t zhang = Add(u"张", u"三", u"13800001111");
  Add(u"李", u"四", u"13912345678");
  ContactWithData with_uid;
  ASSERT_TRUE(ContactManagerSqlite(false, true).GetContactById(zhang, &with_uid));
  ASSERT_TRUE(ContactManagerSqlite(false, true).SetUid(zhang, 77));

  // "zs" hits only 张三. The detail is the matched reading with each word capitalised, and the mask
  // keeps the reading's capitals and puts ? everywhere else, the space included.
  ContactListModel model(u"zs", 1);
  ASSERT_EQ(1, model.GetCount());
  std::vector<layout::ContactListItem> rows;
  ASSERT_TRUE(model.GetItems(0, 10, &rows));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(u"张三", rows[0].display_name);
  EXPECT_EQ(u"Zhang San", rows[0].detail);
  EXPECT_EQ(u"Z?????S??", rows[0].highlight_mask);
  EXPECT_EQ(zhang, rows[0].contact_id);
  EXPECT_EQ(77, rows[0].uid);
  // The theme's default avatar stands in (none while no theme pack is
  // read, and then the row has none either).
  SkBitmap* fallback = Profile::GetInstance()->GetDefaultAvatar();
  EXPECT_EQ(fallback ? fallback->width() : 0, rows[0].avatar.width());
  // The contact itself still has no avatar.
  ContactWithData cached;
  ASSERT_TRUE(ContactManager().GetContactById(zhang, &cached));
  EXPECT_TRUE(cached.avatar_.isNull());

  const struct {
    int from;
    int to;
    bool ok;
  } ranges[] = {{0, 0, false}, {-1, 1, false}, {1, 5, false}, {0, 1, true}};
  for (const auto& range : ranges) {
    std::vector<layout::ContactListItem> some;
    EXPECT_EQ(range.ok, model.GetItems(range.from, range.to, &some)) << range.from << ".." << range.to;
  }

  // No contact matches, so GetItems appends nothing and returns false.
  ContactListModel nothing(u"xyz", 1);
  EXPECT_EQ(0, nothing.GetCount());
  EXPECT_FALSE(nothing.GetItems(0, 0, &rows));
}

TEST_F(ContactListModelTest, RowsWithoutAnAvatarShowTheThemesDefaultOne) {
  // The theme pack's default avatar is 23 pixels wide on both screen classes.
  const std::string manifest =
      theme_testing::Manifest("{\"images\": {\"head_avatar\": \"img/head.png\"}}");
  ASSERT_TRUE(utils::testing_zip::MakeZip(
      Folder() + "/theme.zip", {{"res-small/manifest.json", manifest},
                                {"res-small/img/head.png", theme_testing::MakePng(23, 23)},
                                {"res-big/manifest.json", manifest},
                                {"res-big/img/head.png", theme_testing::MakePng(23, 23)}}));
  // Loading the pack makes GetDefaultAvatar return its image, which the next line checks.
  Profile::GetInstance()->GetThemeProvider()->LoadThemePack();
  ASSERT_NE(nullptr, Profile::GetInstance()->GetDefaultAvatar());

  const int64_t plain = Add(u"李", u"四", u"139");
  ContactWithData pictured = Person(u"张", u"三", u"138");
  // The contact has its own 9-pixel picture, marked changed. The row must show that picture
  // instead of the 23-pixel default.
  pictured.avatar_.setConfig(SkBitmap::kARGB_8888_Config, 9, 9);
  pictured.avatar_.allocPixels();
  pictured.avatar_.eraseARGB(0xFF, 0x20, 0x40, 0x60);
  pictured.avatar_changed_ = true;
  const int64_t own = ContactManagerSqlite(false, true).AddContact(&pictured);
  ASSERT_NE(0, own);

  // An empty text selects both contacts.
  ContactListModel model(u"", 1);
  std::vector<layout::ContactListItem> rows;
  ASSERT_TRUE(model.GetItems(0, 10, &rows));
  ASSERT_EQ(2u, rows.size());
  for (const layout::ContactListItem& row : rows) {
    if (row.contact_id == plain) {
      EXPECT_EQ(23, row.avatar.width());
    } else {
      EXPECT_EQ(own, row.contact_id);
      EXPECT_FALSE(row.avatar.isNull());
      EXPECT_NE(23, row.avatar.width());
    }
  }
  // The default avatar went only into the row; the cached contact still has none.
  ContactWithData cached;
  ASSERT_TRUE(ContactManager().GetContactById(plain, &cached));
  EXPECT_TRUE(cached.avatar_.isNull());
}

TEST_F(ContactListModelTest, OnlyChangesOnTheCreatingThreadReachTheList) {
  auto model = std::make_unique<ContactListModel>(u"", 1);
  RecordingObserver list;
  model->set_observer(&list);
  // The first add happens on this thread, so its notice is applied here and the list hears of it.
  Add(u"张", u"三", u"138");
  EXPECT_EQ(1, list.changes);
  EXPECT_EQ(1, model->GetCount());

  // This notice is applied on the other thread. The session's results grow, but the list is not
  // told; GetCount still sees 2.
  std::thread sync([] { Add(u"李", u"四", u"139"); });
  sync.join();
  EXPECT_EQ(1, list.changes);
  EXPECT_EQ(2, model->GetCount());

  // A new text replaces the model, and the old session goes with it.
  const int old_session = model->session_id();
  // The new model is made before the old one is destroyed, so it takes another id. The assignment
  // then frees the old session, which now counts 0.
  model = std::make_unique<ContactListModel>(u"li", 1);
  EXPECT_NE(old_session, model->session_id());
  EXPECT_EQ(0, ContactManager().GetSearchResultCount(old_session));
  EXPECT_EQ(1, model->GetCount());
  model.reset();
  // With both models gone, the lowest free id is the old one again. It is freed at once so that no
  // session is left behind.
  EXPECT_EQ(old_session, ContactManager().CreateSearch(u"", 0, nullptr));
  ContactManager().FreeSearch(old_session);
}

}  // namespace
}  // namespace contact
