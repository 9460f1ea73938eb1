#pragma once

// The front end's sound, as the rest of it sees it: the audio device and its cues (audio.h), and
// which cues a frame plays (cue_board.h).
#include "frontend/sound/audio.h"
#include "frontend/sound/cue_board.h"
