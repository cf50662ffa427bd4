// The real host with a page of its own and dialogs that answer by themselves (open:
// $LUMVO_BENCH_PLAN; save: into $LUMVO_BENCH_SAVE_DIR). Built with the transfer benchmark's
// page and with the bridge probe page of the end-to-end tests.
#include <cstdlib>
#include <string>
#include <vector>

#include "assets.h"
#include "platform/dialogs.h"
#include "platform/linux/desktop_app.h"

namespace {

class AnsweringDialogs : public lumvo::Dialogs {
 public:
  void choose_open(const lumvo::OpenDialogOptions&, lumvo::DialogDone done) override {
    const char* plan = std::getenv("LUMVO_BENCH_PLAN");
    done(plan ? std::optional<std::string>(plan) : std::nullopt);
  }
  void choose_save(const lumvo::SaveDialogOptions& options, lumvo::DialogDone done) override {
    const char* dir = std::getenv("LUMVO_BENCH_SAVE_DIR");
    done(dir ? std::optional<std::string>(std::string(dir) + "/" + options.default_name) : std::nullopt);
  }
  void confirm_replace(const std::string&, lumvo::ConfirmDone done) override { done(true); }
};

}  // namespace

int main(int argc, char** argv) {
  AnsweringDialogs dialogs;
  return lumvo::run_desktop_app(std::vector<std::string>(argv, argv + argc), lumvo::compiled_assets(), &dialogs);
}
