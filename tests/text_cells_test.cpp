// Where a terminal's line parts into clusters and how many columns each
// takes, for the scripts people type names in: the answers of Unicode's data
// (through utf8proc), where a count of bytes or of code points would be
// wrong.
#include "io/text_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/brief.h"

namespace {

using io::cells::Shown;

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
  for (const io::cells::Cluster& c : io::cells::split(row.text)) {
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
                             ClusterCase{"🇫🇷🇩🇪", {"🇫🇷", "🇩🇪"}, {2, 2}}));

TEST(ClusterTable, WhatCannotBeShownAsItIsIsAClusterOfItsOwn) {
  // ESC, DEL, the first and a later C1 control, a Tab, a stray byte and one
  // a character cut off at the end: none joins the mark after it or the
  // letter before it, and each takes the columns of what is drawn for it.
  const std::string text = "a\x1b\u0301\x7f\u0080\u0085\tb\xe9\xe6\x9d";
  std::vector<Shown> shown;
  std::vector<int> widths;
  std::string drawn;
  for (const io::cells::Cluster& c : io::cells::split(text)) {
    shown.push_back(c.shown);
    widths.push_back(c.width);
    io::cells::appendShown(text, c, c.shown == Shown::kTab ? 3 : c.width, drawn);
  }
  EXPECT_EQ(shown, (std::vector<Shown>{Shown::kAsItIs, Shown::kCaret, Shown::kAsItIs, Shown::kCaret,
                                       Shown::kMasked, Shown::kMasked, Shown::kTab, Shown::kAsItIs,
                                       Shown::kMasked, Shown::kMasked, Shown::kMasked}));
  EXPECT_EQ(widths, (std::vector<int>{1, 2, 0, 2, 1, 1, 0, 1, 1, 1, 1}));
  EXPECT_EQ(drawn, "a^[\u0301^???   b???");
}

TEST(ClusterTable, ColumnsOfOneCharacter) {
  EXPECT_EQ(io::cells::columnsOf(U'a'), 1);
  EXPECT_EQ(io::cells::columnsOf(U'\u0301'), 0);
  EXPECT_EQ(io::cells::columnsOf(U'\u093F'), 1);
  EXPECT_EQ(io::cells::columnsOf(U'\u200D'), 0);
  EXPECT_EQ(io::cells::columnsOf(U'\u674E'), 2);
}

// What a terminal that does not join clusters draws of one cluster, a
// character at a time: the columns each takes, which together are the
// cluster's, and where each begins in what is sent for the cluster.
struct DrawnCase {
  std::string text;  // one cluster
  std::vector<int> widths;
  std::vector<std::size_t> offsets;
};

void PrintTo(const DrawnCase& c, std::ostream* os) { *os << brief(c.text); }

class DrawnTable : public testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnTable, ACharacterAtATime) {
  const DrawnCase& row = GetParam();
  const std::vector<io::cells::Cluster> clusters = io::cells::split(row.text);
  ASSERT_EQ(clusters.size(), 1U);
  std::vector<int> widths;
  std::vector<std::size_t> offsets;
  int columns = 0;
  // A vector that held another cluster's characters holds only these.
  std::vector<io::cells::Drawn> characters{{7, 7}, {8, 8}, {9, 9}};
  io::cells::drawnCharacters(row.text, clusters[0], characters);
  for (const io::cells::Drawn drawn : characters) {
    widths.push_back(drawn.width);
    offsets.push_back(drawn.offset);
    columns += drawn.width;
  }
  EXPECT_EQ(widths, row.widths);
  EXPECT_EQ(offsets, row.offsets);
  EXPECT_EQ(columns, clusters[0].width);
}

INSTANTIATE_TEST_SUITE_P(Clusters, DrawnTable,
                         testing::Values(
                             // A flag is two regional indicators of a column each; a thumb and its
                             // skin tone, two wide characters; a ZWJ family, three wide ones and
                             // the joiners between them on the cells before.
                             DrawnCase{"🇫🇷", {1, 1}, {0, 4}}, DrawnCase{"👍🏽", {2, 2}, {0, 4}},
                             DrawnCase{"👨‍👩‍👧", {2, 0, 2, 0, 2}, {0, 4, 7, 11, 14}},
                             // A Devanagari and a Thai syllable, a letter and its accent.
                             DrawnCase{"कि", {1, 1}, {0, 3}}, DrawnCase{"จำ", {1, 1}, {0, 3}},
                             DrawnCase{"e\u0301", {1, 0}, {0, 1}},
                             // A caret and its letter; one '?' for a C1 control.
                             DrawnCase{"\x01", {1, 1}, {0, 1}}, DrawnCase{"\u0085", {1}, {0}}));

}  // namespace
