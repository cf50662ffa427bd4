// A signature report as JSON: what `lumvo --verify --json` prints and what the page's
// signature panel receives.
#pragma once
#include <nlohmann/json.hpp>

#include "report.h"

namespace lumvo::signatures {

nlohmann::json to_json(const DocumentReport& report);

}  // namespace lumvo::signatures
