// Lumvo's entry point: the association mode of the command line, or the desktop program.
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "assets.h"
#include "platform/linux/desktop_app.h"
#include "platform/linux/system_environment.h"
#include "startup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  if (lumvo::find_assoc_arg(args)) {
    lumvo::SystemEnvironment env;
    const auto logo = lumvo::find_asset(lumvo::compiled_assets(), "/img/logo.png");
    return lumvo::run_assoc_mode(args, env, std::cout, logo ? std::optional(logo->bytes) : std::nullopt);
  }
  return lumvo::run_desktop_app(args, lumvo::compiled_assets());
}
