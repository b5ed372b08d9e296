// Where a terminal's line parts into clusters and how many columns each
// takes, for the scripts people type names in: the answers of Unicode's data
// (through utf8proc), where a count of bytes or of code points would be
// wrong.
#include "editor/text_cells.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "tests/brief.h"

// The kinds by name, in a failure's message (found by GoogleTest beside
// the kind).
namespace editor::cells {
void PrintTo(Uncertain kind, std::ostream* os) {
  constexpr const char* kNames[] = {"none",      "ambiguous", "spaced", "flag",
                                    "presented", "toned",     "joined"};
  *os << kNames[static_cast<std::size_t>(kind)];
}
}  // namespace editor::cells

namespace {

using editor::cells::Shown;

struct ClusterCase {
  std::string text;
  std::vector<std::string> clusters;  // the bytes of each, in order
  std::vector<int> widths;
};

void PrintTo(const ClusterCase& c, std::ostream* os) { *os << brief(c.text); }

class ClusterTable : public testing::TestWithParam<ClusterCase> {};

TEST_P(ClusterTable, PartsAndColumns) {
  const ClusterCase& row = GetParam();
  std::vector<std::string> clusters;
  std::vector<int> widths;
  for (const editor::cells::Cluster& c : editor::cells::split(row.text)) {
    clusters.push_back(row.text.substr(c.begin, c.end - c.begin));
    widths.push_back(c.width);
  }
  EXPECT_EQ(clusters, row.clusters);
  EXPECT_EQ(widths, row.widths);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ClusterTable,
                         testing::Values(
                             // A letter with a combining accent, composed or not: one cluster, one
                             // column either way.
                             ClusterCase{"e\u0301x", {"e\u0301", "x"}, {1, 1}},
                             ClusterCase{"\u00e9", {"\u00e9"}, {1}},
                             // Devanagari: the virama and the anusvara join their letter and take
                             // no column; the vowel signs are spacing marks, a column each, where
                             // utf8proc alone counts none.
                             ClusterCase{"प्रियंका", {"प्", "रि", "यं", "का"}, {1, 2, 1, 2}},
                             ClusterCase{"हिन्दी", {"हि", "न्", "दी"}, {2, 1, 2}},
                             // Thai: a vowel above its consonant.
                             ClusterCase{"สมศรี", {"ส", "ม", "ศ", "รี"}, {1, 1, 1, 1}},
                             // Arabic with its vowel marks, two on one letter.
                             ClusterCase{"مُحَمَّد", {"مُ", "حَ", "مَّ", "د"}, {1, 1, 1, 1}},
                             // Wide characters, an emoji sequence joined by ZWJ, a flag.
                             ClusterCase{"李🙂", {"李", "🙂"}, {2, 2}},
                             ClusterCase{"👨‍👩‍👧", {"👨‍👩‍👧"}, {6}},
                             ClusterCase{"🇫🇷🇩🇪", {"🇫🇷", "🇩🇪"}, {2, 2}},
                             // After a flag and a control character or a stray byte, the
                             // indicators pair anew: a flag, then a lone letter.
                             ClusterCase{"🇫🇷\x01🇫🇷🇩", {"🇫🇷", "\x01", "🇫🇷", "🇩"}, {2, 2, 2, 1}},
                             ClusterCase{"🇫🇷\xff🇫🇷🇩", {"🇫🇷", "\xff", "🇫🇷", "🇩"}, {2, 1, 2, 1}}));

TEST(ClusterTable, WhatCannotBeShownAsItIsIsAClusterOfItsOwn) {
  // ESC, DEL, the first and a later C1 control, a Tab, a stray byte and one
  // a character cut off at the end: none joins the mark after it or the
  // letter before it, and each takes the columns of what is drawn for it.
  const std::string text = "a\x1b\u0301\x7f\u0080\u0085\tb\xe9\xe6\x9d";
  std::vector<Shown> shown;
  std::vector<int> widths;
  std::string drawn;
  for (const editor::cells::Cluster& c : editor::cells::split(text)) {
    shown.push_back(c.shown);
    widths.push_back(c.width);
    editor::cells::appendShown(text, c, c.shown == Shown::kTab ? 3 : c.width, drawn);
  }
  EXPECT_EQ(shown, (std::vector<Shown>{Shown::kAsItIs, Shown::kCaret, Shown::kAsItIs, Shown::kCaret,
                                       Shown::kMasked, Shown::kMasked, Shown::kTab, Shown::kAsItIs,
                                       Shown::kMasked, Shown::kMasked, Shown::kMasked}));
  EXPECT_EQ(widths, (std::vector<int>{1, 2, 0, 2, 1, 1, 0, 1, 1, 1, 1}));
  EXPECT_EQ(drawn, "a^[\u0301^???   b???");
}

TEST(ClusterTable, ColumnsOfOneCharacter) {
  EXPECT_EQ(editor::cells::columnsOf(U'a'), 1);
  EXPECT_EQ(editor::cells::columnsOf(U'\u0301'), 0);
  EXPECT_EQ(editor::cells::columnsOf(U'\u093F'), 1);
  EXPECT_EQ(editor::cells::columnsOf(U'\u200D'), 0);
  EXPECT_EQ(editor::cells::columnsOf(U'\u674E'), 2);
}

// What a terminal draws of one cluster: where it does not join clusters, a
// character at a time, each taking its columns, which together are the
// cluster's; where it is known to draw the cluster's kind whole, or every
// cluster whole, one piece of the columns measured, or of the cluster's.
// Where each piece begins in what is sent for the cluster.
struct DrawnCase {
  std::string text;  // one cluster
  editor::cells::Drawing drawing;
  std::vector<int> widths;
  std::vector<std::size_t> offsets;
};

void PrintTo(const DrawnCase& c, std::ostream* os) {
  *os << brief(c.text) << (c.drawing.wholeClusters ? " whole" : "");
}

editor::cells::Drawing whole(editor::cells::Uncertain kind, int columns) {
  editor::cells::Drawing drawing;
  drawing.of(kind) = columns;
  return drawing;
}

const editor::cells::Drawing kByCharacter{};
const editor::cells::Drawing kEveryClusterWhole{true, {}};

class DrawnTable : public testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnTable, AsTheTerminalDrawsIt) {
  const DrawnCase& row = GetParam();
  const std::vector<editor::cells::Cluster> clusters = editor::cells::split(row.text, row.drawing);
  ASSERT_EQ(clusters.size(), 1U);
  std::vector<int> widths;
  std::vector<std::size_t> offsets;
  int columns = 0;
  // A vector that held another cluster's characters holds only these.
  std::vector<editor::cells::Drawn> characters{{7, 7}, {8, 8}, {9, 9}};
  editor::cells::drawnCharacters(row.text, clusters[0], characters);
  for (const editor::cells::Drawn drawn : characters) {
    widths.push_back(drawn.width);
    offsets.push_back(drawn.offset);
    columns += drawn.width;
  }
  EXPECT_EQ(widths, row.widths);
  EXPECT_EQ(offsets, row.offsets);
  EXPECT_EQ(columns, clusters[0].width);
}

