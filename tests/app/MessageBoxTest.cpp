// SPDX-License-Identifier: AGPL-3.0-or-later
// Message boxes: the unattended rule, scripted answers, and the error box for what
// escapes a handler.
#include <QPushButton>

#include <stdexcept>

#include "tests/app/WindowTestSupport.h"

namespace pq::test {
namespace {

// Checks what the message box functions answer, write and pass on when no user is there: under the
// unattended flag, on the offscreen platform, and with a hook that supplies answers. Hook and flag
// outlive a test, so each one declares a THookReset first; its destructor clears both even when an
// ASSERT leaves early.
struct THookReset {
  ~THookReset() {
    SetMessageBoxHook({});
    SetUnattended(false);
  }
};

TEST(MessageBoxes, UnattendedWritesToStderrAndTakesTheDefault) {
  THookReset Reset;
  SetUnattended(true);
  ASSERT_TRUE(MessageBoxesSuppressed());
  testing::internal::CaptureStderr();
  // The default passed as third argument comes back; the next call passes none and gets maYes.
  EXPECT_EQ(AskYesNo(nullptr, QStringLiteral("Overwrite it?"), TMsgAnswer::maNo), TMsgAnswer::maNo);
  EXPECT_EQ(AskYesNoCancel(nullptr, QStringLiteral("Save changes to x?")), TMsgAnswer::maYes);
  // The paper warning: nobody to answer means Ignore, so the PDF is still made.
  EXPECT_EQ(AskOKCancelIgnore(nullptr, QStringLiteral("The default paper size")),
            TMsgAnswer::maIgnore);
  ShowErrorBox(nullptr, QStringLiteral("Could not find file to convert:\n\rx.ps"));
  const std::string Err = testing::internal::GetCapturedStderr();
  EXPECT_NE(Err.find("Overwrite it?\n"), std::string::npos);
  EXPECT_NE(Err.find("Save changes to x?\n"), std::string::npos);
  EXPECT_NE(Err.find("The default paper size\n"), std::string::npos);
  // The text arrives unaltered, its own "\n\r" included, with one newline added.
  EXPECT_NE(Err.find("Could not find file to convert:\n\rx.ps\n"), std::string::npos);
}

TEST(MessageBoxes, OffscreenIsTreatedAsNoDisplay) {
  THookReset Reset;
  // The tests run on the offscreen platform, where nothing may block either.
  EXPECT_TRUE(MessageBoxesSuppressed());
  testing::internal::CaptureStderr();
  EXPECT_EQ(AskYesNo(nullptr, QStringLiteral("Q")), TMsgAnswer::maYes);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Q\n");
}

TEST(MessageBoxes, HookAnswersInsteadOfTheUser) {
  THookReset Reset;
  std::vector<std::pair<TMsgKind, QString>> Asked;
  SetMessageBoxHook([&](TMsgKind Kind, const QString& Text) {
    Asked.emplace_back(Kind, Text);
    return TMsgAnswer::maCancel;
  });
  testing::internal::CaptureStderr();
  // Unattended, this question gives maYes, so maCancel can only be the hook's answer.
  EXPECT_EQ(AskYesNoCancel(nullptr, QStringLiteral("Save?")), TMsgAnswer::maCancel);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].first, TMsgKind::mkYesNoCancel);
  EXPECT_EQ(Asked[0].second, QStringLiteral("Save?"));
}

TEST(MessageBoxes, WhatEscapesAHandlerIsShownAsAnErrorBox) {
  THookReset Reset;
  std::vector<std::pair<TMsgKind, QString>> Shown;
  SetMessageBoxHook([&](TMsgKind Kind, const QString& Text) {
    Shown.emplace_back(Kind, Text);
    return TMsgAnswer::maOK;
  });
  TWindow W;
  QPushButton Button;
  // Guarded catches the exception inside the slot, as Qt does not support exceptions passing
  // through a signal's emission. The exception's text becomes the box's text.
  QObject::connect(&Button, &QPushButton::clicked, W.Main.get(), Guarded(W.Main.get(), [] {
    throw std::runtime_error("Lost connection to Word!");
  }));
  testing::internal::CaptureStderr();
  Button.click();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].first, TMsgKind::mkError);
  EXPECT_EQ(Shown[0].second, QStringLiteral("Lost connection to Word!"));
}

}  // namespace
}  // namespace pq::test
