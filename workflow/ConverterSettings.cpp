// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/ConverterSettings.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "engine/CPostScriptToPDF.h"
#include "platform/UserLocale.h"
#include "Product.h"
#include "settings/SettingKeys.h"
#include "workflow/Workflow.h"

namespace pq {

namespace {

// Joins the call operators of several lambdas into one overload set, so std::visit picks the
// branch from the type of setter a key holds.
template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

}  // namespace

void ApplySettingsToJobOptions(const TSettings& S, TJobOptions& Options) {
  const char Separator = platform::UserDecimalSeparator();
  std::uint32_t ChosenGroups = 0;  // radio groups whose chosen button was put
  for (const TSettingKey& Key : kSettingKeys) {
    std::visit(TOverloaded{
                   [](std::monostate) {},
                   [&](void (*Put)(TJobOptions&, bool)) {
                     const bool Value = FieldOf<bool>(S, Key);
                     // Group 0 means the flag belongs to no radio group, so false is put as well
                     // as true.
                     if (Key.Group == 0) return Put(Options, Value);
                     // The first chosen button of a group; none chosen leaves the option.
                     const std::uint32_t Bit = 1u << Key.Group;
                     // For a group 2 whose keys read false, true, true, the first is skipped, the
                     // second sets bit 4 and is put, and the third finds the bit set and is
                     // skipped. Group numbers must stay below 32 for the shift.
                     if (!Value || (ChosenGroups & Bit) != 0) return;
                     ChosenGroups |= Bit;
                     Put(Options, true);
                   },
                   [&](void (*Put)(TJobOptions&, int)) { Put(Options, FieldOf<int>(S, Key)); },
                   [&](void (*Put)(TJobOptions&, float)) {
                     Put(Options, ParseUserFloat(FieldOf<std::string>(S, Key), Separator));
                   },
                   [&](void (*Put)(TJobOptions&, const std::string&)) {
                     Put(Options, FieldOf<std::string>(S, Key));
                   },
               },
               Key.Job.Put);
  }
}

void CopySettingsToConverter(const TSettings& S, TDocumentMode Mode, const std::string& PDFFile,
                             TPostScriptToPDF& c) {
  // The preset first: what the settings leave (a quality the filter does not
  // use, a colour strategy with no button chosen) keeps the preset's value.
  c.SetOptimizeFor(static_cast<TOptimizeFor>(std::max(0, S.Configuration)));
  // The settings go into a copy: a threshold that does not parse throws before SetOptions, so the
  // converter never receives a half-filled record, though the preset is already set.
  TJobOptions Options = c.Options();
  ApplySettingsToJobOptions(S, Options);
  c.SetOptions(Options);

  c.SetGhostScriptPath(S.GhostDir);
  c.SetExecuteViewer(S.Execute);
  // True at most for an Office document, and ConvertInput then sets it back to false after this
  // call, since the job's folder takes the file with it.
  c.SetDeletePSFile(S.DeletePS && Mode != TDocumentMode::dmPostScript);
  c.SetPDFFileName(PDFFile);
}

void PrepareConverter(TPostScriptToPDF& Converter, platform::IRegistry* Registry) {
  Converter.SetAutoPDFName(false);
  Converter.SetGhostScriptDll(kGhostscriptLibrary);
  Converter.SetGhostScriptExe("gs");
  Converter.SetExecuteViewer(false);
  // Changes a copy of the present options, so those not named here keep their values.
  TJobOptions Options = Converter.Options();
  Options.OverPrintMode = TOverPrintMode::opmFull;
  Options.StartPage = 0;
  Options.EndPage = 0;
  Options.Color.ZIPQuality = Options.Gray.ZIPQuality = TZIPQuality::zip4Bit;
  Options.Color.DownsampleTreshold = Options.Gray.DownsampleTreshold =
      Options.Mono.DownsampleTreshold = 1.5f;
  Converter.SetOptions(Options);  // Custom
  if (Registry) Converter.SetRegistry(Registry);
}

}  // namespace pq
