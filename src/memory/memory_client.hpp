// The translation memory as a client provider: it wraps the service's provider, and its clients
// answer from the memory what they can, ask the service's client for the rest and keep every
// new translation. The job does not know it is there.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <utility>

#include "engine/translation/translation_client.hpp"
#include "memory/memory_location.hpp"
#include "memory/translation_store.hpp"

namespace kotrel::memory {

// Keys are the scope (memory_scope.hpp: the inner provider's service_identity() without
// credentials, the target) and the exact source text. A provider that names no service is passed
// through untouched.
// Texts that are empty or only ASCII spaces are never looked up or kept. A store that cannot be
// used costs the job one log line (the client's notices), never the job itself.
class MemoryProvider : public TranslationClientProvider {
 public:
  MemoryProvider(std::shared_ptr<const TranslationClientProvider> inner, StoreOptions options);

  bool available() const override { return inner_->available(); }
  std::string service_identity() const override { return inner_->service_identity(); }
  // The language list is always asked of the service.
  std::unique_ptr<TranslationClient> create_default() const override {
    return inner_->create_default();
  }
  // Opens the store on the calling thread (the job's), for this client alone.
  std::unique_ptr<TranslationClient> create(const std::string& source, const std::string& target,
                                            std::stop_token stop) const override;
  // The check is of the service itself, never of the memory.
  ServiceCheckReport check_service(const std::string& target, std::stop_token stop,
                                   const ServiceCheckObserver& observer) const override {
    return inner_->check_service(target, std::move(stop), observer);
  }

 private:
  std::shared_ptr<const TranslationClientProvider> inner_;
  StoreOptions options_;
};

// `inner` with the memory at `location`, or `inner` itself when the memory is off.
std::shared_ptr<const TranslationClientProvider> with_translation_memory(
    std::shared_ptr<const TranslationClientProvider> inner, const MemoryLocation& location);

}  // namespace kotrel::memory
