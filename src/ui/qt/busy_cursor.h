// The hourglass for the length of a scan. The window logic pairs Begin and
// End itself, even when a scan throws; the count only keeps an unmatched End
// from popping a cursor somebody else pushed.
#pragma once

namespace quorbel::qt {

class BusyCursor {
 public:
  BusyCursor() = default;
  ~BusyCursor();  // gives back whatever is still pushed
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void Begin();
  void End();

 private:
  int depth_ = 0;
};

}  // namespace quorbel::qt
