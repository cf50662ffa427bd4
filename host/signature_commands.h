// The page's signature commands: checking the open document's signatures (on a worker
// thread), and listing, adding and removing the trusted root certificates.
#pragma once
#include <string>

#include "commands.h"

namespace lumvo {

void verify_signatures_command(TaskRunner& tasks, const Environment& env, const std::string& path, CommandReply reply);
CommandOutcome trusted_roots_command(const Environment& env);
void add_trusted_root_command(Dialogs& dialogs, const Environment& env, CommandReply reply);
CommandOutcome remove_trusted_root_command(const Environment& env, const std::string& id);

}  // namespace lumvo
