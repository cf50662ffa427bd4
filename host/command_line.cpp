// Reading the command line with CLI11 (see command_line.h).
#include "command_line.h"

#include <CLI/CLI.hpp>

#include "data_folder.h"

namespace lumvo {

namespace {

constexpr const char* kDescription =
    "Lumvo：OFD 与 PDF 文档阅读器\n"
    "  lumvo [文档.ofd|文档.pdf]     打开文档\n"
    "  lumvo --verify 文件…          检查 OFD 文件的签名（无需图形界面）；\n"
    "                                全部有效时退出码为 0，有签名未通过为 1，文件无法读取为 2\n"
    "  lumvo --assoc[=on|off]        查询或设置 .ofd 文件关联";

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& argv) {
  CLI::App app(kDescription, "lumvo");
  app.allow_extras();
  app.set_help_flag("-h,--help", "显示本帮助");
  bool version = false, json = false;
  std::vector<std::string> files;
  app.add_flag("-V,--version", version, "显示版本");
  app.add_option("--verify", files, "检查这些 OFD 文件的签名")->expected(0, -1);
  app.add_flag("--json", json, "以 JSON 输出检查结果（与 --verify 一起使用）");

  CommandLine out;
  std::vector<std::string> rest(argv.rbegin(), argv.rend() - (argv.empty() ? 0 : 1));
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    out.mode = CommandLine::Mode::Help;
    out.text = app.help();
    return out;
  } catch (const CLI::ParseError&) {
    return out;  // not ours to refuse: the desktop program starts as it would
  }
  if (version) {
    out.mode = CommandLine::Mode::Version;
    out.text = std::string(kProductName) + " " + kVersion;
    return out;
  }
  if (app.count("--verify") == 0) return out;
  std::erase(files, std::string());  // "--verify" alone leaves one empty value
  for (const auto& extra : app.remaining())
    if (extra.rfind("-", 0) != 0) files.push_back(extra);  // files after --json and the like
  if (files.empty()) {
    out.mode = CommandLine::Mode::Error;
    out.text = "--verify 需要至少一个文件";
    return out;
  }
  out.mode = CommandLine::Mode::Verify;
  out.files = files;
  out.json = json;
  return out;
}

}  // namespace lumvo
