// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Application-wide events the main window listens to: activation of the
// application (one of its windows becomes active after another program had focus).
#include <QObject>

namespace pq {

class TApplicationEvents : public QObject {
  Q_OBJECT

 public:
  explicit TApplicationEvents(QObject* Parent = nullptr);

 signals:
  void OnActivate();
};

}  // namespace pq
