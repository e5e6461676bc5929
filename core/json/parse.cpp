/*
 * Turns JSON text into the reading tree or a generic nlohmann value, and converts between the two.
 * parse_json_document feeds nlohmann's parse events to TreeBuilder, which keeps the tree and the
 * first failure. parse_json_value tries simdjson first and, when that gives no value, parses the
 * text again through the tree, so its error texts come from the tree path. Both paths must
 * therefore agree on integers, repeated keys and the depth limit. One simdjson parser is shared
 * per thread, so what it returns has to be used up or copied before its next parse.
 */
#include "core/json/parse.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace kelvra::core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// json_error_is_too_deep recognises the depth failure by this prefix, so the message has to keep
// starting with it.
constexpr std::string_view kTooDeepMessage = "recursion limit exceeded";

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string with_position(std::string_view text, std::string_view message, std::size_t offset, bool at_end) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // The column names the offending byte (counting from 1); at the end of the
  // text it names the last byte read.
  std::size_t column = offset - line_start + (at_end ? 0 : 1);
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The last byte before `offset` that is not white space, or 0.
char last_significant_before(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0) {
    const char c = text[--offset];
    if (!is_json_space(c)) return c;
  }
  return 0;
}

// Offset of the opening quote of the string whose closing quote is at `end`.
std::size_t string_start_before(std::string_view text, std::size_t end) {
  // The walk begins one byte before `end`, so the closing quote is not taken for the opening one.
  // In "a\"b" the closing quote is at 5; the quote at 3 follows one backslash and is passed over,
  // and 0 is returned.
  for (std::size_t i = end; i-- > 0;) {
    if (text[i] != '"') continue;
    // Backslashes pair up from the left, so an even run leaves the quote real and an odd run
    // escapes it.
    std::size_t backslashes = 0;
    while (i > backslashes && text[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
  return end;
}

// Offset of the n-th (1-based) '[' or '{' outside strings.
std::size_t offset_of_container(std::string_view text, std::size_t n) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The byte after a backslash is skipped, so an escaped quote does not end the string and the
      // brackets behind it stay uncounted.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if ((c == '[' || c == '{') && --n == 0) {
      return i;
    }
  }
  return text.size();
}

// Receives the parser's events in document order and grows the tree in place. open_ holds the path
// from the root to the innermost open container, as pointers into that tree. They stay valid
// because a container's list grows only while it is the innermost one, when none of its elements
// is open. The first of them points at root_ itself, so a builder must not be copied or moved
// while containers are open.
class TreeBuilder {
 public:
  // Only a view is kept, and error positions are computed from it later, so the text has to
  // outlive the builder.
  explicit TreeBuilder(std::string_view text) : text_(text) {}

  bool null() { return add(JsonNode{JsonNull{}}); }
  bool boolean(bool value) { return add(JsonNode{value}); }
  bool number_integer(std::int64_t value) {
    // Non-negative integers are stored as unsigned: -0 becomes unsigned 0, while -7 stays signed.
    // value_of_element and json_node_from_value follow the same rule.
    if (value >= 0) return add(JsonNode{static_cast<std::uint64_t>(value)});
    return add(JsonNode{value});
  }
  bool number_unsigned(std::uint64_t value) { return add(JsonNode{value}); }
  bool number_float(double value, const std::string&) { return add(JsonNode{value}); }
  bool string(std::string& value) { return add(JsonNode{std::move(value)}); }
  bool binary(nlohmann::json::binary_t&) { return false; }

  bool start_object(std::size_t) { return open(JsonNode{JsonObject{}}); }
  bool key(std::string& key) {
    // The key waits here until add stores it with its value; key_pending_ tells fail that a key's
    // value never came.
    pending_key_ = std::move(key);
    key_pending_ = true;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonNode{JsonArray{}}); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    const bool after_root = open_.empty() && root_done_;
    const std::string_view what = error.what();
    // From "while parsing array - unexpected ..." the context is "array" and the detail starts at
    // "unexpected". A message without the separator is its own detail, and without "while parsing"
    // the context stays empty.
    const auto detail_at = what.find(" - ");
    const std::string_view detail = detail_at == std::string_view::npos ? what : what.substr(detail_at + 3);
    const auto context_at = what.find("while parsing ");
    std::string_view context;
    if (context_at != std::string_view::npos) {
      context = what.substr(context_at + 14);
      context = context.substr(0, context.find(" - "));
    }
    // The lexer counts the byte it stopped at, and the end of the text as one
    // more byte read.
    const bool at_end = position > text_.size() || detail.starts_with("unexpected end of input");
    std::size_t offset = at_end ? text_.size() : (position > 0 ? position - 1 : 0);
    // A misplaced string is reported where it starts, not where it ends.
    if (!at_end && what.find("unexpected string literal") != std::string_view::npos) {
      offset = string_start_before(text_, offset);
    }
    const char stopped_at = at_end ? '\0' : text_[offset];

