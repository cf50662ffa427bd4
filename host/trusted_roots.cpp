// Trusted root certificates (see trusted_roots.h).
#include "trusted_roots.h"

#include <algorithm>
#include <cctype>

#include "data_folder.h"
#include "file_io.h"
#include "signatures/digests.h"

namespace lumvo {

namespace fs = std::filesystem;

namespace {

// Keeps the user's trusted root certificates as one DER file each in a folder, named by
// fingerprint. Adding splits a PEM or DER file into certificates and writes each under its digest
// in hexadecimal; loading reads the .cer files back, and listing pairs each with its fingerprint.
// That id is what removal takes to find the file again, so the file name and the listed id must be
// derived in the same way.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string fingerprint(const std::string& der) { return hex(signatures::digest("SHA256", der).value_or("")); }

bool is_fingerprint(const std::string& id) {
  // The id becomes part of a path in remove_trusted_root, so anything but 64 hexadecimal digits is
  // refused, which rules out separators and dots.
  return id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::vector<fs::path> root_files(const Environment& env) {
  std::vector<fs::path> out;
  const auto folder = trusted_roots_folder(env);
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec)) return out;
  for (const auto& entry : fs::directory_iterator(*folder, ec))
    if (entry.path().extension() == ".cer") out.push_back(entry.path());
  // Directory iteration has no defined order; sorting gives callers the same sequence on each run.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::optional<fs::path> trusted_roots_folder(const Environment& env) {
  const auto folder = host_data_folder(env);
  if (!folder) return std::nullopt;
  return *folder / "trusted-roots";
}

std::vector<std::string> load_trusted_roots(const Environment& env) {
  std::vector<std::string> roots;
  for (const auto& file : root_files(env)) {
    const ReadResult read = read_whole_file(file);
    // An unreadable file is passed over so that the other roots still load.
    if (!read.bytes) continue;
    for (auto& der : signatures::certificates_in(*read.bytes)) roots.push_back(std::move(der));
  }
  return roots;
}

std::vector<TrustedRoot> list_trusted_roots(const Environment& env) {
  std::vector<TrustedRoot> out;
  for (const auto& der : load_trusted_roots(env))
    if (auto info = signatures::certificate_info(der)) out.push_back({fingerprint(der), *info});
  return out;
}

RootChange add_trusted_roots(const Environment& env, const fs::path& file) {
  const ReadResult read = read_whole_file(file);
  if (!read.bytes) return {false, "无法读取证书文件：" + file.string() + "（" + read.error + "）"};
  const auto certs = signatures::certificates_in(*read.bytes);
  if (certs.empty()) return {false, "文件中没有 PEM 或 DER 格式的证书：" + file.string()};
  const auto folder = trusted_roots_folder(env);
  if (!folder || !ensure_folder(*folder)) return {false, "无法创建受信任根证书文件夹"};
  // The name comes from the content, so adding the same certificate again replaces its own file
  // and makes no second entry.
  for (const auto& der : certs)
    if (auto err = write_file_atomic(*folder / (fingerprint(der) + ".cer"), der)) return {false, "无法保存根证书：" + *err};
  return {true, "已添加 " + std::to_string(certs.size()) + " 个受信任的根证书"};
}

RootChange remove_trusted_root(const Environment& env, const std::string& id) {
  const auto folder = trusted_roots_folder(env);
  if (!folder || !is_fingerprint(id)) return {false, "没有这个根证书：" + id};
  std::error_code ec;
  // remove returns false both for an absent file and for a failure, so both give the same message.
  if (!fs::remove(*folder / (id + ".cer"), ec)) return {false, "没有这个根证书：" + id};
  return {true, "已删除根证书"};
}

}  // namespace lumvo
