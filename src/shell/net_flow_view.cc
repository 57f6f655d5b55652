/*
 * Builds the traffic page from a markup layout and keeps the four counter labels in lines_.
 * Refresh fills them from TrafficStatistics, once at construction and again after the delete
 * button resets the counters. Counters are read as doubles and shown as whole numbers appended to
 * a fixed caption. The cancel button pops the page.
 */
#include "shell/net_flow_view.h"

#include <string>

#include "base/logging.h"
#include "client/traffic_statistics.h"
#include "layout/config_parser.h"
#include "page_kit/account_page_util.h"
#include "views/background.h"
#include "views/border.h"
#include "views/controls/label.h"

namespace shell {

namespace {

const char16_t kLayout[] =
    u"<root layout=\"relative\"><view layout=\"vertical\" align_parent_top=\"true\""
    u" layout_width=\"fill_parent\"><label id=\"today_caption\" background=\"@contact_bar_bg\""
    u" alignment=\"left\" layout_width=\"fill_parent\" layout_height=\"25\"><text>当天流量</text>"
    u"</label><label id=\"today_down\" alignment=\"left\" layout_width=\"fill_parent\""
    u" pad_top=\"10\"><text>下载流量</text></label><label id=\"today_up\" alignment=\"left\""
    u" layout_width=\"fill_parent\" pad_top=\"5\"><text>上传流量</text></label><label"
    u" id=\"total_caption\" background=\"@contact_bar_bg\" alignment=\"left\""
    u" layout_width=\"fill_parent\"  layout_height=\"25\" pad_top=\"10\"><text>全部流量</text>"
    u"</label><label id=\"total_down\" alignment=\"left\" layout_width=\"fill_parent\""
    u" pad_top=\"10\"><text>下载流量</text></label><label id=\"total_up\" alignment=\"left\""
    u" layout_width=\"fill_parent\" pad_top=\"5\"><text>上传流量</text></label><button"
    u" alignment=\"center\" layout_height=\"40\" layout_width=\"fill_parent\" pad_top=\"10\""
    u" pad_left=\"5\" pad_right=\"5\"><normal_folder>btn_blue</normal_folder>"
    u"<pushed_folder>btn_blue</pushed_folder><id>delete</id><text>清空全部统计</text></button>"
    u"</view><button align_parent_bottom=\"true\"  alignment=\"center\""
    u"  layout_width=\"fill_parent\" layout_height=\"30\" ><id>cancel</id><text>返回</text>"
    u"<normal>bottombar_bg_normal</normal><pushed>bottombar_bg_press</pushed></button></root>";

// Left inset, in pixels, given to each caption and counter label.
const int kLabelInset = 6;

// The platform's "%d" of a counter kept as a floating-point number.
std::u16string CountText(const char16_t* words, double count) {
  // The cast truncates toward zero, so 1234.9 shows as 1234 and -0.5 as 0.
  const std::string digits = std::to_string(static_cast<long long>(count));
  // The digits are ASCII, so widening each char to char16_t copies them unchanged.
  return words + std::u16string(digits.begin(), digits.end());
}

}  // namespace

NetFlowView::NetFlowView() {
  // The layout leaves the page's ground to the window, which is black here.
  SetBackground(views::Background::CreateSolidBackground(0xFFFFFFFF));
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  const char* const kIds[] = {"today_down", "today_up", "total_down", "total_up"};
  // lines_ follows the order of kIds; an id the layout lacks leaves its slot null.
  for (int i = 0; i < 4; ++i) lines_[i] = static_cast<views::Label*>(parser.GetViewById(kIds[i]));
  for (const char* id : {"today_caption", "today_down", "today_up", "total_caption", "total_down",
                         "total_up"}) {
    // Ids the layout lacks are skipped rather than dereferenced.
    if (views::View* label = parser.GetViewById(id))
      label->SetBorder(views::Border::CreateEmptyBorder(0, kLabelInset, 0, 0));
  }
  Refresh();
}

NetFlowView::~NetFlowView() = default;

std::u16string NetFlowView::line(int index) const {
  // Out-of-range indices and unset slots give an empty string.
  return index >= 0 && index < 4 && lines_[index] ? lines_[index]->GetText() : std::u16string();
}

void NetFlowView::Refresh() {
  // After a failed parse lines_[0] is null and Refresh does nothing.
  if (!lines_[0]) return;
  TrafficStatistics traffic;
  double sent = 0, received = 0;
  traffic.GetToday(&sent, &received);
  // Even slots get the sent count and odd slots the received count, replacing the layout's initial
  // text.
  lines_[0]->SetText(CountText(u"上传流量:", sent));
  lines_[1]->SetText(CountText(u"下载流量:", received));
  // The same two variables are reused for the totals once today's values have been written.
  traffic.GetTotal(&sent, &received);
  lines_[2]->SetText(CountText(u"上传流量:", sent));
  lines_[3]->SetText(CountText(u"下载流量:", received));
}

void NetFlowView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"cancel") {
    page_kit::PopPage(this);
  } else if (id == u"delete") {
    // A temporary TrafficStatistics resets the counters; Refresh then rereads them so the lines
    // match, and SchedulePaint shows the change.
    TrafficStatistics().Reset();
    Refresh();
    SchedulePaint();
  }
}

}  // namespace shell
