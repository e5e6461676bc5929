/*
 * Declares once how real roots and solution intervals map to JSON, and lets the shared codec do
 * the writing. The two write functions find these declarations through overloads chosen by the
 * JsonType tag.
 */
#include "core/algebra/real_root_json.h"

#include "core/json/codec.h"

namespace kelvra::core {

// These forms are only written by the back end; the readings the declarations
// give are those of every other record (unknown keys skipped).
const JsonTaggedFamily<RealRoot>& json_tagged(JsonType<RealRoot>) {
  using namespace real_root;
  constexpr auto kSkip = JsonUnknownKeys::Skip;
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const JsonTaggedFamily<RealRoot> family(
      "RealRoot",
      {
          json_variant("rational", "Rational", kSkip, {json_field<&Rational::value>("value")}),
          json_variant("quadraticRoot", "QuadraticRoot", kSkip,
                       {json_field<&QuadraticRoot::a>("a"), json_field<&QuadraticRoot::b>("b"),
                        json_field<&QuadraticRoot::c>("c"), json_field<&QuadraticRoot::branch>("branch")}),
      });
  return family;
}

const JsonRecord<RootInterval>& json_record(JsonType<RootInterval>) {
  // The order of the fields is the key order of the direct text form, lower and upper before the
  // two flags; the generic value sorts its keys instead.
  static const JsonRecord<RootInterval> record(
      "RootInterval", JsonUnknownKeys::Skip,
      {json_field<&RootInterval::lower>("lower"), json_field<&RootInterval::upper>("upper"),
       json_field<&RootInterval::lower_closed>("lowerClosed"),
       json_field<&RootInterval::upper_closed>("upperClosed")});
  return record;
}

JsonBox wire_write_real_root_value(const RealRoot& root) { return write_json_box(root); }

JsonBox wire_write_root_interval_value(const RootInterval& interval) { return write_json_box(interval); }

}  // namespace kelvra::core
