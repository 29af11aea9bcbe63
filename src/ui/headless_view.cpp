#include "ui/headless_view.h"

#include "messages/standard_error.h"
#include "ui/main_form.h"

namespace quorbel {

void HeadlessView::ShowError(const std::string& text) {
  SayOnStandardError(text, errors_);
}

void HeadlessView::ShowAlert(const std::string& text) {
  SayOnStandardError(text, errors_);
}

void HeadlessView::ShowNotice(const std::string& text) {
  SayOnStandardError(text, errors_);
}

int RunHeadless(TForm1& form) {
  form.FormCreate();
  // The timer would close the window once the message loop ran. With no
  // window and no user, close now even when the log failed: the settings
  // are still written and the run always ends.
  form.FormClose();
  return form.ExitStatus();
}

}  // namespace quorbel
