// SPDX-License-Identifier: AGPL-3.0-or-later
// The job's options as CUPS writes them, read into the conversion's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/JobOptions.h"

namespace pq::backend {
namespace {

// Names match without regard to case, but only as a whole: "pelquinoptimize" finds its value and
// "Pelquin" finds nothing. A bare word reads as "true", and "nocolor" answers twice, as "true"
// under its own name and as "false" for "color". Quotes and backslashes are resolved before the
// value is returned.
TEST(JobOption, ReadsCupsOptionStrings) {
  const std::string options =
      "collate nocolor finishings=3 PelquinOptimize=Screen job-name='Two words' "
      "quoted=\"a \\\"b\\\" c\" escaped=a\\ b page-ranges=2-3 media=A4";
  struct Case {
    const char* Name;
    std::string Value;
  };
  const Case cases[] = {
      {"collate", "true"},       {"color", "false"},      {"pelquinoptimize", "Screen"},
      {"job-name", "Two words"}, {"quoted", "a \"b\" c"}, {"escaped", "a b"},
      {"page-ranges", "2-3"},    {"media", "A4"},         {"missing", ""},
      {"finishings", "3"},       {"nocolor", "true"},     {"Pelquin", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(JobOption(options, c.Name), c.Value) << c.Name;
  EXPECT_EQ(JobOption("", "collate"), "");
  // "=2" has a value but no name; it must be passed over without losing the "b" behind it.
  EXPECT_EQ(JobOption("a=1 =2 b", "b"), "true");
}

// Only choices of the printer's own lists reach the conversion.
TEST(ConversionArguments, PassesOnlyCheckedChoices) {
  using V = std::vector<std::string>;
  struct Case {
    std::string Copies, Options;
    V Args;
  };
  // A rejected value drops its own arguments and no others: "page-set=odd mirror=evil;rm" still
  // passes the page set. Page ranges or media alone give only --pages or --paper. Once a real
  // layout option such as number-up=2 or outputorder=reverse is present, they are repeated inside
  // --layout as well. number-up=1 and page-set=all change nothing, so they give no --layout.
  const Case cases[] = {
      {"1", "", {}},
      {"1", "PelquinOptimize=User", {}},
      {"1", "PelquinOptimize=Screen", {"--optimize", "Screen"}},
      {"1", "pelquinoptimize=Press", {"--optimize", "Press"}},
      {"1", "PelquinOptimize=screen", {}},
      {"1", "PelquinOptimize='Screen --pdf /etc/x'", {}},
      {"1", "PelquinOptimize=--title", {}},
      {"3", "collate", {"--copies", "3", "--collate"}},
      {"3",
       "multiple-document-handling=separate-documents-collated-copies",
       {"--copies", "3", "--collate"}},
      {"3", "collate=false", {"--copies", "3"}},
      {"0", "", {}},
      {"-2", "", {}},
      {"99999", "", {}},
      {"2x", "", {}},
      {"1", "page-ranges=1-3,5,7-", {"--pages", "1-3,5,7-"}},
      {"1", "page-ranges=1-3;rm", {}},
      {"1", "page-ranges=,", {}},
      {"1", "page-ranges=-3", {}},
      {"1", "PageSize=Letter", {"--paper", "Letter"}},
      {"1", "media=na_letter_8.5x11in", {"--paper", "Letter"}},
      {"1", "media=iso_a3_297x420mm,tray-1", {"--paper", "A3"}},
      {"1", "media=Custom.300x400", {}},
      {"1", "media=../../a", {}},
      {"1", "number-up=1 page-set=all", {}},
      {"1",
       "number-up=2 number-up-layout=lrtb media=A4 job-uuid=x",
       {"--paper", "A4", "--layout", "number-up=2 number-up-layout=lrtb media=A4"}},
      {"1", "page-set=odd mirror=evil;rm", {"--layout", "page-set=odd"}},
      {"1",
       "outputorder=reverse page-ranges=2-3",
       {"--pages", "2-3", "--layout", "outputorder=reverse page-ranges=2-3"}},
  };
  // Whole vectors are compared, so the order counts, and the --layout text must be one element
  // although it contains spaces.
  for (const Case& c : cases)
    EXPECT_EQ(ConversionArguments(c.Copies, c.Options), c.Args) << c.Copies << " " << c.Options;
}

}  // namespace
}  // namespace pq::backend
