#include "core/data/cell_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/data/exact_number.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

std::strong_ordering as_ordering(int compared) {
  return compared < 0 ? std::strong_ordering::less
                      : (compared > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// Where a value stands among the others when they are not comparable: its
// key text decides, and key texts of different variants already differ in
// their first byte ("b", "c", "missing", "n", "t", "unsupported"), so the
// rank of the variant stands in for the text.
int cell_order_rank(const CellValue& value) {
  using namespace cell_value;
  if (std::holds_alternative<Boolean>(value)) return 0;
  if (std::holds_alternative<Categorical>(value)) return 1;
  if (std::holds_alternative<Missing>(value)) return 2;
  if (std::holds_alternative<Numeric>(value)) return 3;
  if (std::holds_alternative<Text>(value)) return 4;
  return 5;  // invalid
}

constexpr int kAbsentCellRank = 2;  // sorted as a missing value

// The order of two cells of the sort column; null for a row without one.
std::strong_ordering compare_cells_for_order(const CellValue* a, const CellValue* b) {
  const int rank_a = a != nullptr ? cell_order_rank(*a) : kAbsentCellRank;
  const int rank_b = b != nullptr ? cell_order_rank(*b) : kAbsentCellRank;
  if (rank_a != rank_b) return rank_a <=> rank_b;
  if (a == nullptr || b == nullptr) return std::strong_ordering::equal;
  switch (data_compare_cell_values(*a, *b)) {
    case CellComparison::Less:
      return std::strong_ordering::less;
    case CellComparison::Greater:
      return std::strong_ordering::greater;
    case CellComparison::Equal:
    case CellComparison::NotComparable:  // two missing or two invalid values: equal key texts
      break;
  }
  return std::strong_ordering::equal;
}

// The most cells of a row looked through in order for one of them, rather
// than searched for in its tree.
constexpr std::size_t kRowCellWalkLimit = 4;

// The byte-wise order of two column ids, as std::string compares them.
// Column ids are short and differ within their first bytes, so a loop
// decides sooner than a call to memcmp.
int compare_column_ids(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = 0; at < common; ++at) {
    if (a[at] != b[at]) return static_cast<unsigned char>(a[at]) < static_cast<unsigned char>(b[at]) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool row_order_less(const Row& a, const CellValue* a_cell, const Row& b, const CellValue* b_cell) {
  const auto order = compare_cells_for_order(a_cell, b_cell);
  if (order != 0) return order < 0;
  return a.id < b.id;
}

}  // namespace

const CellValue* data_row_cell_value(const Row& row, std::string_view column_id) {
  // A row of few cells is looked through in order, the ids compared in
  // place, where a search of its tree compares each of them twice through
  // a call.
  if (row.cells.size() <= kRowCellWalkLimit) {
    for (const auto& [id, cell] : row.cells) {
      const int order = compare_column_ids(id, column_id);
      if (order == 0) return &cell.value;
      if (order > 0) break;
    }
    return nullptr;
  }
  const auto found = row.cells.find(std::string(column_id));
  return found != row.cells.end() ? &found->second.value : nullptr;
}

namespace {

// The decimal text of an integer, written in place.
void append_cell_key_integer(std::string& out, const mpz_class& integer) {
  // Most numbers of a table fit a machine word, written without GMP's
  // conversion, which a frequency table would pay for every row.
  if (mpz_fits_slong_p(integer.get_mpz_t()) != 0) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, mpz_get_si(integer.get_mpz_t())).ptr);
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + mpz_sizeinbase(integer.get_mpz_t(), 10) + 2);  // room for a sign and the terminator
  mpz_get_str(out.data() + at, 10, integer.get_mpz_t());
  out.resize(at + std::char_traits<char>::length(out.data() + at));
}

// Room for "n:", a sign, a limb's 20 digits, "/" and another limb's digits.
constexpr std::size_t kOneLimbKeyBytes = 2 + 1 + 20 + 1 + 20;

// Writes at `at` the digits of an integer of at most one limb, its sign
// first; answers the end of what it wrote.
char* write_one_limb_integer(char* at, char* end, mpz_srcptr integer) {
  if (mpz_sgn(integer) < 0) *at++ = '-';
  return std::to_chars(at, end, static_cast<std::uint64_t>(mpz_getlimbn(integer, 0))).ptr;
}

