// SPDX-License-Identifier: AGPL-3.0-or-later
// A notification server for tests on a private session bus: it offers actions,
// and clicks the "open" action of every notice that has one a moment after
// showing it. Says "ready" on standard output once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

class TNoticeServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public slots:
  QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
  uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
              const QStringList& Actions, const QVariantMap&, int) {
    const uint Id = ++FLast;
    if (Actions.contains(QStringLiteral("open")))
      QTimer::singleShot(300, this, [this, Id] { emit ActionInvoked(Id, QStringLiteral("open")); });
    return Id;
  }

 signals:
  void ActionInvoked(uint Id, const QString& Key);
  void NotificationClosed(uint Id, uint Reason);

 private:
  uint FLast = 0;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TNoticeServer server;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
    return 1;
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}

#include "FakeNoticeServer.moc"
