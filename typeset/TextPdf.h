// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A plain text job set into PDF pages: real fonts (the system's monospaced one,
// with fontconfig's fallbacks for scripts it lacks) whose text reads back, as
// Pango and cairo embed them with their Unicode.
#include <istream>
#include <string>

namespace pq {

struct TTextPage {
  double Width = 595, Height = 842;  // points: A4
  double Margin = 56.7;              // on every side: 2 cm
  double FontSize = 10;
};

// Sets Text on pages: each line of it wraps at the margin, a form feed starts
// a new page, a text whose first 64 KiB are no UTF-8 is read as ISO 8859-1
// (else bytes that are no UTF-8 show as U+FFFD), a backspace strikes the
// character before it out (as formatted manual pages do). Throws
// std::runtime_error naming PdfFile when it cannot be written.
void WriteTextAsPdf(const std::string& Text, const std::string& PdfFile,
                    const TTextPage& Page = {});
// The same, read from a stream as it goes.
void WriteTextAsPdf(std::istream& Text, const std::string& PdfFile, const TTextPage& Page = {});

}  // namespace pq
