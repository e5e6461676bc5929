/*
 * Turns the embedded profile text into a single ScalarProfile that all callers share. The
 * json_record tables tie each JSON key to a struct field and refuse keys they do not declare, and
 * read_scalar_algebra_profile parses through them on its first call. A text that does not read
 * ends in core::broken_invariant rather than in an error value, so callers get a plain reference
 * and have no failure to handle.
 */
#include "app/scalar_items/profile.h"

#include <utility>

#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::app {

namespace {

// Must not return: the caller moves the value out of the read result right after this check, and a
// failed result holds none.
[[noreturn]] void stop_on_defective_profile(const core::JsonError& error) {
  core::broken_invariant("the checked-in scalar definitions", error.message);
}

}  // namespace

const core::JsonRecord<ScalarProfileOperation>& json_record(core::JsonType<ScalarProfileOperation>) {
  // The key "requires" maps to a field named prerequisites because requires is a C++ keyword and
  // cannot name a member.
  static const core::JsonRecord<ScalarProfileOperation> record(
      "ScalarProfileOperation", core::JsonUnknownKeys::Refuse,
      {core::json_field<&ScalarProfileOperation::id>("id"),
       core::json_field<&ScalarProfileOperation::version>("version"),
       core::json_field<&ScalarProfileOperation::prerequisites>("requires"),
       core::json_field<&ScalarProfileOperation::arguments>("arguments"),
       core::json_field<&ScalarProfileOperation::primitive_sequence>("primitiveSequence")});
  return record;
}

const core::JsonRecord<ScalarProfileCaseFields>& json_record(core::JsonType<ScalarProfileCaseFields>) {
  static const core::JsonRecord<ScalarProfileCaseFields> record(
      "ScalarProfileCaseFields", core::JsonUnknownKeys::Refuse,
      {core::json_field<&ScalarProfileCaseFields::domain>("domain"),
       core::json_field<&ScalarProfileCaseFields::given_values>("givenValues"),
       core::json_field<&ScalarProfileCaseFields::evaluation_argument>("evaluationArgument")});
  return record;
}

const core::JsonRecord<ScalarProfile>& json_record(core::JsonType<ScalarProfile>) {
  static const core::JsonRecord<ScalarProfile> record(
      "ScalarProfile", core::JsonUnknownKeys::Refuse,
      {core::json_field<&ScalarProfile::id>("id"), core::json_field<&ScalarProfile::version>("version"),
       core::json_field<&ScalarProfile::family>("family"),
       core::json_field<&ScalarProfile::operations>("operations"),
       core::json_field<&ScalarProfile::checker_version>("checkerVersion"),
       core::json_field<&ScalarProfile::case_fields>("caseFields")});
  return record;
}

const ScalarProfile& read_scalar_algebra_profile() {
  // Read once: every review of an item lists the profile's operations.
  static const ScalarProfile profile = [] {
    auto read = core::read_json_text<ScalarProfile>(scalar_algebra_profile_text());
    if (!read) stop_on_defective_profile(read.error());
    // The result is local to the lambda, so its value is moved into the static instead of copied;
    // later calls skip the lambda.
    return std::move(*read);
  }();
  return profile;
}

}  // namespace kelvra::app
