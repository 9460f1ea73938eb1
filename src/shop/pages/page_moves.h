#pragma once

#include <array>

#include "shop/pages/pages.h"
#include "shop/row_list.h"

namespace boingy {

// One shown flag that a page move sets.
struct PageStep {
  bool show;
  Ref<Object> Pages::*page;
};

// A move between the menu screen, the shop's pages and the wardrobe view: flags set in order,
// unconditionally, whatever they were.
struct PageMove {
  const char* operation;
  RowList<PageStep, 9> steps;
};

namespace page_moves {

constexpr PageStep show(Ref<Object> Pages::*page) {
  return {true, page};
}
constexpr PageStep hide(Ref<Object> Pages::*page) {
  return {false, page};
}

using P = Pages;

// No move ever shows UnderCoverButton again, hides infoa or brings back NEC and B: the scene
// decides those.
inline constexpr std::array<PageMove, 18> kPageMoves{{
    {"ShopOnClick", {show(&P::Shop), hide(&P::UnderCoverButton), hide(&P::ShopButton), hide(&P::Play)}},
    {"BackAction1", {show(&P::Play), show(&P::UnderCover), hide(&P::Shop), show(&P::ShopButton)}},
    {"UnderCoverBoingy", {hide(&P::Play), hide(&P::UnderCover), show(&P::BackGround), show(&P::Back), hide(&P::ShopButton)}},
    {"BackAction",
     {show(&P::Play), show(&P::UnderCover), hide(&P::BackGround), hide(&P::Back), hide(&P::Shop), show(&P::ShopButton)}},
    {"DPage", {show(&P::S), hide(&P::Shop)}},
    {"EDPage", {hide(&P::S), show(&P::Shop)}},
    {"SizePage", {show(&P::SizeMenu), hide(&P::Shop)}},
    {"SizePageBack", {hide(&P::SizeMenu), show(&P::Shop)}},
    {"Page4", {show(&P::P4)}},
    {"Page4b", {hide(&P::P4)}},
    {"Page5", {show(&P::P5)}},
    {"Page5b", {hide(&P::P5)}},
    {"NewPage1", {show(&P::UnderCover2)}},
    {"NewPage0", {hide(&P::UnderCover2)}},
    {"NewPage2", {show(&P::UnderCover3)}},
    {"NewPageBack", {hide(&P::UnderCover3)}},
    {"info", {show(&P::infoa)}},
    {"NEMB",
     {hide(&P::NEC), hide(&P::B), show(&P::im1), show(&P::im2), show(&P::im3), show(&P::im4), show(&P::im5), show(&P::im6),
      show(&P::Back)}},
}};

}  // namespace page_moves

using page_moves::kPageMoves;

}  // namespace boingy
