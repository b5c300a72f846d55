// The self-check of a build without the translation client: there is nothing to check.
#include "cli/service_check.hpp"

namespace kotrel::cli {

int check_configured_service(const std::string&, std::ostream& out, std::stop_token) {
  out << "The translation client is not available in this build: there is no service to check.\n";
  return 1;
}

}  // namespace kotrel::cli
