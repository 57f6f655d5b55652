/*
 * Caches the slide duration here and pushes it into the SlideAnimation base before each Reset,
 * Show and Hide.
 */
#include "app/throb_animation.h"

// The cache starts from the duration the base reports right after its own construction.
ThrobAnimation::ThrobAnimation(AnimationDelegate* target)
    : SlideAnimation(target), slide_duration_(GetSlideDuration()) {}

ThrobAnimation::~ThrobAnimation() = default;

void ThrobAnimation::Reset() {
  ResetState();
  SlideAnimation::Reset();
}

void ThrobAnimation::Show() {
  ResetState();
  SlideAnimation::Show();
}

void ThrobAnimation::Hide() {
  ResetState();
  SlideAnimation::Hide();
}

// Calls the base setter explicitly, because this class's override would only update the cache.
void ThrobAnimation::ResetState() { SlideAnimation::SetSlideDuration(slide_duration_); }
