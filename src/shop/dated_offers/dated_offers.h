#pragma once

#include <string>

#include "scene/calendar.h"
#include "scene/component_type.h"
#include "scene/ref.h"

namespace boingy {

// The dated offers: the twenty offer objects that the calendar (offer_calendar.h) shows, and the
// date the refresh last read.
struct DatedOffers {
  static void describe(Describe<DatedOffers>& d);

 private:
  // The date as text; queries read it, the scene cannot set it.
  std::string Year;
  std::string Month;
  std::string Day;

 public:
  Ref<Object> im2a;
  Ref<Object> im3a;
  Ref<Object> im4a;
  Ref<Object> im5a;
  Ref<Object> im6a;
  Ref<Object> im7a;
  Ref<Object> im8a;
  Ref<Object> im9a;
  Ref<Object> im10a;
  Ref<Object> im11a;
  Ref<Object> im21a;
  Ref<Object> im22a;
  Ref<Object> im23a;
  Ref<Object> im24a;
  Ref<Object> im25a;
  Ref<Object> im26a;
  Ref<Object> im27a;
  Ref<Object> im28a;
  Ref<Object> im29a;
  Ref<Object> im30a;

  // A step of the refresh: today's date, read part by part.
  Date read_date(const Calendar& calendar);
  // A later step of the refresh: the offer whose window holds `date`, if any, is shown.
  void show_offer(Date date);
};

}  // namespace boingy
