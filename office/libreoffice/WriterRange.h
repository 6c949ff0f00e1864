// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Word's ranges on a Writer text: a range of positions, a place the suite
// gave (a bookmark), a text of its own (a field's code), or the selection.
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/OfficeObjects.h"
#include "office/libreoffice/WriterModel.h"

namespace pq::lo {

template <class T>
T Call(const TRemote& Remote, const char* What, const std::function<T()>& F) {
  T result{};
  Remote(What, [&] { result = F(); });
  return result;
}

std::unique_ptr<IWordRange> TextRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                      Reference<css::text::XText> Text, std::int32_t Start,
                                      std::int32_t End);
// Counts its positions when first asked.
std::unique_ptr<IWordRange> SuiteRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                       Reference<css::text::XTextRange> Place);
// Reads and writes only its own text; OnSet hears of each change.
std::unique_ptr<IWordRange> DetachedRange(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                          std::string Text,
                                          std::function<void(const std::string&)> OnSet);
// The view cursor.
std::unique_ptr<IWordRange> SelectionRange(TRemote Remote, std::shared_ptr<TWriterModel> Model);

}  // namespace pq::lo
