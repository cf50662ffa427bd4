// A signature report as a readable table, for `lumvo --verify`.
#pragma once
#include <ostream>

#include "report.h"

namespace lumvo::signatures {

void print_report(const DocumentReport& report, std::ostream& out);

}  // namespace lumvo::signatures
