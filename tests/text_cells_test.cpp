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

}  // namespace
