// Reading the command line with CLI11 (see command_line.h).
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "data_folder.h"

namespace lumvo {

namespace {

// Turns the argument list into a CommandLine whose mode tells the caller what to run. CLI11 does
// the parsing with unknown arguments let through, and the code then sorts those into input files,
// refused options and arguments left to the desktop program. The modes are settled in a fixed
// order: help, version, conversion, signature check, and otherwise the desktop program. Bad input
// comes back as the Error mode with a text, mostly built from the same usage text that the help
// shows.
constexpr const char* kUsage =
    "用法：\n"
    "  lumvo [文档.ofd|文档.pdf]     打开文档\n"
    "  lumvo --verify 文件…          检查 OFD 文件的签名（无需图形界面）；退出码：\n"
    "                                0 全部签名有效，1 有签名未通过，2 文件无法读取或检查，\n"
    "                                3 文档没有签名\n"
    "  lumvo --convert --to pdf|png [--dpi N] [--out 文件夹|文件.pdf] 文件…\n"
    "                                把 OFD/PDF 文件转换为 PDF 或每页一个 PNG（不显示窗口，\n"
    "                                但需要图形环境）；每个文件输出一行，有文件失败时退出码为 1\n"
    "  lumvo --assoc[=on|off]        查询或设置 .ofd 文件关联\n";

struct OptionHelp {
  const char* names;
  const char* text;
};

constexpr OptionHelp kOptions[] = {
    {"-h, --help", "显示本帮助"},
    {"-V, --version", "显示版本"},
    {"--verify 文件…", "检查这些 OFD 文件的签名"},
    {"--json", "以 JSON 输出检查结果（与 --verify 一起使用）"},
    {"--convert", "转换文件（与 --to 一起使用），不显示窗口"},
    {"--to pdf|png", "转换目标"},
    {"--dpi N", "图片分辨率（每英寸像素数，默认 OFD 192、PDF 144）"},
    {"--out 文件夹|文件.pdf", "输出文件夹；只转换一个文件为 PDF 时也可为 .pdf 文件名（默认与输入文件同一文件夹）"},
    {"--assoc", "显示 .ofd 文件关联的状态"},
    {"--assoc=on|off", "把 Lumvo 设为（或不再设为）打开 .ofd 文件的程序"},
};

// Columns as a terminal shows them: a CJK character takes two.
std::size_t display_width(const std::string& s) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte of a UTF-8 character gives its length, so i must stand on a lead byte each
    // time round.
    const std::size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    // "--verify 文件…" measures 9 + 4 + 1 = 14 columns, though it is longer in bytes.
    width += n >= 3 && b != 0xe2 ? 2 : 1;  // punctuation such as "…" takes one
    i += n;
  }
  return width;
}

std::string help_text() {
  std::string out = std::string("Lumvo：OFD 与 PDF 文档阅读器\n") + kUsage + "\n选项：\n";
  for (const auto& o : kOptions) {
    const std::string names = o.names;
    const std::size_t width = display_width(names);
    // A name of 14 columns gets 16 spaces, so the texts line up at column 32. The test also keeps
    // the unsigned 30 - width from wrapping for wide names.
    out += "  " + names + (width < 30 ? std::string(30 - width, ' ') : std::string("  ")) + o.text + "\n";
  }
  return out;
}

// An option the program does not take; "--assoc…" is read by the association mode, a lone
// "-" or "--" is no option.
bool unknown_option(const std::string& arg) {
  // rfind with position 0 tests for a prefix, so "--assoc=on" passes as well as "--assoc".
  return arg.size() > 1 && arg[0] == '-' && arg != "--" && arg.rfind("--assoc", 0) != 0;
}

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
  // Just the presence of a target and an input is checked here; plan_conversion checks the
  // target's value, the resolution and the output.
  if (request.to.empty()) return error("转换失败：--convert 需要 --to pdf 或 --to png");
  if (request.inputs.empty()) return error("转换失败：--convert 需要至少一个输入文件");
  CommandLine out;
  out.mode = CommandLine::Mode::Convert;
  out.convert = std::move(request);
  return out;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& argv) {
  CLI::App app("", "lumvo");
  // Without this, CLI11 would throw on a plain document path or "--assoc", which are not declared
  // here.
  app.allow_extras();
  app.set_help_flag("-h,--help", "显示本帮助");
  bool version = false, json = false;
  std::vector<std::string> files;
  app.add_flag("-V,--version", version, "显示版本");
  // Zero values are allowed so that a bare "--verify" gets its own error text below, not the
  // general parse error.
  app.add_option("--verify", files, "检查这些 OFD 文件的签名")->expected(0, -1);
  app.add_flag("--json", json, "以 JSON 输出检查结果（与 --verify 一起使用）");

  bool convert = false;
  ConvertRequest request;
  app.add_flag("--convert", convert, "转换文件（与 --to 一起使用），不显示窗口");
  app.add_option("--to", request.to, "转换目标：pdf 或 png");
  app.add_option("--dpi", request.dpi, "图片分辨率（每英寸像素数，默认 OFD 192、PDF 144）");
  app.add_option("--out", request.out, "输出文件夹；只转换一个文件为 PDF 时也可为 .pdf 文件名（默认与输入文件同一文件夹）");

  CommandLine out;
  // CLI11 takes a vector with the last argument first, and without the program name: {"lumvo",
  // "--json", "a.ofd"} becomes {"a.ofd", "--json"}. An empty argv has no name to drop.
  std::vector<std::string> rest(argv.rbegin(), argv.rend() - (argv.empty() ? 0 : 1));
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    out.mode = CommandLine::Mode::Help;
    out.text = help_text();
    return out;
  } catch (const CLI::ParseError&) {
    // The convert flag cannot be relied on after a failed parse, so the raw arguments are
    // searched.
    if (std::find(argv.begin(), argv.end(), "--convert") != argv.end())
      return error("转换失败：--convert 的参数有误（例如 --dpi 应为整数），lumvo --help 列出全部选项");
    return error(std::string("命令行参数有误\n") + kUsage + "lumvo --help 列出全部选项");
  }
  if (version) {
    out.mode = CommandLine::Mode::Version;
    out.text = std::string(kProductName) + " " + kVersion;
    return out;
  }
  // Tells a typed "--dpi 0" from no --dpi at all; plan_conversion range-checks the first and lets
  // the second pass.
  request.dpi_given = app.count("--dpi") > 0;
  // Conversion is settled before --verify is looked at, so it wins when both are given.
  if (convert) return convert_mode(std::move(request), app.remaining());
  if (app.count("--verify") == 0) {
    // After "--" every argument is a document, whatever it starts with.
    const auto end = std::find(argv.begin(), argv.end(), std::string("--"));
    // The part before "=" is looked up, so "--dpi=300" is known through "--dpi" while "--dpl=300"
    // is refused. The program name is skipped.
    for (auto it = argv.begin() + (argv.empty() ? 0 : 1); it != end; ++it)
      if (const std::string& extra = *it; unknown_option(extra) && !app.get_option_no_throw(extra.substr(0, extra.find('='))))
        return error("不认识的选项：" + extra + "\n" + kUsage + "lumvo --help 列出全部选项");
    return out;
  }
  std::erase(files, std::string());  // "--verify" alone leaves one empty value
  for (const auto& extra : app.remaining())
    if (extra.rfind("-", 0) != 0) files.push_back(extra);  // files after --json and the like
  // Has to come after the empty value is erased and the leftover files are added, or the count
  // would be wrong.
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
