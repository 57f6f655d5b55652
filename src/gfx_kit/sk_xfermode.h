// Transfer modes: how a drawn colour combines with the pixels under it.
#ifndef WUZO_GFX_KIT_SK_XFERMODE_H_
#define WUZO_GFX_KIT_SK_XFERMODE_H_

class SkXfermode {
 public:
  enum Mode {
    kClear_Mode,    // the covered pixels become 0
    kSrc_Mode,      // the covered pixels become the source
    kSrcOver_Mode,  // the source over the pixels (the default)
  };
};

#endif  // WUZO_GFX_KIT_SK_XFERMODE_H_
