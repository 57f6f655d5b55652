// Branding values supplied with the build (CMake cache entries of the
// shell): the product's display name, its web address, the slogan and the
// rights line of the about page, and the partner download page the
// settings page opens. UTF-8.
#ifndef WUZO_SHELL_BRANDING_H_
#define WUZO_SHELL_BRANDING_H_

namespace shell_config {

extern const char kProductName[];
extern const char kHomepageUrl[];
extern const char kSlogan[];
extern const char kRightsNotice[];
extern const char kPartnerPageUrl[];

}  // namespace shell_config

#endif  // WUZO_SHELL_BRANDING_H_
