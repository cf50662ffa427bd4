// Where saving and printing to a file start: the folder of the document, when it has one.
#include "document_folder.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace lumvo {
namespace {

using testing::TempDir;

TEST(DocumentFolder, BesideADocumentWhoseFolderExistsElseNothing) {
  TempDir dir;
  const std::string at = dir.path().string();
  std::filesystem::create_directories(dir.path() / "发票 2024");
  const struct {
    std::string document;
    std::optional<std::string> folder;
    std::optional<std::string> pdf;
  } cases[] = {
      {at + "/报告.ofd", at, at + "/报告.pdf"},
      {at + "/发票 2024/发票.OFD", at + "/发票 2024", at + "/发票 2024/发票.pdf"},
      {at + "/扫描件.pdf", at, at + "/扫描件.pdf"},
      {at + "/notes", at, at + "/notes.pdf"},
      {at + "/a.b.ofd", at, at + "/a.b.pdf"},
      {at + "/gone/报告.ofd", std::nullopt, std::nullopt},  // the folder is not there (any more)
      {"报告.ofd", std::nullopt, std::nullopt},                // a relative path says nothing of where
      {"", std::nullopt, std::nullopt},                        // a document opened without a path
      {at + "/", std::nullopt, std::nullopt},                  // no name
      {std::string("/tmp/a\0b.ofd", 12), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto folder = document_folder(c.document);
    const auto pdf = pdf_beside(c.document);
    EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, c.folder) << c.document;
    EXPECT_EQ(pdf ? std::optional(pdf->string()) : std::nullopt, c.pdf) << c.document;
  }
}

}  // namespace
}  // namespace lumvo
