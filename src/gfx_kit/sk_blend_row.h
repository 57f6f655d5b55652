// Source-over of premultiplied 32-bit pixels onto RGB565 rows, giving the
// pixels pixman gives for the same composite: destination channels widened
// by bit replication, each becomes source + destination × (255 − source
// alpha) / 255 (rounded to nearest, saturated at 255), narrowed to 565 by
// truncation. Runs go through the widest vector unit the processor has;
// pixman's own routine for this case does one pixel at a time.
#ifndef WUZO_GFX_KIT_SK_BLEND_ROW_H_
#define WUZO_GFX_KIT_SK_BLEND_ROW_H_

#include <cstdint>
#include <vector>

namespace sk_blend_row {

// Composites src[0, count) over dst[0, count).
void Over8888To565(uint16_t* dst, const uint32_t* src, int count);

typedef void (*Over8888To565Routine)(uint16_t* dst, const uint32_t* src, int count);
// Every routine this processor runs, the one Over8888To565 uses first; they
// all give the same pixels.
std::vector<Over8888To565Routine> Over8888To565Routines();

}  // namespace sk_blend_row

#endif  // WUZO_GFX_KIT_SK_BLEND_ROW_H_
