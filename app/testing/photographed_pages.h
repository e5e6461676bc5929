#pragma once

// Pages photographed into a notebook the way the front end sends them:
// the import begun, its bytes written in one chunk, and finished.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/document/ids.h"
#include "app/pages/image_intake.h"
#include "app/testing/image_fixtures.h"
#include "app/testing/service_fixture.h"
#include "core/text/sha256.h"

namespace kelvra::app::testing {

// A small photograph the intake accepts; each seed gives other pixels, so
// pages of different seeds never share a prepared image.
ImageBytes seeded_photograph(int seed);

// Begins the import of the photograph and sends its bytes in one chunk;
// answers the publication token that finishing it needs.
std::string stage_photograph(TestService& test, const std::string& notebook_id, const std::string& import_id,
                             const ImageBytes& bytes);

// Imports the photograph as a new page and answers its page version.
std::string add_photographed_page(TestService& test, const std::string& notebook_id, const std::string& import_id,
                                  const ImageBytes& bytes);

}  // namespace kelvra::app::testing
