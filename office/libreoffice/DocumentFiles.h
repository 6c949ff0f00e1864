// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite's documents as files: which ones our programs loaded, a copy the
// file has overtaken, a file read only as plain text, one behind a password.
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

#include "office/libreoffice/UnoSession.h"

namespace pq::lo {

// The frames of the documents our programs load are named after the process.
inline constexpr char kFramePrefix[] = "pelquin-job-";

// A document one of our programs loaded and left open when it died.
bool Leftover(const Reference<css::lang::XComponent>& Document);

// Closes Document, whatever it says; one the user closed already is let be.
void Close(const Reference<css::lang::XComponent>& Document);

// Text files, which LibreOffice reads as text by right.
bool PlainTextKind(const std::string& Path);

// LibreOffice falls back to its plain-text import for a file it cannot detect
// (a damaged .docx, say), which would print the file's bytes as text.
bool ReadAsPlainTextOnly(const Reference<css::lang::XComponent>& Document, const std::string& Path);

// An open document without changes of its own whose file was written after
// it was loaded (LibreOffice's lock file beside it tells when).
bool Stale(const Reference<css::lang::XComponent>& Document, const std::string& Path);

// Reads the document's file again in its own window, as File > Reload does;
// the new model takes the old one's place.
Reference<css::lang::XComponent> Reload(const Reference<css::uno::XComponentContext>& Context,
                                        const Reference<css::lang::XComponent>& Document);

// Only after a load that failed: loading again with questions answered tells
// a document protected by a password from one that cannot be read at all.
bool AsksForPassword(const Reference<css::frame::XComponentLoader>& Loader, const OUString& Url);

}  // namespace pq::lo
