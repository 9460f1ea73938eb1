#pragma once

#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

struct PageMove;

// The menu screen, the shop's pages and the wardrobe view, which the page moves (page_moves.h)
// show and hide.
struct Pages {
  static void describe(Describe<Pages>& d);

  Ref<Object> Play;
  Ref<Object> ShopButton;
  Ref<Object> UnderCover;
  Ref<Object> UnderCoverButton;
  Ref<Object> Shop;
  Ref<Object> S;
  Ref<Object> SizeMenu;
  Ref<Object> BackGround;
  Ref<Object> Back;
  Ref<Object> P4;
  Ref<Object> P5;
  Ref<Object> UnderCover2;
  Ref<Object> UnderCover3;
  Ref<Object> infoa;
  Ref<Object> NEC;
  Ref<Object> B;
  Ref<Object> im1;
  Ref<Object> im2;
  Ref<Object> im3;
  Ref<Object> im4;
  Ref<Object> im5;
  Ref<Object> im6;

  // A page operation: its flags, set in order.
  void move(const PageMove& move);
};

}  // namespace boingy