    std::string_view message;
    // Tested first because, once the root is complete, whatever follows it is trailing, even an
    // unclosed string or a bad number.
    if (after_root) {
      message = "trailing characters";
    } else if (detail.starts_with("invalid string: missing closing quote")) {
      message = "EOF while parsing a string";
    } else if (detail.starts_with("invalid string: control character")) {
      message = "control character (\\u0000-\\u001F) found while parsing a string";
    } else if (detail.starts_with("invalid string: forbidden character after backslash") ||
               detail.starts_with("invalid string: '\\u' must be followed")) {
      message = "invalid escape";
    } else if (detail.starts_with("invalid string: surrogate")) {
      message = "lone leading surrogate in hex escape";
    } else if (detail.starts_with("invalid string")) {
      // The catch-all for string faults has to come after the longer prefixes above, which begin
      // with the same words.
      message = "invalid unicode code point";
    } else if (detail.starts_with("invalid number")) {
      message = "invalid number";
    } else if (what.find("number overflow") != std::string_view::npos) {
      message = "number out of range";
    } else if (at_end) {
      const char before = last_significant_before(text_, text_.size());
      // An unfinished tru lacks the rest of a value. In the context "value", [1, ends after a
      // comma and reports a value, while a lone [ falls through and reports a list.
      if (detail.starts_with("invalid literal") || (context == "value" && before != '[')) {
        message = "EOF while parsing a value";
      } else if (context == "value" || context == "array") {
        message = "EOF while parsing a list";
      } else {
        message = "EOF while parsing an object";
      }
    } else if (detail.starts_with("invalid literal")) {
      // Inside a word such as "nul}" the text needed the rest of a literal.
      std::size_t word = offset;
      while (word > 0 && std::isalpha(static_cast<unsigned char>(text_[word - 1]))) --word;
      // In nul} the walk goes back from offset 3 to the n at 0 and gives "expected ident"; in [x]
      // it does not move and gives "expected value".
      const char first = text_[word];
      message = (word < offset && (first == 'n' || first == 't' || first == 'f')) ? "expected ident" : "expected value";
    } else {
      const char before = last_significant_before(text_, offset);
      if (context == "value") {
        message = (stopped_at == ']' && before == ',') ? "trailing comma" : "expected value";
      } else if (context == "object key") {
        // {"a":1,} stops at the brace after a comma, while {,} stops at the comma itself and is
        // told that a key must be a string.
        message = (stopped_at == '}' && before == ',') ? "trailing comma" : "key must be a string";
      } else if (context == "object separator") {
        message = "expected `:`";
      } else if (context == "object") {
        message = "expected `,` or `}`";
      } else {
        message = "expected `,` or `]`";
      }
    }
    fail(with_position(text_, message, offset, at_end));
    return false;
  }

  // Moves the tree and the error out, so the builder is spent afterwards; the && makes the caller
  // say so with std::move.
  JsonDocument finish() && {
    JsonDocument document;
    document.root = std::move(root_);
    document.syntax_error = std::move(error_);
    document.error_after_root = error_after_root_;
    return document;
  }

  // The text was refused before parsing began.
  void refuse(std::string message) { fail(std::move(message)); }

 private:
  // Puts a value, or a new empty container, in its place: the root when nothing is open, otherwise
  // the end of the innermost container. In an object the pending key is used up here, so key()
  // must have come first.
  bool add(JsonNode node) {
    if (open_.empty()) {
      root_ = std::move(node);
      root_done_ = true;
      return true;
    }
    JsonNode& top = *open_.back();
    if (auto* array = std::get_if<JsonArray>(&top.storage)) {
      array->items.push_back(std::move(node));
    } else {
      auto& object = std::get<JsonObject>(top.storage);
      object.members.emplace_back(std::move(pending_key_), std::move(node));
      key_pending_ = false;
    }
    return true;
  }

  // Meant for the moment right after add, when the innermost container has at least one element.
  // It gives the address where the node now lives.
  JsonNode* last_added() {
    if (open_.empty()) return &root_;
    JsonNode& top = *open_.back();
    if (auto* array = std::get_if<JsonArray>(&top.storage)) return &array->items.back();
    return &std::get<JsonObject>(top.storage).members.back().second;
  }

  bool open(JsonNode container) {
    if (open_.size() + 1 > kJsonMaxDepth) {
      // opened_ counts the closed containers too, so it finds the right bracket where the depth
      // alone would not: the third bracket of [[],[ is looked up as 2 + 1, though only one
      // container is open.
      fail(with_position(text_, kTooDeepMessage, offset_of_container(text_, opened_ + 1), false));
      return false;
    }
    ++opened_;
    const bool is_root = open_.empty();
    add(std::move(container));
    // add has just marked the root as done, but a container root is done only when close empties
    // open_.
    if (is_root) root_done_ = false;
    open_.push_back(last_added());
    return true;
  }

  bool close() {
    open_.pop_back();
    if (open_.empty()) root_done_ = true;
    return true;
  }

  // Marks where the text broke: every open container, and the slot of a
  // value that was never read.
  void fail(std::string message) {
    // Only the first failure is kept; its marks are already in the tree.
    if (error_) return;
    error_ = JsonError{JsonErrorKind::Syntax, std::move(message)};
    if (open_.empty()) {
      // A root that was read completely gets no broken mark, so its value stays usable beside the
      // error.
      if (root_done_) {
        error_after_root_ = true;
      } else {
        root_ = JsonNode{JsonBroken{}};
      }
      return;
    }
    // The text {"a": leaves a key without a value, so member a is added as a broken node. In
    // {"a":[1, the key was used up when the array was added, and the flags on the array and the
    // object show the break.
    if (key_pending_) add(JsonNode{JsonBroken{}});
    for (JsonNode* container : open_) {
      if (auto* array = std::get_if<JsonArray>(&container->storage)) {
        array->broken = true;
      } else {
        std::get<JsonObject>(container->storage).broken = true;
      }
    }
  }

  std::string_view text_;
  JsonNode root_{JsonBroken{}};
  bool root_done_ = false;
  std::vector<JsonNode*> open_;
  std::size_t opened_ = 0;
  std::string pending_key_;
  bool key_pending_ = false;
  std::optional<JsonError> error_;
  bool error_after_root_ = false;
};