void append_number_key_text(std::string& out, const mpq_class& exact) {
  mpz_srcptr numerator = exact.get_num_mpz_t();
  mpz_srcptr denominator = exact.get_den_mpz_t();
  // A table's numbers are mostly of one limb over one limb: their key is
  // written in one piece, without a call into GMP for each part. The
  // denominator is positive, so one limb holding 1 is exactly 1.
  if (mpz_size(numerator) <= 1 && mpz_size(denominator) == 1) {
    char text[kOneLimbKeyBytes];
    char* const end = text + sizeof text;
    char* at = write_one_limb_integer(text + 2, end, numerator);
    text[0] = 'n';
    text[1] = ':';
    if (mpz_getlimbn(denominator, 0) != 1) {
      *at++ = '/';
      at = write_one_limb_integer(at, end, denominator);
    }
    out.append(text, static_cast<std::size_t>(at - text));
    return;
  }
  out += "n:";
  append_cell_key_integer(out, exact.get_num());
  if (exact.get_den() != 1) {
    out += '/';
    append_cell_key_integer(out, exact.get_den());
  }
}

}  // namespace

std::string data_number_key_text(const mpq_class& number) {
  std::string key;
  append_number_key_text(key, number);
  return key;
}

void data_append_cell_key_text(std::string& out, const CellValue& value) {
  using namespace cell_value;
  if (const auto* number = std::get_if<Numeric>(&value)) {
    append_number_key_text(out, number->value.value);
  } else if (const auto* category = std::get_if<Categorical>(&value)) {
    out += "c:";
    out += category->value;
  } else if (const auto* truth = std::get_if<Boolean>(&value)) {
    out += truth->value ? "b:true" : "b:false";
  } else if (const auto* text = std::get_if<Text>(&value)) {
    out += "t:";
    out += text->value;
  } else if (std::holds_alternative<Missing>(value)) {
    out += "missing";
  } else {
    out += "unsupported";
  }
}

std::string data_cell_key_text(const CellValue& value) {
  std::string key;
  data_append_cell_key_text(key, value);
  return key;
}

// Kept from the optimiser's view of its callers: GCC 12 takes a function of
// nothing but prefetches for one without effect and drops the calls.
[[gnu::noipa]] void data_prefetch_row_cells_ahead(std::span<const Row* const> rows, std::size_t index) {
  if (index + kRowPrefetchDistance >= rows.size()) return;
  const Row& row = *rows[index + kRowPrefetchDistance];
  if (row.cells.empty()) return;
  constexpr std::ptrdiff_t kCacheLineBytes = 64;
  constexpr auto kWindow = static_cast<std::ptrdiff_t>(kRowPrefetchBytes);
  // Addresses as integers: the window reaches past the cell, which no
  // pointer arithmetic may do; a prefetch of any address is harmless.
  const auto first = reinterpret_cast<std::uintptr_t>(&*row.cells.begin());
  for (std::ptrdiff_t offset = -kWindow; offset < kWindow; offset += kCacheLineBytes) {
    __builtin_prefetch(reinterpret_cast<const void*>(first + static_cast<std::uintptr_t>(offset)));
  }
}