using editor::cells::Uncertain;

INSTANTIATE_TEST_SUITE_P(
    Clusters, DrawnTable,
    testing::Values(
        // A flag is two regional indicators of a column each; a thumb and its skin tone,
        // two wide characters; a ZWJ family, three wide ones and the joiners between them on
        // the cells before; a heart with VS16, a narrow one and the selector on it.
        DrawnCase{"🇫🇷", kByCharacter, {1, 1}, {0, 4}},
        DrawnCase{"👍🏽", kByCharacter, {2, 2}, {0, 4}},
        DrawnCase{"👨‍👩‍👧", kByCharacter, {2, 0, 2, 0, 2}, {0, 4, 7, 11, 14}},
        DrawnCase{"❤️", kByCharacter, {1, 0}, {0, 3}},
        // The same at a terminal seen to draw their kinds whole, in two columns (tmux, kitty).
        DrawnCase{"🇫🇷", whole(Uncertain::kFlag, 2), {2}, {0}},
        DrawnCase{"👍🏽", whole(Uncertain::kToned, 2), {2}, {0}},
        DrawnCase{"👨‍👩‍👧", whole(Uncertain::kJoined, 2), {2}, {0}},
        DrawnCase{"❤️", whole(Uncertain::kPresented, 2), {2}, {0}},
        // A letter of ambiguous width at a terminal set for East Asian text, with its mark.
        DrawnCase{"é", whole(Uncertain::kAmbiguous, 2), {2}, {0}},
        DrawnCase{"Ω\u0301", whole(Uncertain::kAmbiguous, 2), {2}, {0}},
        // A kind measured tells nothing of another: a family with a skin tone is joined.
        DrawnCase{"👨🏽‍👧", whole(Uncertain::kToned, 2), {2, 2, 0, 2}, {0, 4, 8, 11}},
        DrawnCase{"👨🏽‍👧", whole(Uncertain::kJoined, 2), {2}, {0}},
        // A Devanagari and a Thai syllable, a letter and its accent; whole, with the columns
        // of their characters, where the terminal says it joins clusters.
        DrawnCase{"कि", kByCharacter, {1, 1}, {0, 3}},
        DrawnCase{"จำ", kByCharacter, {1, 1}, {0, 3}},
        DrawnCase{"e\u0301", kByCharacter, {1, 0}, {0, 1}},
        DrawnCase{"कि", kEveryClusterWhole, {2}, {0}},
        // A letter with a spacing mark where the terminal was seen to draw it in one cell
        // (kitty).
        DrawnCase{"कि", whole(Uncertain::kSpaced, 1), {1}, {0}},
        DrawnCase{"จำ", kEveryClusterWhole, {2}, {0}},
        // A caret and its letter; one '?' for a C1 control; the same where clusters are whole.
        DrawnCase{"\x01", kByCharacter, {1, 1}, {0, 1}},
        DrawnCase{"\u0085", kByCharacter, {1}, {0}},
        DrawnCase{"\x01", kEveryClusterWhole, {1, 1}, {0, 1}}));

