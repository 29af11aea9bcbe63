// The hourglass for the length of a scan. Begin and End come in pairs from
// the window logic; this keeps a count so that an unmatched End, or a scan
// left by an exception, never leaves the application's cursor stack wrong.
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
  int depth() const { return depth_; }

  // Restores the depth it found when it goes out of scope, so a handler that
  // throws between Begin and End still gets its cursor back.
  class Scope {
   public:
    explicit Scope(BusyCursor& cursor) : cursor_(cursor), depth_(cursor.depth()) {}
    ~Scope() {
      while (cursor_.depth() > depth_) cursor_.End();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BusyCursor& cursor_;
    int depth_;
  };

 private:
  int depth_ = 0;
};

}  // namespace quorbel::qt
