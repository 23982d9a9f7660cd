// match_scenes.h: match moments set up by hand on a world with a four-seat match, for pictures,
// drawing tests and drawing benchmarks.
#pragma once

namespace match_scenes {

// Four aircraft flying with flames and propellers, 20 bullets, 2 missiles with trails, 5 bonuses
// and 7 clouds.
void Ordinary();
// The same aircraft with 40 bullets, 4 missiles, 2 blasts and 10 bonuses.
void Busy();

}  // namespace match_scenes
