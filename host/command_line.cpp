// Reading the command line with CLI11 (see command_line.h).
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "data_folder.h"

namespace lumvo {

namespace {

constexpr const char* kDescription =
    "Lumvo：OFD 与 PDF 文档阅读器\n"
    "  lumvo [文档.ofd|文档.pdf]     打开文档\n"
    "  lumvo --verify 文件…          检查 OFD 文件的签名（无需图形界面）；退出码：\n"
    "                                0 全部签名有效，1 有签名未通过，2 文件无法读取或检查，\n"
    "                                3 文档没有签名\n"
    "  lumvo --convert --to pdf|png [--dpi N] [--out 文件夹|文件.pdf] 文件…\n"
    "                                把 OFD/PDF 文件转换为 PDF 或每页一个 PNG（不显示窗口，\n"
    "                                但需要图形环境）；每个文件输出一行，有文件失败时退出码为 1\n"
    "  lumvo --assoc[=on|off]        查询或设置 .ofd 文件关联";

CommandLine error(std::string text) {
  CommandLine out;
  out.mode = CommandLine::Mode::Error;
  out.text = std::move(text);
  return out;
}

// The inputs are the arguments that are not options; an unknown option is refused here, as
// a script that misspells one wants to know.
CommandLine convert_mode(ConvertRequest request, const std::vector<std::string>& rest) {
  for (const auto& arg : rest) {
    if (arg.rfind("-", 0) == 0) return error("转换失败：不认识的选项 " + arg);
    request.inputs.push_back(arg);
  }
  if (request.to.empty()) return error("转换失败：--convert 需要 --to pdf 或 --to png");
  if (request.inputs.empty()) return error("转换失败：--convert 需要至少一个输入文件");
  CommandLine out;
  out.mode = CommandLine::Mode::Convert;
  out.convert = std::move(request);
  return out;
}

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

  bool convert = false;
  ConvertRequest request;
  app.add_flag("--convert", convert, "转换文件（与 --to 一起使用），不显示窗口");
  app.add_option("--to", request.to, "转换目标：pdf 或 png");
  app.add_option("--dpi", request.dpi, "图片分辨率（每英寸像素数，默认 OFD 192、PDF 144）");
  app.add_option("--out", request.out, "输出文件夹；只转换一个文件为 PDF 时也可为 .pdf 文件名（默认与输入文件同一文件夹）");

  CommandLine out;
  std::vector<std::string> rest(argv.rbegin(), argv.rend() - (argv.empty() ? 0 : 1));
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    out.mode = CommandLine::Mode::Help;
    out.text = app.help();
    return out;
  } catch (const CLI::ParseError& e) {
    if (std::find(argv.begin(), argv.end(), "--convert") != argv.end())
      return error("转换失败：--convert 的参数有误（例如 --dpi 应为整数），lumvo --help 列出全部选项");
    return out;  // not ours to refuse: the desktop program starts as it would
  }
  if (version) {
    out.mode = CommandLine::Mode::Version;
    out.text = std::string(kProductName) + " " + kVersion;
    return out;
  }
  request.dpi_given = app.count("--dpi") > 0;
  if (convert) return convert_mode(std::move(request), app.remaining());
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
