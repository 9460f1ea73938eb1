#pragma once

#include <vector>

#include "engine/look.h"

namespace boingy::frontend {

// The samples of one cue: mono, at `rate` samples a second, between -1 and 1, made of short tones,
// sweeps and noise under envelopes that start and end at silence (so a cue never clicks).
std::vector<float> synthesize(Cue cue, int rate);

}  // namespace boingy::frontend
