// The synthesized cues, the mixer that plays them, and the setting that mutes them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "boingy_process.h"
#include "frontend/sound/mixer.h"
#include "frontend/sound/synth.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"

namespace {

using namespace boingy;
using namespace boingy::frontend;

// Checks sound from the waveform up to the user's setting. The synth test examines the raw samples
// of each cue, and the mixer tests then use the same synthesize() output as the reference for what
// mix() should write, so both sides must use the one sample rate below. The last test goes through
// a settings file on disk and shares nothing with the others.
constexpr int kRate = 44100;

// Largest absolute sample, so negative swings count too; 0 means the buffer is wholly silent or
// empty.
float peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST(Synth, EveryCueIsShortAudibleInRangeAndStartsAndEndsQuietly) {
  std::set<std::vector<float>> distinct;
  for (std::size_t i = 0; i < kCueNames.size(); ++i) {
    SCOPED_TRACE(kCueNames[i]);
    const std::vector<float> s = synthesize(static_cast<Cue>(i), kRate);
    // More than 441 samples, or 10 ms. It is an ASSERT because front() and back() below need a
    // sample to read.
    ASSERT_GT(s.size(), kRate / 100u);
    EXPECT_LT(s.size(), static_cast<std::size_t>(kRate)) << "a cue lasts under a second";
    EXPECT_GT(peak(s), 0.1f);
    EXPECT_LE(peak(s), 1.0f);
    EXPECT_LT(std::fabs(s.front()), 0.02f) << "a cue starts at silence, or it clicks";
    EXPECT_LT(std::fabs(s.back()), 0.02f) << "and ends at it";
    // Equal sample vectors collapse into one entry, so two cues that sound the same leave the set
    // smaller than the list of names.
    distinct.insert(s);
    // At half the rate, the same sound in half the samples.
    EXPECT_NEAR(static_cast<double>(synthesize(static_cast<Cue>(i), kRate / 2).size()), static_cast<double>(s.size()) / 2, 8);
  }
  EXPECT_EQ(distinct.size(), kCueNames.size()) << "every cue sounds different";
}

TEST(Mixer, PlaysCuesSummedAndClippedUntilTheyEnd) {
  Mixer mixer(kRate);
  const std::vector<float> coin = synthesize(Cue::Coin, kRate);
  const std::vector<float> jump = synthesize(Cue::Jump, kRate);
  std::vector<float> out(256);

  mixer.start(Cue::Coin);
  mixer.start(Cue::Jump);
  mixer.mix(out.data(), out.size());
  // Coin and jump are indexed without a bounds check, so each must hold at least the 256 samples
  // of out.
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], std::clamp(coin[i] + jump[i], -1.0f, 1.0f));

  // As long as the longer cue, of which 256 samples are already played, so this mix runs past the
  // end of both.
  std::vector<float> rest(std::max(coin.size(), jump.size()));
  mixer.mix(rest.data(), rest.size());
  EXPECT_EQ(mixer.playing(), 0u) << "a cue played to its end frees its voice";
  // out still holds the first mix, so a zero peak shows that mix() overwrites the buffer with
  // silence when nothing plays.
  mixer.mix(out.data(), out.size());
  EXPECT_EQ(peak(out), 0.0f);

  for (int i = 0; i < 20; ++i) mixer.start(Cue::Floor);
  EXPECT_EQ(mixer.playing(), 8u) << "more cues than voices take the voices over";
  mixer.mix(rest.data(), rest.size());
  EXPECT_LE(peak(rest), 1.0f);
  mixer.stop_all();
  mixer.mix(out.data(), out.size());
  EXPECT_EQ(peak(out), 0.0f);
}

// A mixer made without its cues (sound started a piece at a time) plays none until each is given;
// a cue given then plays as in a mixer that had them all at once.
TEST(Mixer, MadeWithoutCuesPlaysEachOnceGiven) {
  Mixer mixer(kRate, false);
  std::vector<float> out(256);
  mixer.start(Cue::Coin);
  EXPECT_EQ(mixer.playing(), 0u) << "a cue not given yet is not heard";
  mixer.mix(out.data(), out.size());
  EXPECT_EQ(peak(out), 0.0f);

  mixer.set_cue(Cue::Coin, synthesize(Cue::Coin, kRate));
  mixer.start(Cue::Coin);
  mixer.start(Cue::Jump);
  // Two would mean the coin start made before set_cue had been kept for later.
  EXPECT_EQ(mixer.playing(), 1u) << "only the coin";
  Mixer all(kRate);
  all.start(Cue::Coin);
  std::vector<float> want(256);
  all.mix(want.data(), want.size());
  mixer.mix(out.data(), out.size());
  EXPECT_EQ(out, want);
}

TEST(SoundSetting, IsOnUnlessTheSettingsFileTurnsItOff) {
  namespace fs = std::filesystem;
  const fs::path dir = testing_support::make_temp_dir("boingy-sound");
  auto load = [&](const std::string& text) {
    testing_support::write_file(dir / "s.toml", text);
    return load_settings(dir / "s.toml");
  };
  EXPECT_TRUE(load("").sound);
  EXPECT_TRUE(load("sound = true\n").sound);
  EXPECT_FALSE(load("sound = false\n").sound);
  try {
    load("sound = \"off\"\n");
    // Reached only when load() returns instead of throwing.
    ADD_FAILURE() << "a sound that is not a bool was accepted";
  } catch (const FileError& e) {
    ASSERT_EQ(e.problems().size(), 1u);
    EXPECT_EQ(e.problems()[0].place, "sound");
    EXPECT_EQ(e.problems()[0].reason, "expected true or false");
  }
  fs::remove_all(dir);
}

}  // namespace
