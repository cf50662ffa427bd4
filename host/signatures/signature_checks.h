// The checks of one signature: the signed files' digests, the hash of its description, its
// value, its seal's signature, the certificates' validity at signing time, and the chain.
#pragma once
#include <string>
#include <vector>

#include "package.h"
#include "report.h"

namespace lumvo::signatures {

// `listing`: every signature of the package, whose own files may be added after `entry`.
SignatureReport check_signature(const Package& package, const SignatureEntry& entry, const SignatureListing& listing,
                                const std::vector<std::string>& roots);

}  // namespace lumvo::signatures
