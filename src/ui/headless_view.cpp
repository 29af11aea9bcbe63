#include "ui/headless_view.h"

#include "ui/main_form.h"

namespace quorbel {

void HeadlessView::SetBounds(const WindowBounds& bounds) {
  bounds_ = bounds;
}

void HeadlessView::ShowError(const std::string& text) {
  std::fprintf(errors_, "%s: %s\n", kApplicationTitle, text.c_str());
  reported_error_ = true;
}

void HeadlessView::ShowAlert(const std::string& text) {
  std::fprintf(errors_, "quorbel: %s\n", text.c_str());
}

int RunHeadless(TForm1& form, HeadlessView& view) {
  form.FormCreate();
  // The timer would close the window once the message loop ran. With no
  // window and no user, close now even when the log failed: the settings
  // are still written and the run always ends.
  view.StopCloseTimer();
  form.FormClose();
  if (view.reported_error()) return kExitError;
  return form.ExitStatus();
}

}  // namespace quorbel
