// The presenter of tests and of runs without a display: the screen exists
// only in memory and input comes from the injection interface.
#include <condition_variable>
#include <mutex>

#include "display/Presenter.h"

namespace {

class THeadlessPresenter : public TPresenter {
 public:
  THeadlessPresenter(int width, int height) : size_{width, height} {}
  const char* Name() const override { return "headless"; }
  bool Interactive() const override { return false; }
  SIZE ScreenSize() const override { return size_; }
  void Present(const TScreenImage&, const std::vector<RECT>&) override {}
  // Nobody sees the pointer; its shape is kept as it would be shown.
  void SetCursorShape(int cursorId) override {
    cursorId_ = cursorId;
    image_ = {};
  }
  void SetCursorImage(const TCursorImage& image) override {
    cursorId_ = 0;
    image_ = image;
  }
  void Pump(TInputSink&) override {}
  bool Wait(int timeoutMs) override {
    std::unique_lock l(lock_);
    auto ready = [this] { return woken_; };
    bool got = timeoutMs < 0 ? (wake_.wait(l, ready), true)
                             : wake_.wait_for(l, std::chrono::milliseconds(timeoutMs), ready);
    woken_ = false;
    return got;
  }
  void Wake() override {
    {
      std::lock_guard l(lock_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  int cursorId_ = 0;
  TCursorImage image_;
  SIZE size_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
};

}  // namespace

std::unique_ptr<TPresenter> CreateHeadlessPresenter(int width, int height) {
  return std::make_unique<THeadlessPresenter>(width > 0 ? width : 1024, height > 0 ? height : 768);
}
