// Lumvo's entry point: help, version and signature checks of the command line, conversion,
// the association mode, or the desktop program. Only conversion and the last one need a display.
#include <iostream>
#include <string>
#include <vector>

#include "args.h"
#include "assets.h"
#include "command_line.h"
#include "platform/linux/convert_app.h"
#include "platform/linux/desktop_app.h"
#include "platform/linux/system_environment.h"
#include "startup.h"
#include "trusted_roots.h"
#include "verify_mode.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const lumvo::CommandLine command = lumvo::parse_command_line(args);
  switch (command.mode) {
    case lumvo::CommandLine::Mode::Help:
    case lumvo::CommandLine::Mode::Version: std::cout << command.text << "\n"; return 0;
    case lumvo::CommandLine::Mode::Error: std::cerr << command.text << "\n"; return 2;
    case lumvo::CommandLine::Mode::Verify: {
      lumvo::SystemEnvironment env;
      return lumvo::run_verify_mode(command.files, command.json, lumvo::load_trusted_roots(env), std::cout);
    }
    case lumvo::CommandLine::Mode::Convert:
      return lumvo::run_convert_app(command.convert, lumvo::compiled_assets(), std::cout, std::cerr);
    case lumvo::CommandLine::Mode::Program: break;
  }
  if (lumvo::find_assoc_arg(args)) {
    lumvo::SystemEnvironment env;
    const auto logo = lumvo::find_asset(lumvo::compiled_assets(), "/img/logo.png");
    return lumvo::run_assoc_mode(args, env, std::cout, logo ? std::optional(logo->bytes) : std::nullopt);
  }
  return lumvo::run_desktop_app(args, lumvo::compiled_assets());
}
