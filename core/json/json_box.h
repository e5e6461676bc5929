#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include <nlohmann/json_fwd.hpp>

// The element of the library's braced lists, declared as the library does.
NLOHMANN_JSON_NAMESPACE_BEGIN
namespace detail {
template <typename BasicJsonType>
class json_ref;
}  // namespace detail
NLOHMANN_JSON_NAMESPACE_END

namespace kelvra::core {

// A JSON value kept out of line. A record that holds a generic value names
// a box in its place, so that the header declaring the record needs only
// the JSON library's declarations; a file that looks into the value includes
// the library itself. A box copies, moves and compares as the value it
// holds, and the codec reads and writes it as that value. An empty box holds
// null and takes no allocation until it is written through.
//
// Copies share one value until either is written through: copying a judged
// working (its marks and their witnesses, steps and slips) then copies no
// JSON at all. A box handed out for writing keeps its value to itself from
// then on, so a copy made while such a reference may still be held is a
// copy of the value, and the reference never writes into another box.
class JsonBox {
 public:
  JsonBox() noexcept = default;
  // Not explicit: a box stands wherever the value stood.
  JsonBox(const nlohmann::json& value);
  JsonBox(nlohmann::json&& value);
  JsonBox(const char* text);  // a string
  // A braced list, read as the library reads one: {{"id", 1}} is an object.
  JsonBox(std::initializer_list<nlohmann::detail::json_ref<nlohmann::json>> list);
  // Null: nullptr itself, so that a literal 0 is refused rather than taken for null.
  template <std::same_as<std::nullptr_t> Null>
  JsonBox(Null) noexcept {}
  JsonBox(const JsonBox& other);
  JsonBox(JsonBox&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  JsonBox& operator=(const JsonBox& other);
  JsonBox& operator=(JsonBox&& other) noexcept;
  ~JsonBox();

  // An empty object, where a member is an object when not given.
  static JsonBox object();

  const nlohmann::json& operator*() const;
  nlohmann::json& operator*();
  const nlohmann::json* operator->() const { return &**this; }
  nlohmann::json* operator->() { return &**this; }
  // Read wherever the value itself is asked for.
  operator const nlohmann::json&() const { return **this; }

  // As the value's own empty(): null or an empty container. The codec's
  // rule that leaves an empty field out asks this.
  bool empty() const;

  friend bool operator==(const JsonBox& a, const JsonBox& b);
  friend bool operator==(const JsonBox& a, const nlohmann::json& b);

 private:
  // The value with the count of the boxes that hold it.
  struct Shared;

  // Lets go of the value, freeing it with its last holder.
  void release() noexcept;

  // Held with other boxes, or by this one alone; a plain pointer, so that
  // making and moving a box compile without the value's type (a smart
  // pointer's deleter would need it).
  Shared* value_ = nullptr;
};

}  // namespace kelvra::core