namespace {

// The values whose key texts are one fixed word have one class each; a
// missing value and an absent cell share "missing".
enum class CellKeyClass { Number, Category, Truth, Text, Missing, Unsupported };

CellKeyClass cell_key_class(const CellValue* value) {
  using namespace cell_value;
  if (value == nullptr || std::holds_alternative<Missing>(*value)) return CellKeyClass::Missing;
  if (std::holds_alternative<Numeric>(*value)) return CellKeyClass::Number;
  if (std::holds_alternative<Categorical>(*value)) return CellKeyClass::Category;
  if (std::holds_alternative<Boolean>(*value)) return CellKeyClass::Truth;
  if (std::holds_alternative<Text>(*value)) return CellKeyClass::Text;
  return CellKeyClass::Unsupported;
}

std::uint64_t mix_key_hash(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::uint64_t key_bytes_hash(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// One limb spread over every bit of the hash (SplitMix64's finaliser): most
// numbers of a table fit one limb, and hashing it as bytes cost a call into
// the byte hash for each cell.
std::uint64_t key_limb_hash(std::uint64_t limb) {
  limb = (limb ^ (limb >> 30)) * 0xbf58476d1ce4e5b9ULL;
  limb = (limb ^ (limb >> 27)) * 0x94d049bb133111ebULL;
  return limb ^ (limb >> 31);
}

// An integer by its sign and limbs: a reduced rational has one form, so
// equal values give equal limbs.
std::uint64_t key_integer_hash(std::uint64_t seed, mpz_srcptr integer) {
  const mp_limb_t* limbs = mpz_limbs_read(integer);
  seed = mix_key_hash(seed, static_cast<std::uint64_t>(mpz_sgn(integer) + 1));
  for (std::size_t limb = 0; limb < mpz_size(integer); ++limb) {
    seed = mix_key_hash(seed, key_limb_hash(static_cast<std::uint64_t>(limbs[limb])));
  }
  return seed;
}

}  // namespace

bool data_cell_keys_equal(const CellValue* a, const CellValue* b) {
  using namespace cell_value;
  const CellKeyClass key_class = cell_key_class(a);
  if (key_class != cell_key_class(b)) return false;
  switch (key_class) {
    case CellKeyClass::Number:
      // Reduced values: the key texts agree exactly when the values do.
      return std::get<Numeric>(*a).value == std::get<Numeric>(*b).value;
    case CellKeyClass::Category:
      return std::get<Categorical>(*a).value == std::get<Categorical>(*b).value;
    case CellKeyClass::Truth:
      return std::get<Boolean>(*a).value == std::get<Boolean>(*b).value;
    case CellKeyClass::Text:
      return std::get<Text>(*a).value == std::get<Text>(*b).value;
    case CellKeyClass::Missing:
    case CellKeyClass::Unsupported:
      break;
  }
  return true;
}

DataSmallNumberKey data_small_number_key(const CellValue* value) {
  const auto* number = value != nullptr ? std::get_if<cell_value::Numeric>(value) : nullptr;
  if (number == nullptr) return {};
  mpz_srcptr numerator = number->value.value.get_num_mpz_t();
  mpz_srcptr denominator = number->value.value.get_den_mpz_t();
  if (mpz_size(numerator) > 1 || mpz_size(denominator) != 1) return {};
  return {mpz_getlimbn(numerator, 0), mpz_getlimbn(denominator, 0), mpz_sgn(numerator)};
}

bool data_cell_keys_equal(const CellValue* a, const DataSmallNumberKey& a_small, const CellValue* b,
                          const DataSmallNumberKey& b_small) {
  if (a_small.denominator != 0 || b_small.denominator != 0) return a_small == b_small;
  return data_cell_keys_equal(a, b);
}

bool data_small_number_less(const DataSmallNumberKey& a, const DataSmallNumberKey& b) {
  if (a.sign != b.sign) return a.sign < b.sign;
  // Positive denominators: a/b against c/d is ad against cb, which two
  // limbs' product holds exactly; negative numbers order the other way.
  __extension__ using WideProduct = unsigned __int128;
  const WideProduct left = static_cast<WideProduct>(a.numerator) * b.denominator;
  const WideProduct right = static_cast<WideProduct>(b.numerator) * a.denominator;
  return a.sign < 0 ? right < left : left < right;
}

std::uint64_t data_cell_key_hash(const CellValue* value, std::uint64_t seed) {
  using namespace cell_value;
  const CellKeyClass key_class = cell_key_class(value);
  seed = mix_key_hash(seed, static_cast<std::uint64_t>(key_class) + 1);
  switch (key_class) {
    case CellKeyClass::Number: {
      const mpq_class& exact = std::get<Numeric>(*value).value.value;
      return key_integer_hash(key_integer_hash(seed, exact.get_num_mpz_t()), exact.get_den_mpz_t());
    }
    case CellKeyClass::Category:
      return mix_key_hash(seed, key_bytes_hash(std::get<Categorical>(*value).value));
    case CellKeyClass::Truth:
      return mix_key_hash(seed, std::get<Boolean>(*value).value ? 1 : 0);
    case CellKeyClass::Text:
      return mix_key_hash(seed, key_bytes_hash(std::get<Text>(*value).value));
    case CellKeyClass::Missing:
    case CellKeyClass::Unsupported:
      break;
  }
  return seed;
}

DataCellKey data_cell_key(const CellValue* value) {
  DataCellKey key{0, data_small_number_key(value)};
  if (key.small.denominator == 0) {
    key.hash = data_cell_key_hash(value, 0);
    return key;
  }
  // As data_cell_key_hash hashes the number: each integer by its sign, then
  // its limbs, of which a zero numerator has none and a denominator one.
  std::uint64_t seed = mix_key_hash(0, static_cast<std::uint64_t>(CellKeyClass::Number) + 1);
  seed = mix_key_hash(seed, static_cast<std::uint64_t>(key.small.sign + 1));
  if (key.small.sign != 0) seed = mix_key_hash(seed, key_limb_hash(static_cast<std::uint64_t>(key.small.numerator)));
  seed = mix_key_hash(seed, 2);
  key.hash = mix_key_hash(seed, key_limb_hash(static_cast<std::uint64_t>(key.small.denominator)));
  return key;
}

DataRowCellGatherer::DataRowCellGatherer(const std::vector<std::string_view>& column_ids) {
  sorted_ids_.reserve(column_ids.size());
  for (std::size_t place = 0; place < column_ids.size(); ++place) {
    sorted_ids_.emplace_back(std::string(column_ids[place]), place);
  }
  std::sort(sorted_ids_.begin(), sorted_ids_.end());
}

template <typename Take, typename Out>
void DataRowCellGatherer::gather_each(const Row& row, Take take, Out** out) const {
  auto cell = row.cells.begin();
  for (const auto& [id, place] : sorted_ids_) {
    int order = -1;
    while (cell != row.cells.end() && (order = compare_column_ids(cell->first, id)) < 0) ++cell;
    out[place] = cell != row.cells.end() && order == 0 ? take(cell->second) : nullptr;
  }
}

void DataRowCellGatherer::gather(const Row& row, const CellValue** out) const {
  gather_each(
      row, [](const Cell& cell) { return &cell.value; }, out);
}

void DataRowCellGatherer::gather(const Row& row, const Cell** out) const {
  gather_each(
      row, [](const Cell& cell) { return &cell; }, out);
}

CellComparison data_compare_cell_values(const CellValue& a, const CellValue& b) {
  using namespace cell_value;
  const auto from = [](std::strong_ordering order) {
    return order < 0 ? CellComparison::Less : (order > 0 ? CellComparison::Greater : CellComparison::Equal);
  };
  if (a.index() != b.index()) return CellComparison::NotComparable;
  if (const auto* number = std::get_if<Numeric>(&a)) {
    return from(as_ordering(cmp(number->value.value, std::get<Numeric>(b).value.value)));
  }
  if (const auto* truth = std::get_if<Boolean>(&a)) return from(truth->value <=> std::get<Boolean>(b).value);
  if (const auto* category = std::get_if<Categorical>(&a)) {
    return from(category->value <=> std::get<Categorical>(b).value);
  }
  if (const auto* text = std::get_if<Text>(&a)) return from(text->value <=> std::get<Text>(b).value);
  return CellComparison::NotComparable;
}

bool data_row_less(std::string_view column_id, const Row& a, const Row& b) {
  return row_order_less(a, data_row_cell_value(a, column_id), b, data_row_cell_value(b, column_id));
}

void data_sort_rows(std::vector<const Row*>& rows, std::string_view column_id) {
  struct Entry {
    const Row* row;
    const CellValue* cell;
    double hint;  // a number's order hint; NaN for any other cell
  };
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (const Row* row : rows) {
    const CellValue* cell = data_row_cell_value(*row, column_id);
    const auto* number = cell != nullptr ? std::get_if<cell_value::Numeric>(cell) : nullptr;
    entries.push_back({row, cell, number != nullptr ? data_order_hint(number->value.value) : std::nan("")});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Two numbers whose hints differ are ordered by them, as their values are.
    if (const int order = data_compare_order_hints(a.hint, b.hint); order != 0) return order < 0;
    return row_order_less(*a.row, a.cell, *b.row, b.cell);
  });
  for (std::size_t at = 0; at < entries.size(); ++at) rows[at] = entries[at].row;
}

MathOutcome<std::string> data_read_required_text(const nlohmann::json& arguments, std::string_view key) {
  if (const std::string* text = json_text_member(arguments, key)) return *text;
  return std::unexpected(math_error_with_code("invalid_analysis", "Choose " + std::string(key) + "."));
}

}  // namespace kelvra::core::data
