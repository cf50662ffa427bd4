// The page's signature commands (see signature_commands.h).
#include "signature_commands.h"

#include <memory>

#include "signatures/report_json.h"
#include "signatures/times.h"
#include "signatures/verifier.h"
#include "trusted_roots.h"

namespace lumvo {

using nlohmann::json;

// Connects the page's signature requests to the signature checks and the trusted root list, and
// wraps results as a CommandOutcome. Verification goes through the task runner: one callback fills
// a shared JSON value and the other moves it into the reply. Listing and removing roots return
// their outcome directly, while adding one replies from the file dialog's callback.
void verify_signatures_command(TaskRunner& tasks, const Environment& env, const std::string& path, CommandReply reply) {
  auto result = std::make_shared<json>();
  // Loaded before the task is queued, so the check uses the roots as they stood at the request and
  // the task needs no reference to `env`.
  auto roots = std::make_shared<std::vector<std::string>>(load_trusted_roots(env));
  tasks.run_blocking([result, roots, path] { *result = signatures::to_json(signatures::verify_file(path, *roots)); },
                     [result, reply] { reply(CommandOutcome::of(std::move(*result))); });
}

CommandOutcome trusted_roots_command(const Environment& env) {
  json list = json::array();
  for (const auto& root : list_trusted_roots(env))
    list.push_back({{"id", root.id},
                    {"subject", root.info.subject},
                    {"issuer", root.info.issuer},
                    {"notAfter", ses::format_time(root.info.not_after)}});
  return CommandOutcome::of(list);
}

void add_trusted_root_command(Dialogs& dialogs, const Environment& env, CommandReply reply) {
  OpenDialogOptions options{"选择根证书文件",
                            {{"证书文件（PEM / DER）", {"pem", "cer", "crt", "der"}}, {"所有文件", {"*"}}}};
  // The callback holds `env` by reference, so `env` must outlive the open dialog.
  dialogs.choose_open(options, [&env, reply = std::move(reply)](std::optional<std::string> path) {
    // No chosen path is answered with a null result, not with a failure.
    if (!path) return reply(CommandOutcome::of(nullptr));
    const RootChange change = add_trusted_roots(env, *path);
    reply(change.ok ? CommandOutcome::of(change.message) : CommandOutcome::failure(change.message));
  });
}

CommandOutcome remove_trusted_root_command(const Environment& env, const std::string& id) {
  const RootChange change = remove_trusted_root(env, id);
  return change.ok ? CommandOutcome::of(change.message) : CommandOutcome::failure(change.message);
}

}  // namespace lumvo
