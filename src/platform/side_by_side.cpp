#include "platform/side_by_side.h"

#include <malloc.h>

#include <future>

namespace boingy {

void side_by_side(const std::function<void()>& aside, const std::function<void()>& here) {
  std::future<void> done = std::async(std::launch::async, [&aside] {
    // What `aside` freed lies in this thread's own heap, which the other thread never draws on:
    // handed back, it does not stay in the process's peak beside what comes after.
    struct Trim {
      ~Trim() { malloc_trim(0); }
    } trim;
    aside();
  });
  // The future's destructor waits for the thread, should `here` throw.
  here();
  done.get();
}

}  // namespace boingy