// Assignment through operator[] replaces an earlier value, so the last of a repeated key stays.
void insert_member(nlohmann::json& object, const std::string& key, nlohmann::json value) {
  object[key] = std::move(value);
}

// Texts up to this size are read with the thread's own parser, which keeps
// its buffers for the next text; a larger one gets a parser of its own, so
// that no thread holds on to the room a rare large text took.
constexpr std::size_t kKeptParserTextBytes = 1 << 20;

// The generic value of a well-formed text, with the reading tree's rules (a
// non-negative integer is unsigned; of a repeated key the later value is
// kept; the nesting limit). False at the first thing it does not take, and
// the tree's reading then words the refusal.
bool value_of_element(simdjson::dom::element element, std::size_t depth, nlohmann::json& value) {
  switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
      // `depth` is the number of containers around this one. The root gets 0, the 127th nested
      // container gets 126 and is taken, and the 128th gets 127 and is refused, as in
      // TreeBuilder::open. The check also bounds the recursion here.
      if (depth + 1 > kJsonMaxDepth) return false;
      value = nlohmann::json::array();
      const simdjson::dom::array items = element.get_array().value_unsafe();
      for (const simdjson::dom::element item : items) {
        nlohmann::json read;
        if (!value_of_element(item, depth + 1, read)) return false;
        value.push_back(std::move(read));
      }
      return true;
    }
    case simdjson::dom::element_type::OBJECT: {
      if (depth + 1 > kJsonMaxDepth) return false;
      value = nlohmann::json::object();
      const simdjson::dom::object members = element.get_object().value_unsafe();
      for (const simdjson::dom::key_value_pair member : members) {
        nlohmann::json read;
        if (!value_of_element(member.value, depth + 1, read)) return false;
        value[std::string(member.key)] = std::move(read);
      }
      return true;
    }
    case simdjson::dom::element_type::INT64: {
      const std::int64_t integer = element.get_int64().value_unsafe();
      // simdjson gives 5 as INT64; it is stored as unsigned here so that the value equals the one
      // read through the tree.
      value = integer >= 0 ? nlohmann::json(static_cast<std::uint64_t>(integer)) : nlohmann::json(integer);
      return true;
    }
    case simdjson::dom::element_type::UINT64:
      value = element.get_uint64().value_unsafe();
      return true;
    case simdjson::dom::element_type::DOUBLE:
      value = element.get_double().value_unsafe();
      return true;
    case simdjson::dom::element_type::STRING:
      // Copies the bytes, because the view points into buffers that the parser reuses.
      value = std::string(element.get_string().value_unsafe());
      return true;
    case simdjson::dom::element_type::BOOL:
      value = element.get_bool().value_unsafe();
      return true;
    case simdjson::dom::element_type::NULL_VALUE:
      value = nullptr;
      return true;
  }
  return false;
}

