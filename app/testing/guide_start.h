#pragma once

// Test support for starting a guide on a captured item: a notebook service
// on a real store whose chat service is a loopback fake, the start_guide
// arguments for a target after a saved question draft, and the stored
// attempt a finished guide left. A test writes its items into `notebook`
// in its own constructor.

#include <chrono>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

class GuideStartTest : public ::testing::Test {
 protected:
  GuideStartTest();

  // The payload's members beside a draft of `question`, as start_guide
  // takes them.
  nlohmann::json start_args(const nlohmann::json& target, const std::string& question);

  nlohmann::json attempt(const std::string& guide);

  FakeHttpServer fake;
  TestService test;
  std::string notebook;
};

}  // namespace kelvra::app::testing
