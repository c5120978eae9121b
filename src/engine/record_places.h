#pragma once
// Where a dialogue record's parts stand in its file, and the reader's passes
// over a record's text that keep track of it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/source_span.h"

namespace quorrin {

// Where a record's fields, their comma-separated items and the items'
// blank-separated words stand in the file, as the reader took them apart:
// the blanks, tabs and line breaks it drops are left out at the ends. An item runs
// from its first to its last byte the reader kept, so a comment inside it
// lies within its span. Items are those the walk reads (runs between
// commas, the ones past the walk's limit included); an item of blanks only
// has an empty span at its first blank and no words. An empty field's span
// is empty at its closing brace.
struct ItemPlace {
  SourceSpan span;
  std::uint32_t first_word = 0;  // in RecordPlace::words
  std::uint32_t word_count = 0;
};
struct FieldPlace {
  SourceSpan span;
  // Everything from just after its opening brace to its closing brace.
  SourceSpan between;
  std::uint32_t first_item = 0;  // in RecordPlace::items
  std::uint32_t item_count = 0;
};
struct RecordPlace {
  std::vector<FieldPlace> fields;  // as many as the record was read with
  std::vector<ItemPlace> items;    // the items of every field, field after field
  std::vector<SourceSpan> words;   // the words of every item, item after item

  std::span<const ItemPlace> Items(const FieldPlace& field) const {
    return {items.data() + field.first_item, field.item_count};
  }
  std::span<const SourceSpan> Words(const ItemPlace& item) const {
    return {words.data() + item.first_word, item.word_count};
  }
};

// A record's text with where each of its bytes stands in the file. The
// passes below keep the places of the bytes they keep; a byte a pass puts in
// has none (kInserted).
inline constexpr std::size_t kInserted = static_cast<std::size_t>(-1);

struct PlacedText {
  std::string& text;
  std::vector<std::size_t>& at;
};

// Leaves out every `byte`, in place.
void DropPlaced(PlacedText placed, char byte);

// Takes the blanks out that stand right inside or after a brace: one blank
// after an opening brace, one before a closing brace and one after it
// ("{ a }  {" reads "{a} {"). The same as replacing "{ " by "{", then " }"
// by "}", then "} " by "}", in one pass and in place.
void TightenBraces(PlacedText placed);

// Puts a blank, with no place, into every empty field: "{}" reads "{ }".
void OpenEmptyFields(PlacedText placed);

// Where the fields, items and words of a parsed record's text stand. The
// text is the one the fields are taken from: fields between braces, items
// between commas, words between blanks, as the walk splits them.
void PlaceOf(const PlacedText& placed, RecordPlace& place);

}  // namespace quorrin
