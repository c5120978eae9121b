#include "engine/record_places.h"

#include <algorithm>

namespace quorrin {

namespace {

// The span of placed bytes [first, last): from the first to the last byte
// with a place; empty at `fallback` when none has one.
SourceSpan SpanOf(const PlacedText& placed, std::size_t first, std::size_t last, std::size_t fallback) {
  while (first < last && placed.at[first] == kInserted) ++first;
  while (last > first && placed.at[last - 1] == kInserted) --last;
  if (first == last) return {fallback, fallback};
  return {placed.at[first], placed.at[last - 1] + 1};
}

}  // namespace

void DropPlaced(PlacedText placed, char byte) {
  std::string& text = placed.text;
  std::size_t write = text.find(byte);
  if (write == std::string::npos) return;
  for (std::size_t read = write + 1; read < text.size(); ++read) {
    if (text[read] == byte) continue;
    text[write] = text[read];
    placed.at[write] = placed.at[read];
    ++write;
  }
  text.resize(write);
  placed.at.resize(write);
}

void TightenBraces(PlacedText placed) {
  std::string& text = placed.text;
  const std::size_t size = text.size();
  std::size_t write = 0;
  char before = '\0';  // the byte read before this one, kept or not
  for (std::size_t read = 0; read < size; ++read) {
    const char c = text[read];
    const bool dropped =
        c == ' ' && (before == '{' || before == '}' || (read + 1 < size && text[read + 1] == '}'));
    before = c;
    if (dropped) continue;
    text[write] = c;
    placed.at[write] = placed.at[read];
    ++write;
  }
  text.resize(write);
  placed.at.resize(write);
}

void OpenEmptyFields(PlacedText placed) {
  std::string& text = placed.text;
  const std::size_t first_empty = text.find("{}");
  if (first_empty == std::string::npos) return;
  std::size_t empty = 0;
  for (std::size_t hit = first_empty; hit != std::string::npos; hit = text.find("{}", hit + 2)) ++empty;
  // Filled from the back, so every byte after the first empty field is
  // moved once.
  std::size_t read = text.size();
  std::size_t write = read + empty;
  text.resize(write);
  placed.at.resize(write);
  while (read > first_empty + 1) {
    --read;
    --write;
    text[write] = text[read];
    placed.at[write] = placed.at[read];
    if (text[read] == '}' && text[read - 1] == '{') {
      --write;
      text[write] = ' ';
      placed.at[write] = kInserted;
    }
  }
}

void PlaceOf(const PlacedText& placed, RecordPlace& place) {
  place.fields.clear();
  place.items.clear();
  place.words.clear();
  const std::string& text = placed.text;
  const std::vector<std::size_t>& at = placed.at;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // A record's text ends with its closing brace; this only guards a text that does not.
  const std::size_t end_fallback = at.empty() ? 0 : at.back() + 1;
  std::size_t field_start = 0;
  std::size_t item_start = 0;
  std::size_t word_start = kNone;
  std::size_t first_word_of_item = 0;
  std::size_t first_item_of_field = 0;
  // One pass: a blank ends a word; a comma a word and an item; a brace (or
  // the end) a word, an item and a field.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '}';
    const bool brace = c == '{' || c == '}';
    if (c != ' ' && c != ',' && !brace) {
      if (word_start == kNone) word_start = i;
      continue;
    }
    if (word_start != kNone) {
      // Only blanks are ever put in, so a word's bytes all have places.
      place.words.push_back({at[word_start], at[i - 1] + 1});
      word_start = kNone;
    }
    if (c == ' ') continue;
    // The place of the byte that ends the item: its comma or closing brace.
    const std::size_t after = i < text.size() ? at[i] : end_fallback;
    if (i > item_start) {
      ItemPlace item;
      item.first_word = static_cast<std::uint32_t>(first_word_of_item);
      item.word_count = static_cast<std::uint32_t>(place.words.size() - first_word_of_item);
      if (item.word_count > 0) {
        item.span = {place.words[first_word_of_item].begin, place.words.back().end};
      } else {
        // Blanks only: empty at its first blank.
        const std::size_t here = at[item_start] != kInserted ? at[item_start] : after;
        item.span = {here, here};
      }
      place.items.push_back(item);
    }
    item_start = i + 1;
    first_word_of_item = place.words.size();
    if (!brace) continue;
    if (i > field_start) {
      FieldPlace field;
      field.span = SpanOf(placed, field_start, i, after);
      // Braces are never put in, so they keep their places.
      const std::size_t opening = field_start > 0 ? at[field_start - 1] + 1 : field.span.begin;
      field.between = {std::min(opening, after), after};
      field.first_item = static_cast<std::uint32_t>(first_item_of_field);
      field.item_count = static_cast<std::uint32_t>(place.items.size() - first_item_of_field);
      place.fields.push_back(field);
    }
    field_start = i + 1;
    first_item_of_field = place.items.size();
  }
}

}  // namespace quorrin
