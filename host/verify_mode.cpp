// The signature check of the command line (see verify_mode.h).
#include "verify_mode.h"

#include <nlohmann/json.hpp>

#include "signatures/report_json.h"
#include "signatures/report_text.h"
#include "signatures/verifier.h"

namespace lumvo {

// Verifies the files one after another against the given roots. Text reports are printed as each
// file is done, while JSON is gathered into one array and written at the end. The reports are kept
// in either case, because the exit status is worked out from all of them.
int run_verify_mode(const std::vector<std::string>& files, bool json, const std::vector<std::string>& roots,
                    std::ostream& out) {
  std::vector<signatures::DocumentReport> reports;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& file : files) {
    reports.push_back(signatures::verify_file(file, roots));
    if (json)
      list.push_back(signatures::to_json(reports.back()));
    else
      signatures::print_report(reports.back(), out);
  }
  if (json) out << list.dump(2) << "\n";
  return signatures::exit_status(reports);
}

}  // namespace lumvo
