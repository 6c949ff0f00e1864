// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The outline and the link annotations of a PDF, read with `qpdf --json`.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileText.h"
#include "RunProgram.h"

// Turns a PDF into plain values a test can compare: page sizes, links and the outline tree.
// ReadPdfContent runs qpdf, parses its JSON, and walks the pages before the outline; the result
// holds copies and does not depend on the JSON. Flatten lists a tree as pointers into it, so the
// tree must outlive the list. POSIX leaves it to the program to declare environ, which is copied
// for the qpdf run.
extern char** environ;

namespace pq::test {

struct TPdfRect {
  double Llx = 0, Lly = 0, Urx = 0, Ury = 0;
  // Negative sides count as 0; otherwise a rectangle inverted both ways would get a positive area.
  double Area() const { return std::max(0.0, Urx - Llx) * std::max(0.0, Ury - Lly); }
};

// The part of the smaller rectangle's area that the two share (0 to 1).
inline double Overlap(const TPdfRect& A, const TPdfRect& B) {
  const TPdfRect both{std::max(A.Llx, B.Llx), std::max(A.Lly, B.Lly), std::min(A.Urx, B.Urx),
                      std::min(A.Ury, B.Ury)};
  // Rectangles 0,0,10,10 and 5,0,25,10 share 50 of the smaller area 100, giving 0.5. An empty
  // rectangle gives 0 and avoids a division by zero.
  const double smaller = std::min(A.Area(), B.Area());
  return smaller > 0 && both.Urx > both.Llx && both.Ury > both.Lly ? both.Area() / smaller : 0;
}

struct TPdfOutlineItem {
  std::string Title;
  int Page = 0;   // 1-based; 0 when it has no page
  int Count = 0;  // the /Count entry as written (negative: closed)
  std::vector<TPdfOutlineItem> Kids;
};

enum class TPdfLinkKind { URI, Launch, Page, Other };

struct TPdfLink {
  int Page = 0;  // the page the annotation is on
  TPdfRect Rect;
  TPdfLinkKind Kind = TPdfLinkKind::Other;
  std::string Target;  // the URI or file
  // 1-based; stays 0 when the target page is not found.
  int TargetPage = 0;  // for page links
};

struct TPdfPage {
  double Width = 0, Height = 0;
};

struct TPdfContent {
  std::vector<TPdfPage> Pages;
  std::vector<TPdfOutlineItem> Outline;
  std::vector<TPdfLink> Links;
};

namespace pdfdetail {

using nlohmann::json;

inline std::string Text(const json& V) {
  if (!V.is_string()) return {};
  std::string s = V.get<std::string>();
  // qpdf marks strings with u: (text) or b: (hex digits, left undecoded here), and names with a
  // slash. Testing the prefix first keeps a path whole: u:/tmp/a gives /tmp/a, while /Link gives
  // Link.
  if (s.rfind("u:", 0) == 0 || s.rfind("b:", 0) == 0) return s.substr(2);
  if (!s.empty() && s[0] == '/') return s.substr(1);
  return s;
}

inline double Number(const json& V) { return V.is_number() ? V.get<double>() : 0; }

}  // namespace pdfdetail

// Reads Pdf; Scratch is a folder for qpdf's output. Throws when qpdf fails.
inline TPdfContent ReadPdfContent(const std::string& Pdf, const std::filesystem::path& Scratch) {
  using pdfdetail::json;
  // The names are fixed, so two reads must not use one Scratch folder at the same time.
  const auto out = Scratch / "qpdf.json", err = Scratch / "qpdf.err";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const int rc = RunProgram({"/usr/bin/qpdf", "--json", Pdf}, env, out, err);
  // qpdf exits with 3 when it only had warnings; its output is still usable.
  if (rc != 0 && rc != 3) throw std::runtime_error("qpdf failed: " + ReadAll(err));
  const json doc = json::parse(ReadAll(out));
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  const json& objects = doc["qpdf"][1];
  // Follows one reference, such as 5 0 R, to its value under obj:5 0 R; anything else comes back
  // as it is. The result refers into the document or to the argument itself, so the argument must
  // stay alive.
  auto object = [&](const json& Ref) -> const json& {
    static const json none;
    if (Ref.is_string()) {
      auto it = objects.find("obj:" + Ref.get<std::string>());
      if (it != objects.end() && it->contains("value")) return (*it)["value"];
    }
    return Ref.is_null() ? none : Ref;
  };

  TPdfContent c;
  // Filled completely before the links are read, because a link may point to a later page. An
  // unknown reference looks up as 0.
  std::map<std::string, int> pageOf;
  for (const json& p : doc["pages"])
    pageOf[p["object"].get<std::string>()] = p["pageposfrom1"].get<int>();
  for (const json& p : doc["pages"]) {
    const std::string ref = p["object"].get<std::string>();
    const json& dict = object(p["object"]);
    json box = dict.contains("/MediaBox") ? object(dict["/MediaBox"]) : json::array({0, 0, 0, 0});
    // A box need not start at 0: 10,10,605,852 gives 595 by 842.
    c.Pages.push_back({pdfdetail::Number(box[2]) - pdfdetail::Number(box[0]),
                       pdfdetail::Number(box[3]) - pdfdetail::Number(box[1])});
    if (!dict.contains("/Annots")) continue;
    for (const json& a : object(dict["/Annots"])) {
      const json& annot = object(a);
      if (pdfdetail::Text(annot.value("/Subtype", json())) != "Link") continue;
      TPdfLink l;
      l.Page = pageOf[ref];
      const json& r = object(annot["/Rect"]);
      // A PDF rectangle may name any two opposite corners; sorting them makes 100,50,20,70 into
      // 20,50,100,70.
      l.Rect = {std::min(pdfdetail::Number(r[0]), pdfdetail::Number(r[2])),
                std::min(pdfdetail::Number(r[1]), pdfdetail::Number(r[3])),
                std::max(pdfdetail::Number(r[0]), pdfdetail::Number(r[2])),
                std::max(pdfdetail::Number(r[1]), pdfdetail::Number(r[3]))};
      json dest = annot.contains("/Dest") ? object(annot["/Dest"]) : json();
      if (annot.contains("/A")) {
        const json& action = object(annot["/A"]);
        const std::string s = pdfdetail::Text(action.value("/S", json()));
        if (s == "URI") {
          l.Kind = TPdfLinkKind::URI;
          l.Target = pdfdetail::Text(object(action["/URI"]));
        } else if (s == "Launch") {
          l.Kind = TPdfLinkKind::Launch;
          const json& file = object(action["/F"]);
          // A file specification is either a plain string or a dictionary with the name under /F.
          l.Target = file.is_object() ? pdfdetail::Text(object(file["/F"])) : pdfdetail::Text(file);
        } else if (s == "GoTo") {
          // Handled below exactly like a direct /Dest.
          dest = object(action["/D"]);
        }
      }
      // Only explicit destinations are arrays; a named one leaves the kind as it was.
      if (dest.is_array() && !dest.empty()) {
        l.Kind = TPdfLinkKind::Page;
        // The first element is a page reference, or a page number counted from 0, so 0 becomes
        // page 1.
        l.TargetPage = dest[0].is_string() ? pageOf[dest[0].get<std::string>()]
                                           : static_cast<int>(pdfdetail::Number(dest[0])) + 1;
      }
      c.Links.push_back(l);
    }
  }
  // qpdf's own outline view gives titles, pages and nesting; /Count from the objects.
  std::function<TPdfOutlineItem(const json&)> item = [&](const json& o) {
    TPdfOutlineItem i;
    i.Title = o.value("title", std::string());
    i.Page = o.value("destpageposfrom1", 0);
    const json& dict = object(o["object"]);
    if (dict.contains("/Count")) i.Count = static_cast<int>(pdfdetail::Number(dict["/Count"]));
    for (const json& k : o["kids"]) i.Kids.push_back(item(k));
    return i;
  };
  for (const json& o : doc["outlines"]) c.Outline.push_back(item(o));
  return c;
}

// The outline's entries in order, each with its depth (1 for the top level).
inline void Flatten(const std::vector<TPdfOutlineItem>& Items, int Depth,
                    std::vector<std::pair<int, const TPdfOutlineItem*>>& Out) {
  for (const TPdfOutlineItem& i : Items) {
    // Parents come before their kids: A with kid B, then C, gives 1 A, 2 B, 1 C.
    Out.emplace_back(Depth, &i);
    Flatten(i.Kids, Depth + 1, Out);
  }
}

}  // namespace pq::test
