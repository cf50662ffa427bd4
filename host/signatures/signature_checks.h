// The checks of one signature: the signed files' digests, the hash of its description, its
// value, its seal's signature, the certificates' validity at signing time, and the chain.
#pragma once
#include <string>
#include <vector>

#include "package.h"
#include "report.h"

namespace lumvo::signatures {

// `signing_files`: files that belong to signing itself and so may be added after it.
SignatureReport check_signature(const Package& package, const SignatureEntry& entry,
                                const std::vector<std::string>& signing_files, const std::vector<std::string>& roots);

}  // namespace lumvo::signatures
