// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/ApplicationEvents.h"

#include <QGuiApplication>

namespace pq {

TApplicationEvents::TApplicationEvents(QObject* Parent) : QObject(Parent) {
  setObjectName(QStringLiteral("ApplicationEvents1"));
  // With no QGuiApplication instance the cast gives null and OnActivate is not wired.
  if (auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(App, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState State) {
              if (State == Qt::ApplicationActive) emit OnActivate();
            });
  }
}

}  // namespace pq
