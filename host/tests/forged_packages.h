// Packages an attacker would make from a genuine signed document, for the tests and the
// signature benchmark: each keeps the genuine signature and changes what the reader sees.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ses_builder.h"

namespace lumvo::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// The entries of a package, in its order (names as stored).
ZipEntries zip_entries(const std::string& package);
// A ZIP archive of stored entries written as given, duplicates and odd names included.
std::string raw_zip(const ZipEntries& entries);

// A second entry `spelled` (the same name as `name` once normalised) appended with `bytes`.
std::string with_duplicate_entry(const std::string& package, const std::string& spelled, const std::string& bytes);

// `edits` applied, the references to the changed files given their new SM3 digests, and the
// description signed anew by a key and certificate of the forger's own, keeping the seal.
std::string resigned_by_another(const std::string& package, const std::vector<std::pair<std::string, std::string>>& edits,
                                const Sm2Key& key, const std::string& cert);

// A second Document.xml whose first page is `page`, listed in Signatures.xml as if it were a
// signature, with OFD.xml's DocRoot pointing at it.
std::string with_decoy_document(const std::string& package, const std::string& page);

// SignedValue.dat replaced by a SEQUENCE of `count` NULL elements.
std::string with_null_sequence_value(const std::string& package, std::size_t count);

// A package whose Signatures.xml lists `count` signatures that all reference one `size`-byte file.
std::string with_many_signatures(std::size_t count, std::size_t size);

// The file's text with `from` replaced by `to` (the first time it occurs).
std::string replaced(std::string text, const std::string& from, const std::string& to);

}  // namespace lumvo::testing
