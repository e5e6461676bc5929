#pragma once

// The table the data benchmarks read and analyse: 10,000 records of 10
// fields, just under the 8 MiB a table may hold, as a classroom export at
// the limits would look. The same bytes on every run (a fixed seed and the
// generator's own arithmetic, no library distribution).
//
// Columns, with a header row, comma separated, records ended by "\n":
// - "count": integers from -5,000 to 49,999;
// - "mass": decimals with 3 to 6 places, about 3% blank;
// - "ratio": fractions p/q;
// - "reading": a mantissa with an exponent ("4.75e3", "-1.2E-5");
// - "visits": integers, about 10% blank;
// - "level": decimals, about 5% "NA" and 5% blank;
// - "site": one of 64 codes "s00" ... "s63"; "colour": one of 8 names;
// - "note", "comment": quoted texts of about 380 bytes with commas, line
//   breaks and doubled quotes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra::bench {

inline constexpr std::size_t kDataTableRecords = 10'000;
inline constexpr std::size_t kDataTableSites = 64;
inline constexpr std::string_view kDataTableColours[] = {"red",  "orange", "yellow", "green",
                                                         "blue", "indigo", "violet", "grey"};
inline constexpr std::string_view kDataTableHeader = "count,mass,ratio,reading,visits,level,site,colour,note,comment";

// "s00" ... "s63".
inline std::string data_table_site(std::size_t index) {
  return std::string("s") + static_cast<char>('0' + index / 10) + static_cast<char>('0' + index % 10);
}

namespace data_table_detail {

// SplitMix64: a small generator whose output is fixed by its arithmetic.
struct TableRandom {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, bound) for a benchmark's data.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
};

// A decimal with `places` places after the point, `whole` before it.
inline std::string decimal_text(TableRandom& random, std::int64_t whole_limit, int places) {
  std::string text = std::to_string(random.between(-whole_limit, whole_limit)) + ".";
  for (int place = 0; place < places; ++place) text += static_cast<char>('0' + random.below(10));
  return text;
}

constexpr std::string_view kWords[] = {"sample", "observed", "value",  "station", "morning", "reading", "noted",
                                       "wind",   "north",    "cloudy", "gauge",   "checked", "again",   "student",
                                       "group",  "records",  "late",   "dry",     "field",   "entry"};

// A quoted field of about 380 bytes (340 to 420 of text) with commas, line
// breaks and doubled quotes, written as a delimited table writes it.
inline std::string quoted_text(TableRandom& random) {
  const std::size_t length = 340 + random.below(81);
  std::string text = "\"";
  std::size_t written = 0;
  while (written < length) {
    const std::uint64_t pick = random.below(40);
    std::string word(kWords[random.below(std::size(kWords))]);
    std::string made;
    if (pick == 0) {
      made = "\n";
    } else if (pick == 1) {
      made = "\"\"" + word + "\"\" ";
    } else if (pick < 6) {
      made = word + ", ";
    } else {
      made = word + " ";
    }
    text += made;
    // A doubled quote stands for one byte of the field.
    written += made.size() - (pick == 1 ? 2 : 0);
  }
  text += '"';
  return text;
}

}  // namespace data_table_detail

// The bytes of the table (about 8.2 MB, under the 8 MiB input limit).
inline const std::string& data_table_t() {
  static const std::string made = [] {
    using data_table_detail::TableRandom;
    TableRandom random{20'240'829};
    std::string text(kDataTableHeader);
    text += '\n';
    text.reserve(8'300'000);
    for (std::size_t record = 0; record < kDataTableRecords; ++record) {
      text += std::to_string(random.between(-5'000, 49'999));
      text += ',';
      if (random.below(100) >= 3) {
        text += data_table_detail::decimal_text(random, 999, 3 + static_cast<int>(random.below(4)));
      }
      text += ',';
      text += std::to_string(random.between(-200, 200)) + "/" + std::to_string(random.between(1, 99));
      text += ',';
      text += data_table_detail::decimal_text(random, 9, 1 + static_cast<int>(random.below(3)));
      text += random.below(2) == 0 ? 'e' : 'E';
      text += std::to_string(random.between(-6, 6));
      text += ',';
      if (random.below(10) != 0) text += std::to_string(random.between(0, 400));
      text += ',';
      if (const std::uint64_t pick = random.below(20); pick == 0) {
        text += "NA";
      } else if (pick != 1) {
        text += data_table_detail::decimal_text(random, 99, 3);
      }
      text += ',';
      text += data_table_site(random.below(kDataTableSites));
      text += ',';
      text += kDataTableColours[random.below(std::size(kDataTableColours))];
      text += ',';
      text += data_table_detail::quoted_text(random);
      text += ',';
      text += data_table_detail::quoted_text(random);
      text += '\n';
    }
    return text;
  }();
  return made;
}

}  // namespace kelvra::bench