// The kind of each cluster terminals do not agree on, and the first of the
// kinds asked for.
TEST(UncertainClusters, KindsAndTheFirstOfThoseAsked) {
  struct Row {
    std::string text;
    Uncertain kind;
  };
  for (const Row& row : std::vector<Row>{
           // Of ambiguous width: é, a Greek and a Cyrillic letter, ±, with a mark too; not so
           // ä, an e that a mark makes é, a wide or a narrow letter.
           {"é", Uncertain::kAmbiguous},
           {"Ω", Uncertain::kAmbiguous},
           {"И", Uncertain::kAmbiguous},
           {"±", Uncertain::kAmbiguous},
           {"é\u0301", Uncertain::kAmbiguous},
           // The first and the last of ranges of Unicode's table, and ranges of one: ¡, Æ,
           // è..ê, °..´, Α..Ρ, А..я, Ё, ё; not the characters just outside them.
           {"¡", Uncertain::kAmbiguous},
           {"Æ", Uncertain::kAmbiguous},
           {"è", Uncertain::kAmbiguous},
           {"ê", Uncertain::kAmbiguous},
           {"°", Uncertain::kAmbiguous},
           {"´", Uncertain::kAmbiguous},
           {"Α", Uncertain::kAmbiguous},
           {"Ρ", Uncertain::kAmbiguous},
           {"А", Uncertain::kAmbiguous},
           {"я", Uncertain::kAmbiguous},
           {"Ё", Uncertain::kAmbiguous},
           {"ё", Uncertain::kAmbiguous},
           {"¢", Uncertain::kNone},
           {"ѐ", Uncertain::kNone},
           {"ђ", Uncertain::kNone},
           {"ä", Uncertain::kNone},
           {"e\u0301", Uncertain::kNone},
           {"a", Uncertain::kNone},
           {"🇫🇷", Uncertain::kFlag},
           {"❤️", Uncertain::kPresented},
           {"1️", Uncertain::kPresented},
           // A letter with a spacing mark, in Devanagari, Bengali and Tamil; not one with a
           // mark of no column of its own, nor Thai's sara am, a letter.
           {"कि", Uncertain::kSpaced},
           {"का", Uncertain::kSpaced},
           {"কি", Uncertain::kSpaced},
           {"கா", Uncertain::kSpaced},
           {"प्", Uncertain::kNone},
           {"जो", Uncertain::kSpaced},
           {"จำ", Uncertain::kNone},
           // Every skin tone, the lightest to the darkest.
           {"👍🏻", Uncertain::kToned},
           {"👍🏽", Uncertain::kToned},
           {"👍🏿", Uncertain::kToned},
           {"👨‍👩‍👧", Uncertain::kJoined},
           {"👨🏽‍👧", Uncertain::kJoined},
           // No emoji before the joiner or the tone, a lone regional indicator, a lone tone.
           {"क्\u200Dष", Uncertain::kNone},
           {"a🏽", Uncertain::kNone},
           {"🇫", Uncertain::kNone},
           {"李", Uncertain::kNone},
       }) {
    const std::vector<editor::cells::Cluster> clusters = editor::cells::split(row.text);
    EXPECT_EQ(clusters.front().uncertain, row.kind) << brief(row.text);
    // Alone in a line, a cluster of an uncertain kind is the first found of its kind.
    if (row.kind == Uncertain::kNone) continue;
    const std::optional<editor::cells::Cluster> found =
        editor::cells::firstUncertain(row.text, editor::cells::bitOf(row.kind));
    EXPECT_TRUE(found && found->begin == 0 && found->end == clusters.front().end)
        << brief(row.text);
  }
  const std::string line = "ab🇫🇷c👨‍👩‍👧d🇩🇪";
  const auto first = [&line](unsigned kinds) {
    const std::optional<editor::cells::Cluster> found = editor::cells::firstUncertain(line, kinds);
    return found ? line.substr(found->begin, found->end - found->begin) : std::string("none");
  };
  EXPECT_EQ(first(editor::cells::kEveryUncertainKind), "🇫🇷");
  EXPECT_EQ(first(editor::cells::bitOf(Uncertain::kJoined)), "👨‍👩‍👧");
  EXPECT_EQ(first(editor::cells::bitOf(Uncertain::kToned)), "none");
  EXPECT_EQ(first(editor::cells::bitOf(Uncertain::kAmbiguous)), "none");
  EXPECT_EQ(editor::cells::firstUncertain("Zoë Ωmega", editor::cells::kEveryUncertainKind)->begin,
            5U);
  EXPECT_EQ(editor::cells::firstUncertain("plain ä 李 text", editor::cells::kEveryUncertainKind),
            std::nullopt);
}

