// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Notices on the user's desktop (org.freedesktop.Notifications on the session
// bus) through /usr/bin/gdbus, one implementation for the printer and for runs
// started from the desktop. A notice never fails nor holds up a conversion:
// without a bus, gdbus or a notification server nothing is shown.
#include <string>
#include <vector>

namespace pq::platform {

// How long a notice with an action waits for the click at most.
constexpr int kNoticeActionSeconds = 120;

struct TNotice {
  std::string Summary;
  std::string Body;
  // A file offered with an "Open" action (xdg-open) when the server shows
  // actions; empty: none.
  std::string OpenFile;
};

// A text as a GVariant string for gdbus: quoted, quotes and backslashes
// escaped, control characters as blanks.
std::string VariantString(const std::string& Text);

// Shows the notice on the session bus of this process's environment. With an
// OpenFile and a server that offers actions it waits up to
// kNoticeActionSeconds for the click (or the notice's end) and then opens the
// file; for a process of its own (see StartDetached).
void SendNotice(const TNotice& Notice);

// Starts Program with Arguments (without its name) in a session of its own,
// its standard streams on /dev/null, with this process's environment and Extra
// ("NAME=value") in front, and returns at once; nobody waits for it. Safe in a
// process with threads (posix_spawn).
void StartDetached(const std::string& Program, const std::vector<std::string>& Arguments,
                   const std::vector<std::string>& Extra = {});

// A run was started from the desktop (a file manager's "Open with", an
// application's button): none of standard input, output and error is a
// terminal, and a display and a session bus are named in the environment.
bool StartedFromDesktop();

// The file name shown to the user: Home's part as "~".
std::string ShownPath(const std::string& Path, const std::string& Home);

}  // namespace pq::platform