std::optional<nlohmann::json> read_well_formed(simdjson::dom::parser& parser, std::string_view text) {
  simdjson::dom::element root;
  // The last argument lets simdjson copy the text when the padding it needs past the end is not
  // there. An empty result does not prove a malformed text: 18446744073709551616 is one above the
  // uint64 range and refused here, while nlohmann reads it as a floating-point number.
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
  nlohmann::json value;
  if (!value_of_element(root, 0, value)) return std::nullopt;
  return value;
}

// The thread's parser for texts up to kKeptParserTextBytes; what it parsed
// stays valid until its next parse.
simdjson::dom::parser& kept_parser() {
  // One instance per thread needs no lock, but each caller must finish with its elements before
  // anything else on the thread parses.
  thread_local simdjson::dom::parser kept;
  return kept;
}

// Reads a text at the speed of a vectorised parser when it is well-formed.
std::optional<nlohmann::json> read_well_formed(std::string_view text) {
  // A text of 1048576 bytes still uses the kept parser, and one byte more takes the local one.
  // That parser may die on return because the value holds copies.
  if (text.size() > kKeptParserTextBytes) {
    simdjson::dom::parser parser;
    return read_well_formed(parser, text);
  }
  return read_well_formed(kept_parser(), text);
}

}  // namespace

JsonDocument parse_json_document(std::string_view text) {
  TreeBuilder builder(text);
  // nlohmann skips the mark by itself, so it has to be refused before the parser runs; the tree is
  // then a single broken root.
  if (text.starts_with(kByteOrderMark)) {
    builder.refuse(with_position(text, "expected value", 0, false));
    return std::move(builder).finish();
  }
  // The two flags demand that the whole text is consumed and that comments are refused.
  const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                                nlohmann::json::input_format_t::json, true, false);
  // The parser takes a NUL byte for the end of the text. After a whole value
  // it is one more byte that is not white space, so the text is refused.
  if (const std::size_t nul = text.find('\0'); parsed && nul != std::string_view::npos) {
    // A raw NUL inside a string has already failed as a control character, so after a successful
    // parse the first NUL lies behind the root, and the error is recorded as one after the root.
    builder.refuse(with_position(text, "trailing characters", nul, false));
  }
  return std::move(builder).finish();
}

bool json_error_is_too_deep(const JsonError& error) {
  return error.kind == JsonErrorKind::Syntax && error.message.starts_with(kTooDeepMessage);
}

JsonResult<nlohmann::json> parse_json_value(std::string_view text) {
  // A byte-order mark is refused, though the vectorised parser passes over it.
  if (!text.starts_with(kByteOrderMark)) {
    if (std::optional<nlohmann::json> value = read_well_formed(text)) return std::move(*value);
  }
  // Reached for malformed text, for nesting that is too deep and for numbers simdjson does not
  // take. This second parse either supplies the value or words the error.
  JsonDocument document = parse_json_document(text);
  if (document.syntax_error) return std::unexpected(*document.syntax_error);
  return json_value_from_node(document.root, nullptr);
}

