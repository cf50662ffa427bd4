// Budgets for checking signatures of documents from outside: what a genuine document never
// comes near, so that a crafted one of a few kilobytes cannot take minutes or gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lumvo::signatures::limits {

// The document file itself: the viewer opens nothing larger.
inline constexpr std::uint64_t kDocumentBytes = 512ull << 20;
// One package entry inflated for a digest, and all entries of one check run together.
inline constexpr std::uint64_t kEntryBytes = 128ull << 20;
inline constexpr std::uint64_t kInflatedBytes = 512ull << 20;
// An XML part read whole (OFD.xml, Document.xml, signature lists and descriptions).
inline constexpr std::uint64_t kXmlBytes = 16ull << 20;
// A signature value (SignedValue.dat) or a seal (Seal.esl): a seal picture and a few certificates.
inline constexpr std::uint64_t kSignatureValueBytes = 4ull << 20;
// Signatures listed by one document, and files one signature may reference.
inline constexpr std::size_t kSignatures = 256;
inline constexpr std::size_t kReferences = 100000;
// Elements directly inside one DER element (a certificate list holds a few).
inline constexpr std::size_t kDerChildren = 4096;

}  // namespace lumvo::signatures::limits
