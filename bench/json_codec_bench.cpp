// Reading and writing a stored record of about 100 KiB (a list of records
// with nested tagged values) through the codec layer, next to a plain
// nlohmann parse and dump of the same text in the same run.

#include <benchmark/benchmark.h>

#include "core/json/codec_value.h"

namespace kelvra::core::bench {

struct Corner {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
struct Circle {
  std::uint32_t radius = 0;
  std::string label;
};
struct Polygon {
  std::vector<Corner> corners;
  // May be empty, unlike the label of a circle; the sample sets it on every polygon, so the empty
  // case is not measured.
  std::optional<std::string> label;
};
// Inherits the variant's constructors, so a Circle or a Polygon converts to it directly. A default
// Shape holds an empty Circle, the first alternative.
struct Shape : std::variant<Circle, Polygon> {
  using variant::variant;
};
struct Entry {
  std::string id;
  std::int64_t revision = 0;
  double weight = 0;
  Shape shape;
  std::vector<std::string> tags;
};
struct Document {
  std::string notebook_id;
  std::vector<Entry> entries;
};

// The table is a local static: built on the first call and returned by reference from then on, so
// later reads and writes do not pay for it again.
const JsonRecord<Corner>& json_record(JsonType<Corner>) {
  static const JsonRecord<Corner> record("Corner", JsonUnknownKeys::Refuse,
                                         {json_field<&Corner::x>("x"), json_field<&Corner::y>("y")});
  return record;
}
const JsonTaggedFamily<Shape>& json_tagged(JsonType<Shape>) {
  static const JsonTaggedFamily<Shape> family(
      "Shape", {json_variant("circle", "Circle", JsonUnknownKeys::Refuse,
                             {json_field<&Circle::radius>("radius"), json_field<&Circle::label>("label")}),
                json_variant("polygon", "Polygon", JsonUnknownKeys::Refuse,
                             {json_field<&Polygon::corners>("corners"), json_field<&Polygon::label>("label")})});
  return family;
}
// Skips unknown keys where Corner and the shapes refuse them. The sample is written from these
// same tables, so it holds no unknown key and neither path is timed.
const JsonRecord<Entry>& json_record(JsonType<Entry>) {
  static const JsonRecord<Entry> record(
      "Entry", JsonUnknownKeys::Skip,
      {json_field<&Entry::id>("id"), json_field<&Entry::revision>("revision"), json_field<&Entry::weight>("weight"),
       json_field<&Entry::shape>("shape"), json_field<&Entry::tags>("tags")});
  return record;
}
// The JSON key is given apart from the member, so notebook_id is stored as "notebookId" and
// renaming the member leaves the text unchanged.
const JsonRecord<Document>& json_record(JsonType<Document>) {
  static const JsonRecord<Document> record(
      "Document", JsonUnknownKeys::Skip,
      {json_field<&Document::notebook_id>("notebookId"), json_field<&Document::entries>("entries")});
  return record;
}

std::string sample_text() {
  Document document;
  document.notebook_id = "notebook-1";
  // Each pass adds one entry, so i runs from 0 to 499: 250 circles at even i and 250 polygons at
  // odd i.
  for (int i = 0; document.entries.size() < 500; ++i) {
    Entry entry;
    entry.id = "entry-" + std::to_string(i);
    entry.revision = i * 7;
    // Mostly fractions with no short decimal form, such as 1/3 at i = 1, so number printing and
    // parsing do real work.
    entry.weight = i / 3.0;
    if (i % 2 == 0) {
      // The inner quotes make the writer escape and the reader unescape: i = 2 gives the label
      // circle "2".
      entry.shape = Circle{static_cast<std::uint32_t>(i), "circle \"" + std::to_string(i) + "\""};
    } else {
      Polygon polygon;
      // At i = 1 the corners run from (1, 0) to (6, -5), which brings in negative numbers.
      for (int k = 0; k < 6; ++k) polygon.corners.push_back({i + k, -k});
      polygon.label = "polygon é";
      entry.shape = std::move(polygon);
    }
    entry.tags = {"alpha", "beta", "gamma"};
    document.entries.push_back(std::move(entry));
  }
  return write_json_text(document).value();
}

// Made once and kept, so every benchmark here works on the same bytes.
const std::string& text() {
  static const std::string text = sample_text();
  return text;
}

void BM_NlohmannParseAndDump(benchmark::State& state) {
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text());
    std::string out = value.dump();
    benchmark::DoNotOptimize(out);
  }
  // Counts the text once per pass although it is both read and written; the other benchmarks count
  // the same way, so their rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_NlohmannParseAndDump);

void BM_CodecReadAndWriteText(benchmark::State& state) {
  for (auto _ : state) {
    auto document = read_json_text<Document>(text());
    std::string out = write_json_text(*document).value();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_CodecReadAndWriteText);

// The document is destroyed at the end of each pass, so freeing its entries is timed too.
void BM_CodecRead(benchmark::State& state) {
  for (auto _ : state) {
    auto document = read_json_text<Document>(text());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_CodecRead);

void BM_CodecWriteText(benchmark::State& state) {
  // Read before the loop, so only writing is timed.
  const Document document = read_json_text<Document>(text()).value();
  for (auto _ : state) {
    std::string out = write_json_text(document).value();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_CodecWriteText);

// Builds a JSON value first and then prints it; set against BM_CodecWriteText, it shows what the
// step in between costs.
void BM_CodecWriteValuePrinted(benchmark::State& state) {
  const Document document = read_json_text<Document>(text()).value();
  for (auto _ : state) {
    std::string out = print_json_value(write_json_value(document));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_CodecWriteValuePrinted);

}  // namespace kelvra::core::bench
