#pragma once

// A service of the program over the product service's fake, signed in the
// way a student signs in: a mailed code asked for and entered. The fake's
// clock runs ahead of the real one, moved on before each code, so that the
// same address may ask again at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/account/account_files.h"
#include "app/account/known_accounts.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

// The answer of a command that must not fail: a failure is reported, and
// answers null.
nlohmann::json answer_of(const CommandAnswer& answer, std::source_location asked = std::source_location::current());

// A command's refusal with its word.
nlohmann::json refused(std::string_view word);

class SignedInService {
 public:
  SignedInService();

  CommandAnswer run(std::string name, nlohmann::json args);
  // With the arguments an empty object.
  CommandAnswer run(std::string name);

  // Signs in with a code the fake mailed to the address.
  bool sign_in(std::string_view to);

  bool signed_in();

  std::filesystem::path folder_of(std::string_view to) const;

  // The requests the fake received with this method and path (the query
  // left out).
  std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view path) const;

  // The readings file of the account, as an object (empty when missing).
  nlohmann::json readings_of(std::string_view to) const;

  ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  TestService test{fake.settings()};
};

}  // namespace kelvra::app::testing
