// SPDX-License-Identifier: AGPL-3.0-or-later
// A layout and its request as the bytes that cross between the suite's
// process and ours: read back exactly, damage refused.
#include <gtest/gtest.h>

#include <string>

#include "office/libreoffice/LayoutValue.h"

namespace pq {
namespace {

TLayout Sample() {
  TLayout l;
  l.Pages = {{595.28, 841.89}, {841.89, 595.28}};
  l.Headings = {{"Heading 1", 1, 1, "1", "Intro", 1, 72.25},
                {"Appendix Heading", 0, 0, "", "A\xC3\xA9 \xFF end", 2, 0.1, true}};
  l.Links = {{1,
              {{10, 20, 30, 40}, {10.5, 35, 100, 12}},
              TLayoutTarget::ltWebAddress,
              "https://example.com/a",
              0},
             {2, {}, TLayoutTarget::ltPage, "", 1},
             {2, {{1, 2, 3, 4}}, TLayoutTarget::ltFile, std::string("sub/\xE9t\xE9.pdf"), 0},
             {1, {{0, 0, 1, 1}}, TLayoutTarget::ltReferenceMark, "ref", 0}};
  l.Bookmarks = {{"target", 2, 100.75}};
  l.ReferenceMarks = {{"ref", 1, 3}};
  l.Slides = {{1, "Opening", false}, {2, "", true}};
  return l;
}

TEST(LayoutValue, LayoutAndRequestReadBackExactly) {
  const TLayout layout = Sample();
  EXPECT_EQ(lo::DecodeLayout(lo::EncodeLayout(layout)), layout);
  EXPECT_EQ(lo::DecodeLayout(lo::EncodeLayout({})), TLayout{});

  TLayoutRequest request;
  request.Headings = true;
  request.HeadingStyles = {"Heading 1", "Appendix Heading"};
  request.OutlineLevels = true;
  request.Links = true;
  request.Slides = true;
  EXPECT_EQ(lo::DecodeLayoutRequest(lo::EncodeLayoutRequest(request)), request);
  EXPECT_EQ(lo::DecodeLayoutRequest(lo::EncodeLayoutRequest({})), TLayoutRequest{});
}

TEST(LayoutValue, DamagedBytesAreRefused) {
  const std::string bytes = lo::EncodeLayout(Sample());
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_THROW(lo::DecodeLayout(bytes.substr(0, cut)), OfficeError) << "cut at " << cut;
  EXPECT_THROW(lo::DecodeLayout(bytes + "x"), OfficeError);
  // A count far past the end is not taken for a length to allocate.
  std::string huge = bytes;
  huge[0] = huge[1] = huge[2] = huge[3] = '\xFF';
  EXPECT_THROW(lo::DecodeLayout(huge), OfficeError);
}

}  // namespace
}  // namespace pq