// Every character of one column that Unicode's own table (Debian's
// unicode-data, of the version utf8proc is built for) calls of East Asian
// Ambiguous width is of the ambiguous kind, and no other character is: the
// program's table read against the data, every range whole.
TEST(UncertainClusters, AmbiguousAsUnicodesDataHasIt) {
  std::ifstream data(STUDENT_REGISTER_EAST_ASIAN_WIDTH);
  ASSERT_TRUE(data) << STUDENT_REGISTER_EAST_ASIAN_WIDTH << " cannot be read";
  std::vector<bool> ambiguous(0x110000, false);
  for (std::string line; std::getline(data, line);) {
    unsigned long first = 0;
    unsigned long last = 0;
    char width[3] = {};
    if (std::sscanf(line.c_str(), "%lx..%lx ; %2s", &first, &last, width) != 3) {
      if (std::sscanf(line.c_str(), "%lx ; %2s", &first, width) != 2) continue;
      last = first;
    }
    if (std::string(width) != "A") continue;
    for (unsigned long c = first; c <= last && c < ambiguous.size(); ++c) ambiguous[c] = true;
  }
  int wrong = 0;
  std::ostringstream first;
  for (char32_t c = 0xA0; c < 0x110000; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || editor::cells::columnsOf(c) != 1) continue;
    std::string text;
    platform::utf8::append(c, text);
    const bool found = editor::cells::split(text).front().uncertain == Uncertain::kAmbiguous;
    if (found != ambiguous[c] && wrong++ < 5) {
      first << " U+" << std::hex << static_cast<unsigned long>(c)
            << (found ? " (not in the data)" : "");
    }
  }
  EXPECT_EQ(wrong, 0) << "taken otherwise than the data has them:" << first.str();
}

}  // namespace