JsonResult<JsonBox> parse_json_box(std::string_view text) {
  JsonResult<nlohmann::json> parsed = parse_json_value(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return JsonBox(std::move(*parsed));
}

bool json_text_member_is_empty_array(std::string_view text, std::string_view key) {
  // A text above the kept parser's size answers false unread, so false does not tell a caller that
  // the member has elements.
  if (text.starts_with(kByteOrderMark) || text.size() > kKeptParserTextBytes) return false;
  simdjson::dom::element root;
  if (kept_parser().parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return false;
  simdjson::dom::object members;
  if (root.get_object().get(members) != simdjson::SUCCESS) return false;
  // Of a repeated key the later value counts, as parse_json_value keeps it.
  bool empty = false;
  for (const simdjson::dom::key_value_pair member : members) {
    if (member.key != key) continue;
    simdjson::dom::array items;
    // Each match overwrites the last answer: {"a":[],"a":[1]} gives false for a, and so does a
    // later value that is no array.
    empty = member.value.get_array().get(items) == simdjson::SUCCESS && items.size() == 0;
  }
  return empty;
}

JsonNode json_node_from_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return JsonNode{JsonNull{}};
    case nlohmann::json::value_t::boolean:
      return JsonNode{value.get_ref<const bool&>()};
    case nlohmann::json::value_t::number_unsigned:
      return JsonNode{value.get_ref<const std::uint64_t&>()};
    case nlohmann::json::value_t::number_integer: {
      const std::int64_t integer = value.get_ref<const std::int64_t&>();
      // A value built in code may hold 5 as a signed integer; it becomes unsigned here, like a
      // parsed one.
      if (integer >= 0) return JsonNode{static_cast<std::uint64_t>(integer)};
      return JsonNode{integer};
    }
    case nlohmann::json::value_t::number_float:
      return JsonNode{value.get_ref<const double&>()};
    case nlohmann::json::value_t::string:
      return JsonNode{value.get_ref<const std::string&>()};
    case nlohmann::json::value_t::array: {
      JsonArray array;
      array.items.reserve(value.size());
      for (const auto& item : value) array.items.push_back(json_node_from_value(item));
      return JsonNode{std::move(array)};
    }
    case nlohmann::json::value_t::object: {
      JsonObject object;
      object.members.reserve(value.size());
      for (const auto& [key, member] : value.items()) object.members.emplace_back(key, json_node_from_value(member));
      return JsonNode{std::move(object)};
    }
    case nlohmann::json::value_t::binary:
      break;
  }
  return JsonNode{JsonNull{}};
}

JsonResult<nlohmann::json> json_value_from_node(const JsonNode& node, const JsonError* syntax_error) {
  // In a parsed tree the outermost node already shows a break anywhere inside. Without a syntax
  // error to hand on, the fallback sentence carries no position.
  if (node.is_broken()) {
    return std::unexpected(syntax_error != nullptr ? *syntax_error
                                                   : JsonError{JsonErrorKind::Syntax, "EOF while parsing a value"});
  }
  const auto& storage = node.storage;
  switch (node.kind()) {
    case JsonNode::Kind::Null:
    case JsonNode::Kind::Broken:
      return nlohmann::json(nullptr);
    case JsonNode::Kind::Bool:
      return nlohmann::json(std::get<bool>(storage));
    case JsonNode::Kind::Unsigned:
      return nlohmann::json(std::get<std::uint64_t>(storage));
    case JsonNode::Kind::Signed:
      return nlohmann::json(std::get<std::int64_t>(storage));
    case JsonNode::Kind::Float:
      return nlohmann::json(std::get<double>(storage));
    case JsonNode::Kind::String:
      return nlohmann::json(std::get<std::string>(storage));
    case JsonNode::Kind::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (const auto& item : std::get<JsonArray>(storage).items) {
        auto value = json_value_from_node(item, syntax_error);
        if (!value) return value;
        array.push_back(std::move(*value));
      }
      return array;
    }
    case JsonNode::Kind::Object: {
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, member] : std::get<JsonObject>(storage).members) {
        auto value = json_value_from_node(member, syntax_error);
        if (!value) return value;
        // Members arrive in document order, so {"a":1,"a":2} ends with 2.
        insert_member(object, key, std::move(*value));
      }
      return object;
    }
  }
  return nlohmann::json(nullptr);
}

}  // namespace kelvra::core
