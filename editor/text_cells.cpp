#include "editor/text_cells.h"

#include <utf8proc.h>

#include <algorithm>
#include <utility>

#include "platform/utf8.h"

namespace editor::cells {
namespace {

bool isC0OrDelete(char32_t c) { return c < 0x20 || c == 0x7F; }
bool isC1(char32_t c) { return c >= 0x80 && c < 0xA0; }

bool beginsAWord(char32_t c) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

bool isPictographic(char32_t c) {
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass ==
         UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

struct Range {
  char32_t first;
  char32_t last;
};

constexpr Range kAmbiguous[] = {
#include "editor/ambiguous_widths.inc"
};

bool isAmbiguous(char32_t c) {
  const Range* after = std::upper_bound(std::begin(kAmbiguous), std::end(kAmbiguous), c,
                                        [](char32_t x, const Range& r) { return x < r.first; });
  return after != std::begin(kAmbiguous) && c <= (after - 1)->last;
}

// What a cluster that begins with `c` is, before anything joins it: a
// character of ambiguous width that takes a column here, where a terminal
// may give it two. One that takes none (a mark) is drawn on the cell
// before it either way.
Uncertain uncertainAlone(char32_t c) {
  return isAmbiguous(c) && columnsOf(c) == 1 ? Uncertain::kAmbiguous : Uncertain::kNone;
}

// What `joining` makes of a cluster that begins with `first` and has
// `previous` last.
Uncertain uncertainWith(char32_t first, char32_t previous, char32_t joining) {
  if (joining == 0x200D && isPictographic(first)) return Uncertain::kJoined;
  if (joining >= 0x1F3FB && joining <= 0x1F3FF && isPictographic(first)) return Uncertain::kToned;
  if (joining == 0xFE0F) return Uncertain::kPresented;
  if (utf8proc_category(static_cast<utf8proc_int32_t>(joining)) == UTF8PROC_CATEGORY_MC) {
    return Uncertain::kSpaced;
  }
  if (isRegionalIndicator(joining) && isRegionalIndicator(previous)) return Uncertain::kFlag;
  return Uncertain::kNone;
}

// The character that begins `cluster` of `text`.
char32_t firstOf(std::string_view text, const Cluster& cluster) {
  return platform::utf8::decode(text.substr(cluster.begin)).character;
}

// A character that is a cluster of its own however it is drawn.
Cluster alone(std::size_t begin, std::size_t end, char32_t c) {
  if (c == '\t') return {begin, end, 0, Shown::kTab, false};
  if (isC0OrDelete(c)) return {begin, end, 2, Shown::kCaret, false};
  return {begin, end, 1, Shown::kMasked, false};
}

}  // namespace

int columnsOf(char32_t character) {
  const auto c = static_cast<utf8proc_int32_t>(character);
  if (utf8proc_category(c) == UTF8PROC_CATEGORY_MC) return 1;
  return utf8proc_charwidth(c);
}

std::vector<Cluster> split(std::string_view text, const Drawing& drawing) {
  std::vector<Cluster> clusters;
  utf8proc_int32_t state = 0;
  char32_t previous = 0;
  bool joinable = false;  // whether the last cluster may take the next character
  for (std::size_t at = 0; at < text.size();) {
    const platform::utf8::Decoded decoded = platform::utf8::decode(text.substr(at));
    if (decoded.length <= 0) {
      // A byte that begins no character, or a character the text cuts off,
      // which a person typing it sees as one byte: one of its own.
      clusters.push_back({at, at + 1, 1, Shown::kMasked, true});
      ++at;
      joinable = false;
      continue;
    }
    const auto length = static_cast<std::size_t>(decoded.length);
    const char32_t c = decoded.character;
    if (isC0OrDelete(c) || isC1(c)) {
      clusters.push_back(alone(at, at + length, c));
      joinable = false;
    } else if (joinable &&
               !utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                 static_cast<utf8proc_int32_t>(c), &state)) {
      Cluster& last = clusters.back();
      last.end = at + length;
      last.width += columnsOf(c);
      last.uncertain = std::max(last.uncertain, uncertainWith(firstOf(text, last), previous, c));
    } else {
      if (!joinable) state = 0;
      clusters.push_back(
          {at, at + length, columnsOf(c), Shown::kAsItIs, beginsAWord(c), uncertainAlone(c)});
      joinable = true;
    }
    previous = c;
    at += length;
  }
  for (Cluster& cluster : clusters) {
    const int whole = cluster.uncertain == Uncertain::kNone ? 0 : drawing.of(cluster.uncertain);
    if (whole > 0) cluster.width = whole;
    cluster.whole = whole > 0 || (drawing.wholeClusters && cluster.shown == Shown::kAsItIs);
  }
  return clusters;
}

std::optional<Cluster> firstUncertain(std::string_view text, unsigned kinds) {
  // A cluster of each kind holds its sign, which most text has none of: a
  // byte past ASCII, or the first bytes of a regional indicator, VS16, the
  // first bytes of a skin tone, ZWJ. Where no kind asked for has its sign,
  // nothing is split.
  const auto asked = [kinds](Uncertain kind) { return (kinds & bitOf(kind)) != 0; };
  const auto pastAscii = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
  bool marked = (asked(Uncertain::kAmbiguous) || asked(Uncertain::kSpaced)) &&
                std::any_of(text.begin(), text.end(), pastAscii);
  constexpr std::pair<Uncertain, std::string_view> kSigns[] = {
      {Uncertain::kFlag, "\xF0\x9F\x87"},
      {Uncertain::kPresented, "\xEF\xB8\x8F"},
      {Uncertain::kToned, "\xF0\x9F\x8F"},
      {Uncertain::kJoined, "\xE2\x80\x8D"}};
  for (const auto& [kind, sign] : kSigns) {
    marked = marked || (asked(kind) && text.find(sign) != std::string_view::npos);
  }
  if (!marked) return std::nullopt;
  for (const Cluster& cluster : split(text)) {
    if ((bitOf(cluster.uncertain) & kinds) != 0) return cluster;
  }
  return std::nullopt;
}

void appendShown(std::string_view text, const Cluster& cluster, int width, std::string& out) {
  switch (cluster.shown) {
    case Shown::kAsItIs:
      out.append(text.substr(cluster.begin, cluster.end - cluster.begin));
      return;
    case Shown::kCaret:
      out += '^';
      out += static_cast<char>(text[cluster.begin] ^ 0x40);
      return;
    case Shown::kMasked:
      out += '?';
      return;
    case Shown::kTab:
      out.append(static_cast<std::size_t>(width), ' ');
      return;
  }
}

void drawnCharacters(std::string_view text, const Cluster& cluster, std::vector<Drawn>& drawn) {
  drawn.clear();
  switch (cluster.shown) {
    case Shown::kCaret:
      drawn.assign({{0, 1}, {1, 1}});
      return;
    case Shown::kMasked:
      drawn.push_back({0, 1});
      return;
    case Shown::kTab:
      drawn.push_back({0, cluster.width});
      return;
    case Shown::kAsItIs:
      break;
  }
  if (cluster.whole) {
    drawn.push_back({0, cluster.width});
    return;
  }
  const std::string_view bytes = text.substr(cluster.begin, cluster.end - cluster.begin);
  for (std::size_t at = 0; at < bytes.size();) {
    const platform::utf8::Decoded decoded = platform::utf8::decode(bytes.substr(at));
    drawn.push_back({at, columnsOf(decoded.character)});
    at += static_cast<std::size_t>(decoded.length);
  }
}

}  // namespace editor::cells
