#pragma once

#include <array>

#include "progress/currency_system.h"
#include "shop/row_list.h"

namespace boingy {

// One shown flag that a page move sets.
struct PageStep {
  bool show;
  Ref<Object> CurrencySystem::*page;
};

// A move between the menu screen, the shop's pages and the wardrobe view: flags set in order,
// unconditionally, whatever they were.
struct PageMove {
  const char* operation;
  RowList<PageStep, 9> steps;
};

namespace pages {

constexpr PageStep show(Ref<Object> CurrencySystem::*page) { return {true, page}; }
constexpr PageStep hide(Ref<Object> CurrencySystem::*page) { return {false, page}; }

using C = CurrencySystem;

// No move ever shows UnderCoverButton again, hides infoa or brings back NEC and B: the scene
// decides those.
inline constexpr std::array<PageMove, 18> kPageMoves{{
    {"ShopOnClick", {show(&C::Shop), hide(&C::UnderCoverButton), hide(&C::ShopButton), hide(&C::Play)}},
    {"BackAction1", {show(&C::Play), show(&C::UnderCover), hide(&C::Shop), show(&C::ShopButton)}},
    {"UnderCoverBoingy",
     {hide(&C::Play), hide(&C::UnderCover), show(&C::BackGround), show(&C::Back), hide(&C::ShopButton)}},
    {"BackAction",
     {show(&C::Play), show(&C::UnderCover), hide(&C::BackGround), hide(&C::Back), hide(&C::Shop),
      show(&C::ShopButton)}},
    {"DPage", {show(&C::S), hide(&C::Shop)}},
    {"EDPage", {hide(&C::S), show(&C::Shop)}},
    {"SizePage", {show(&C::SizeMenu), hide(&C::Shop)}},
    {"SizePageBack", {hide(&C::SizeMenu), show(&C::Shop)}},
    {"Page4", {show(&C::P4)}},
    {"Page4b", {hide(&C::P4)}},
    {"Page5", {show(&C::P5)}},
    {"Page5b", {hide(&C::P5)}},
    {"NewPage1", {show(&C::UnderCover2)}},
    {"NewPage0", {hide(&C::UnderCover2)}},
    {"NewPage2", {show(&C::UnderCover3)}},
    {"NewPageBack", {hide(&C::UnderCover3)}},
    {"info", {show(&C::infoa)}},
    {"NEMB",
     {hide(&C::NEC), hide(&C::B), show(&C::im1), show(&C::im2), show(&C::im3), show(&C::im4), show(&C::im5),
      show(&C::im6), show(&C::Back)}},
}};

}  // namespace pages

using pages::kPageMoves;

}  // namespace boingy
