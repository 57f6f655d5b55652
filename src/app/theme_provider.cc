/*
 * Answers default-theme images by delegating to the shared ResourceBundle.
 */
#include "app/theme_provider.h"

#include "app/resource_bundle.h"

SkBitmap* DefaultThemeProvider::GetBitmapNamed(int id) {
  return ResourceBundle::GetSharedInstance().GetBitmapNamed(id);
}
