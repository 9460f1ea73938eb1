// The desktop loop's pacing on a clock of its own: a counter of 1000 ticks a second, so a tick is a
// millisecond, and the frames' lengths are given, not measured.
#include <gtest/gtest.h>

#include "frontend/frame_pacer.h"

namespace {

using boingy::frontend::FramePacer;

constexpr Uint64 kTicks = 1000;

// Plays `frames` frames that each take `work` ticks of work plus `present` ticks of a presentation,
// waiting what the pacer says after each; returns the ticks from the first frame's start to the
// last one's.
Uint64 play(int frames, Uint64 work, Uint64 present, int hz) {
  FramePacer pacer;
  Uint64 now = 0;
  Uint64 last_start = 0;
  for (int i = 0; i < frames; ++i) {
    last_start = now;
    pacer.frame_starts(now);
    now += work + present;
    now += pacer.wait_after_frame(now, kTicks, hz);
  }
  return last_start;
}

TEST(FramePacing, AFrameThatDoesNotWaitForTheDisplayWaitsOutTheRestOfTheDisplaysFrame) {
  FramePacer pacer;
  pacer.frame_starts(0);
  EXPECT_EQ(pacer.wait_after_frame(4, kTicks, 50), 16u);  // a 20 ms frame, 4 ms of it spent
}

TEST(FramePacing, AFrameWhosePresentationWaitedForTheDisplayIsNotMadeLonger) {
  FramePacer pacer;
  Uint64 now = 0;
  for (int i = 0; i < 10; ++i) {
    pacer.frame_starts(now);
    now += 20;  // 2 ms of work, 18 of waiting inside the presentation, at 50 Hz
    EXPECT_EQ(pacer.wait_after_frame(now, kTicks, 50), 0u) << "frame " << i;
  }
}

TEST(FramePacing, NeverRunsFasterThanTheDisplayHowEverLittleAFrameTakes) {
  struct Case {
    Uint64 work, present;
    int hz;
    Uint64 period;  // in ticks, for the display's rate
  };
  const Case cases[] = {
      {0, 0, 50, 20},  // nothing to do: 245 frames a second is what the software renderer gave
      {3, 1, 50, 20},
      {1, 0, 100, 10},
      {2, 0, 0, 16},  // a display that gives no rate counts as 60 Hz (1000 / 60 ticks)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_GE(play(101, c.work, c.present, c.hz), 100 * c.period);
  }
}

TEST(FramePacing, ALateFrameIsNotMadeUpForByRushingTheNext) {
  FramePacer pacer;
  pacer.frame_starts(0);
  EXPECT_EQ(pacer.wait_after_frame(30, kTicks, 50), 0u);  // a frame of 30 ms
  pacer.frame_starts(30);
  EXPECT_EQ(pacer.wait_after_frame(34, kTicks, 50), 16u);  // the next, of 4 ms, still waits out 20
}

}  // namespace
