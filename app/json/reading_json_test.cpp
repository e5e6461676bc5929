/*
 * Checks how parsed answers turn into the two reading records. Each case gives a JSON text and
 * what must come of it: after "=" the record written out again with its absent values as null,
 * otherwise the message of the failure. The shared runner takes the record type as its template
 * argument, so a new case is just one more row.
 */
#include "app/json/reading_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"

namespace kelvra::app::reading_json_test {
namespace {

using core::test_support::kValueRoad;

// The answers arrive as parsed bodies, in the object form or the array form.
TEST(ReadingJson, HandRecognition) {
  // An object may leave confidence out, but the array form needs both elements: ["x=2",null] reads
  // and ["x=2"] fails on its length. The whole number 1 comes back as 1.0 because the field is a
  // double, and the unknown keys request and reader leave no trace.
  core::test_support::run_wire_cases<HandRecognition>({
      {kValueRoad, R"({"latex":"x^2"})", R"(={"latex":"x^2","confidence":null})"},
      {kValueRoad, R"({"latex":"x^2","confidence":0.87})", R"(={"latex":"x^2","confidence":0.87})"},
      {kValueRoad, R"({"latex":"x^2","confidence":1})", R"(={"latex":"x^2","confidence":1.0})"},
      {kValueRoad, R"({"latex":"x^2","confidence":null})", R"(={"latex":"x^2","confidence":null})"},
      {kValueRoad, R"({"request":17,"latex":"x^2","reader":{"name":"r"}})", R"(={"latex":"x^2","confidence":null})"},
      {kValueRoad, R"({"latex":""})", R"(={"latex":"","confidence":null})"},
      {kValueRoad, R"({"confidence":0.5})", "missing field `latex`"},
      {kValueRoad, R"({"latex":null})", "invalid type: null, expected a string"},
      {kValueRoad, R"({"latex":"x","confidence":"high"})", "invalid type: string \"high\", expected f64"},
      {kValueRoad, R"(["x=2",null])", R"(={"latex":"x=2","confidence":null})"},
      {kValueRoad, R"(["x=2",0.5])", R"(={"latex":"x=2","confidence":0.5})"},
      {kValueRoad, R"(["x=2"])", "invalid length 1, expected struct HandRecognition with 2 elements"},
      {kValueRoad, R"("x=2")", "invalid type: string \"x=2\", expected struct HandRecognition"},
  });
}

TEST(ReadingJson, PageRecognition) {
  // lines must be given but may take many forms, null and a plain string included. durationMs must
  // be an unsigned integer, so -5 is refused for its value and 1500.0 for its type although it is
  // whole. In ["a",null,null,7] the 7 lands in the fourth place, which is providerRequestId, so
  // the type fails before the short length is noticed.
  core::test_support::run_wire_cases<PageRecognition>({
      {kValueRoad, R"({"text":"a","lines":null,"durationMs":1500})",
       R"(={"text":"a","lines":null,"confidence":null,"providerRequestId":null,"durationMs":1500})"},
      {kValueRoad, R"({"text":"a","lines":[{"type":"math"}],"confidence":0.5,"providerRequestId":"r-1",)"
                   R"("durationMs":0,"request":3})",
       R"(={"text":"a","lines":[{"type":"math"}],"confidence":0.5,"providerRequestId":"r-1","durationMs":0})"},
      {kValueRoad, R"({"text":"a","lines":"kept","providerRequestId":null,"durationMs":1})",
       R"(={"text":"a","lines":"kept","confidence":null,"providerRequestId":null,"durationMs":1})"},
      {kValueRoad, R"({"text":"a","durationMs":1500})", "missing field `lines`"},
      {kValueRoad, R"({"text":"a","lines":[]})", "missing field `durationMs`"},
      {kValueRoad, R"({"text":"a","lines":[],"durationMs":-5})", "invalid value: integer `-5`, expected u64"},
      {kValueRoad, R"({"text":"a","lines":[],"durationMs":1500.0})",
       "invalid type: floating point `1500.0`, expected u64"},
      {kValueRoad, R"(["a",{"k":1},null,null,7])",
       R"(={"text":"a","lines":{"k":1},"confidence":null,"providerRequestId":null,"durationMs":7})"},
      {kValueRoad, R"(["a",null,null,null,7])",
       R"(={"text":"a","lines":null,"confidence":null,"providerRequestId":null,"durationMs":7})"},
      {kValueRoad, R"(["a",null,0.25,"r",7])",
       R"(={"text":"a","lines":null,"confidence":0.25,"providerRequestId":"r","durationMs":7})"},
      // The optional elements before `durationMs` must be there, as nulls.
      {kValueRoad, R"(["a",null,null,7])", "invalid type: integer `7`, expected a string"},
      {kValueRoad, R"(["a",null,null,null])", "invalid length 4, expected struct PageRecognition with 5 elements"},
  });
}

}  // namespace
}  // namespace kelvra::app::reading_json_test
