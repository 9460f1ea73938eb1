#pragma once

#include <array>

#include "scene/component.h"
#include "scene/component_type.h"

namespace boingy {

// What one floor's finish zone sends: the hero's checkpoint message, then the floor's reward.
struct FinishRow {
  const char* type;           // the component's name in scene files
  const char* floor_message;  // to "Boingy"
  const char* coin_message;   // to "MainCamera"
};

// Floor N of the castle course pays the same reward as floor N of the normal course.
inline constexpr std::array<FinishRow, 18> kFinishZones{{
    {"TriggerOne", "floor1", "FloorOneCoins"},
    {"Trigger2", "floor2", "Floor2Coins"},
    {"Trigger3", "floor3", "Floor3Coins"},
    {"Trigger4", "floor4", "Floor4Coins"},
    {"Trigger5", "floor5", "Floor5Coins"},
    {"Trigger6", "floor6", "Floor6Coins"},
    {"Trigger7", "floor7", "Floor7Coins"},
    {"Trigger8", "floor8", "Floor8Coins"},
    {"Trigger9", "floor9", "Floor9Coins"},
    {"A10", "floor10", "FloorOneCoins"},
    {"A20", "floor20", "Floor2Coins"},
    {"A30", "floor30", "Floor3Coins"},
    {"A40", "floor40", "Floor4Coins"},
    {"A50", "floor50", "Floor5Coins"},
    {"A60", "floor60", "Floor6Coins"},
    {"A70", "floor70", "Floor7Coins"},
    {"A80", "floor80", "Floor8Coins"},
    {"A90", "floor90", "Floor9Coins"},
}};

// The zone at the end of a floor: any body entering it ends the run with the floor finished.
class FinishZone final : public Component {
 public:
  explicit FinishZone(const FinishRow& row) : row_(row) {}
  static void describe(Describe<FinishZone>&) {}

  // The hero is back at the start before the reward is paid, and the reward is in the balance
  // before it is stored; a missing addressee ends the entry at its message.
  void on_zone_enter(const Collider&) override;

 private:
  const FinishRow& row_;
};

}  // namespace boingy
