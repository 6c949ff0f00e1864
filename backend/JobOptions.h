// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The job's options as CUPS hands them to the backend (argv[4] and argv[5]),
// made into the few checked arguments that the conversion takes.
#include <string>
#include <string_view>
#include <vector>

namespace pq::backend {

// The value of the option Name in a CUPS option string ("a=1 b='x y'
// c=\"z\""; names are compared without case; "name" alone is "true",
// "noname" "false"); empty when it is not there.
std::string JobOption(std::string_view Options, std::string_view Name);

// The arguments for `pelquin --print-job` that carry the job's choices:
// --optimize PRESET (the printer's PelquinOptimize option), --copies N,
// --collate, --paper SIZE (PageSize or media, one of the printer's sizes),
// --pages RANGES and, when the job asks for a layout of its pages (number-up,
// page-set, mirror, outputorder, fit-to-page), --layout with those options of
// the job that CUPS's pdftopdf reads. Values that are no such choice are left out.
std::vector<std::string> ConversionArguments(std::string_view Copies, std::string_view Options);

}  // namespace pq::backend
