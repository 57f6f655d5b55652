/*
 * Builds the network-choice page from a markup layout. The list has an automatic entry first, then
 * one entry for each destination the connection manager enumerates. The entry that matches the
 * profile's stored network GUID starts selected. On save, the selected row is mapped back to a
 * GUID and written to the profile, and every button then pops the page. networks_ keeps the
 * enumerated list so that row i (i ≥ 1) maps to networks_[i-1].
 */
#include "shell/net_config_view.h"

#include <cstring>

#include "base/logging.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/selectable_list_view.h"
#include "page_kit/account_page_util.h"
#include "views/background.h"
#include "views/border.h"

namespace shell {

namespace {

const char16_t kLayout[] =
    u"<root layout=\"vertical\"><label id=\"caption\" background=\"@topbar_bg\""
    u" font_color=\"#ffffff\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"40\"><border><top color=\"#d9e2f0\" /><bottom color=\"#bed1e6\" />"
    u"</border><text>请选择网络类型</text></label><draggableviewex layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" layout_weight=\"1.0\"><view layout=\"relative\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" ><selectablelistview"
    u" single=\"true\" layout_width=\"fill_parent\" pad_left=\"5\" pad_right=\"5\""
    u" center_vertical=\"true\"><id>net_list</id></selectablelistview></view></draggableviewex>"
    u"<view background=\"@bottombar_bg_normal\" align_parent_bottom=\"true\""
    u" layout=\"horizontal_grid\" layout_height=\"30\" layout_width=\"fill_parent\"><button"
    u" id=\"cancel\" layout_width=\"fill_parent\" layout_height=\"fill_parent\" alignment=\"center\""
    u" layout_weight=\"0.5\"><text>返回</text><normal>bottombar_bg_normal</normal>"
    u"<pushed>bottombar_bg_press</pushed></button><imageview layout_height=\"fill_parent\">"
    u"<image>bottombar_cutline</image></imageview><button id=\"save\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" alignment=\"center\""
    u" layout_weight=\"0.5\"><text>保存</text><normal>bottombar_bg_normal</normal>"
    u"<pushed>bottombar_bg_press</pushed></button></view></root>";

}  // namespace

NetConfigView::NetConfigView() {
  // The layout leaves the page's ground to the window, which is black here.
  SetBackground(views::Background::CreateSolidBackground(0xFFFFFFFF));
  layout::ConfigParser parser(this);
  // On a failed parse the constructor returns with net_list_ null, and ButtonPressed then only
  // pops the page.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  net_list_ = static_cast<layout::SelectableListView*>(parser.GetViewById("net_list"));
  ConnectionManager manager;
  // If enumeration fails, the list stays empty and the save button is hidden, so only cancel
  // remains.
  if (!manager.EnumerateNetworks(&networks_)) {
    LOG(ERROR) << "enum net identifier fail";
    networks_.clear();
    if (views::View* save = parser.GetViewById("save")) save->SetVisible(false);
    return;
  }
  Profile* profile = Profile::GetInstance();
  const GUID current = profile->GetCurrentNetGuid();
  net_list_->SetBorder(views::Border::CreateRoundedBorder());
  // Row 0 is the automatic entry; it starts selected when the stored GUID counts as automatic.
  net_list_->AddItem(u"自动选择", Profile::IsAutomaticNetwork(current));
  for (const NetworkDestination& network : networks_) {
    // GUIDs are compared byte by byte, so a network is preselected only when it equals the stored
    // one exactly.
    net_list_->AddItem(network.szDescription,
                       std::memcmp(&network.guid, &current, sizeof(GUID)) == 0);
  }
}

NetConfigView::~NetConfigView() = default;

void NetConfigView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (sender->GetStringId() == u"save" && net_list_) {
    const int index = net_list_->GetSelectedIndex();
    GUID chosen = {};
    // Any index outside 1..size, row 0 included, stores the all-zero GUID; e.g. with rows
    // [automatic, A, B], index 2 stores networks_[1], which is B's GUID.
    if (index > 0 && index <= static_cast<int>(networks_.size())) chosen = networks_[index - 1].guid;
    Profile::GetInstance()->SetCurrentNetGuid(chosen);
  }
  page_kit::PopPage(this);
}

}  // namespace shell
