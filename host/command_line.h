// What the command line asks for: help, the version, checking signatures, converting, or the desktop
// program (which reads its document and association arguments itself, see args.h). An option
// it does not know is refused with the usage (exit status 2), as a script that misspells one
// wants to know.
#pragma once
#include <string>
#include <vector>

#include "convert.h"

namespace lumvo {

struct CommandLine {
  enum class Mode { Program, Help, Version, Verify, Convert, Error } mode = Mode::Program;
  std::vector<std::string> files;  // Verify: the files to check
  bool json = false;               // Verify: print JSON instead of a table
  std::string text;                // Help: the usage text; Error: what is wrong
  ConvertRequest convert;          // Convert: what to convert, to what and where
};

CommandLine parse_command_line(const std::vector<std::string>& argv);

}  // namespace lumvo
