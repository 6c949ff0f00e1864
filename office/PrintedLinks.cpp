// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/PrintedLinks.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "office/PdfReplace.h"

namespace pq {

namespace {

namespace fs = std::filesystem;

// Turns file addresses in a printed PDF's link annotations into links that still work once the PDF
// moves. KeepPrintedLinksInDocument walks the annotations of each page and passes the address of
// each URI link to ClassifyPrintedLink, which compares decoded, normalized paths as text without
// looking at the disk. A place in the document then goes through Destination to find its page, a
// file beside the document gets an encoded relative address, and other addresses stay. The edits
// change the PDF in memory through qpdf's shared object handles, and ReplacePdf writes them out
// once at the end.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Works byte by byte, so "a%20b" gives "a b". A percent sign without two hex digits after it is
// copied as it stands: "5%" and "%zz" come back unchanged.
std::string Decoded(const std::string& Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '%' && i + 2 < Text.size() && HexDigit(Text[i + 1]) >= 0 &&
        HexDigit(Text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(Text[i + 1]) * 16 + HexDigit(Text[i + 2]));
      i += 2;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// A relative path as a relative URI reference; ':' too is escaped, so that no
// first segment reads as a scheme.
std::string Encoded(const std::string& Path) {
  // '%', '#' and '?' are absent here and so get escaped: a file named "a#1.txt" becomes
  // "a%231.txt", and its '#' cannot pass for the start of a fragment.
  static const char kKept[] = "-._~/!$&'()*+,;=@";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : Path) {
    // Bytes from 0x80 up would be negative in a signed char and break both isalnum and the kHex
    // index. Each byte of a UTF-8 character is escaped by itself, so "é" becomes "%C3%A9".
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 0x80) {
      out += c;
    } else if (std::string_view(kKept).find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Only Text is lowered, so Start must be given in lower case.
bool StartsWithNoCase(const std::string& Text, const std::string& Start) {
  if (Text.size() < Start.size()) return false;
  for (std::size_t i = 0; i < Start.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(Text[i])) != Start[i]) return false;
  return true;
}

// The path of a local file: URI ("file:///p", "file://localhost/p", "file:/p").
std::optional<std::string> LocalFilePath(const std::string& Address) {
  if (!StartsWithNoCase(Address, "file:")) return std::nullopt;
  std::string rest = Address.substr(5);
  if (rest.rfind("//", 0) == 0) {
    // The search starts behind the two slashes: "//localhost/p" has its slash at 11, which gives
    // the host "localhost" and the path "/p"; "///p" has it at 2, which gives an empty host.
    const std::size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return std::nullopt;
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && !StartsWithNoCase(host, "localhost")) return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  return rest;
}

// The page a fragment of the document names in Pdf, or nothing.
std::optional<QPDFObjectHandle> Destination(QPDF& Pdf, const std::vector<QPDFObjectHandle>& Pages,
                                            const std::vector<std::string>& PageNames,
                                            const std::string& Fragment) {
  auto pageLink = [&](std::size_t Index) {
    return QPDFObjectHandle::newArray({Pages[Index], QPDFObjectHandle::newName("/Fit")});
  };
  auto explicitDest = [](QPDFObjectHandle Dest) -> std::optional<QPDFObjectHandle> {
    // A named destination may be the array itself or a dictionary that holds it under /D.
    if (Dest.isDictionary()) Dest = Dest.getKey("/D");
    if (Dest.isArray() && Dest.getArrayNItems() > 0) return Dest;
    return std::nullopt;
  };
  // No place named (the suite drops some names it cannot resolve): no page.
  if (Fragment.empty()) return std::nullopt;
  QPDFObjectHandle root = Pdf.getRoot();
  QPDFObjectHandle names = root.getKey("/Names");
  // The name tree is asked first, then the older /Dests dictionary of the catalog, and PageNames
  // last. A name whose value holds no usable array falls through to the next source.
  if (names.isDictionary() && names.getKey("/Dests").isDictionary()) {
    QPDFNameTreeObjectHelper tree(names.getKey("/Dests"), Pdf);
    QPDFObjectHandle value;
    if (tree.findObject(Fragment, value))
      if (auto d = explicitDest(value)) return d;
  }
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary() && dests.hasKey("/" + Fragment))
    if (auto d = explicitDest(dests.getKey("/" + Fragment))) return d;
  // Unnamed pages ("") never match, since an empty Fragment has returned above.
  for (std::size_t i = 0; i < PageNames.size() && i < Pages.size(); ++i)
    if (PageNames[i] == Fragment) return pageLink(i);
  return std::nullopt;
}

}  // namespace

TPrintedLink ClassifyPrintedLink(const std::string& Uri, const std::string& DocumentFile,
                                 const std::string& CopyFile) {
  using TKind = TPrintedLink::TKind;
  if (!Uri.empty() && Uri[0] == '#') return {TKind::lkInDocument, Decoded(Uri.substr(1))};
  const std::optional<std::string> local = LocalFilePath(Uri);
  if (!local) return {};
  const std::size_t hash = local->find('#');
  const std::string fragment = hash == std::string::npos ? "" : local->substr(hash);
  // The address is split at '#' before decoding, so an escaped "%23" stays part of the file name.
  // Without a '#', hash is npos and substr takes the whole path.
  const fs::path target = fs::path(Decoded(local->substr(0, hash))).lexically_normal();
  const auto is = [&](const std::string& File) {
    return !File.empty() && target == fs::path(File).lexically_normal();
  };
  if (is(DocumentFile) || is(CopyFile))
    return {TKind::lkInDocument, Decoded(fragment.substr(fragment.empty() ? 0 : 1))};
  if (DocumentFile.empty()) return {};
  const fs::path document = fs::path(DocumentFile).lexically_normal();
  const fs::path folder = document.parent_path();
  const fs::path relative = target.lexically_relative(folder);
  // For a document in /home/ann/talks, /home/ann/x.pdf comes out as "../x.pdf" and keeps its
  // address; only targets in or below the folder become relative.
  if (relative.empty() || *relative.begin() == "..") return {};
  if (relative == ".") return {TKind::lkRelative, "./" + fragment};
  // The fragment still has its '#' and its original escapes, so it is appended as it is; encoding
  // it again would turn "%20" into "%2520".
  return {TKind::lkRelative, Encoded(relative.generic_string()) + fragment};
}

void KeepPrintedLinksInDocument(const std::string& PdfFile, const std::string& DocumentFile,
                                const std::vector<std::string>& PageNames,
                                const std::string& CopyFile) {
  QPDF pdf;
  try {
    pdf.setSuppressWarnings(true);
    pdf.processFile(PdfFile.c_str());
    std::vector<QPDFObjectHandle> pages;
    for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(pdf).getAllPages())
      pages.push_back(p.getObjectHandle());
    bool changed = false;
    for (QPDFObjectHandle& page : pages) {
      QPDFObjectHandle annots = page.getKey("/Annots");
      if (!annots.isArray()) continue;
      // Runs backwards because eraseItem moves the later items down; going forwards, the
      // annotation after an erased one would be skipped.
      for (int i = annots.getArrayNItems() - 1; i >= 0; --i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Link")) continue;
        QPDFObjectHandle action = annot.getKey("/A");
        if (!action.isDictionary() || !action.getKey("/S").isNameAndEquals("/URI") ||
            !action.getKey("/URI").isString())
          continue;
        const TPrintedLink link =
            ClassifyPrintedLink(action.getKey("/URI").getStringValue(), DocumentFile, CopyFile);
        if (link.Kind == TPrintedLink::TKind::lkKeep) continue;
        changed = true;
        if (link.Kind == TPrintedLink::TKind::lkRelative) {
          // A fresh action: the suite may share one among several links.
          QPDFObjectHandle uri = action.shallowCopy();
          uri.replaceKey("/URI", QPDFObjectHandle::newString(link.Target));
          annot.replaceKey("/A", uri);
        } else if (auto dest = Destination(pdf, pages, PageNames, link.Target)) {
          // A link annotation may not have both an action and a /Dest, so the action goes first.
          annot.removeKey("/A");
          annot.replaceKey("/Dest", *dest);
        } else {
          // With no page to point to, keeping the link would leave the document's file address in
          // the PDF. Only the clickable area goes; the page content stays.
          annots.eraseItem(i);
        }
      }
    }
    if (!changed) return;
  } catch (const std::exception& e) {
    throw std::runtime_error("Cannot read the printed file " + PdfFile + ": " + e.what());
  }
  // Outside the try block, so that a failed write keeps its own message and is not reported as a
  // failed read.
  ReplacePdf(pdf, PdfFile);
}

}  // namespace pq
