#pragma once
// What a few things of a level say about themselves through how they look
// or their tag. The touch handlers write and read these, and the nudge offers
// only what is open to touch, so a value here changes what the child may do.
#include <cstdint>

// Shown in full and open to the child's touch.
constexpr uint8_t kOpenToTouch = 255;
// Looks the same as `kOpenToTouch` but is closed to touch, and the nudge
// passes it by: a tool or point not yet takeable, a spot already treated, a
// thing locked.
constexpr uint8_t kShownButClosed = 254;

// A tool's tag while it is taken: in the child's hand, or used.
constexpr int kTakenTag = 10;

// The tag of the popup a level has open (a wish's popup, a mini-game): the
// level finds it by this tag to close it, and holds its touches while it is
// there.
constexpr int kPopupTag = 100;
