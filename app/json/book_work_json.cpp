/*
 * Gives a book number its JSON keys in written order; `at` goes through the usize codec, which
 * refuses a negative position such as -1.
 */
#include "app/json/book_work_json.h"

#include "core/json/codec.h"

namespace kelvra::app {

const core::JsonRecord<BookNumber>& json_record(core::JsonType<BookNumber>) {
  static const core::JsonRecord<BookNumber> record(
      "BookNumber", core::JsonUnknownKeys::Skip,
      {core::json_field<&BookNumber::at, core::JsonUsizeCodec>("at"), core::json_field<&BookNumber::value>("value"),
       core::json_field<&BookNumber::side>("side"), core::json_field<&BookNumber::of_x>("of_x")});
  return record;
}

}  // namespace kelvra::app
