// What a kept translation is valid for: the service that gave it and what it was asked for. Two
// requests with the same scope and source text get the same answer, so one may be answered from
// the other. Anything else that changes the service's answers belongs in the scope as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kotrel::memory {

struct MemoryScope {
  std::string service;  // the provider's service_identity(), without credentials
  std::string target;   // the target language, "<source>><target>" when the source is not "auto"
};

// The scope of a client translating from `source` into `target` with the service named
// `service_identity`; nullopt when nothing of it may be kept (no service named, or an address
// whose credentials cannot be told apart from the rest).
std::optional<MemoryScope> memory_scope(std::string_view service_identity, std::string_view source,
                                        std::string_view target);

// `service_identity` with the user name, password and login options of every URL in it removed;
// nullopt when a word that holds an '@' cannot be read as a URL. An identity without credentials is
// returned byte for byte.
std::optional<std::string> without_credentials(std::string_view service_identity);

}  // namespace kotrel::memory
