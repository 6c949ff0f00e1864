// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/FileFilters.h"

namespace pq {

// Splits the filter at "|" and turns each description and pattern pair into one Qt entry, so "Text
// (*.txt)|*.txt; *.log" gives "Text (*.txt *.log)".
QStringList QtNameFilters(const QString& Filter) {
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  QStringList Result;
  // An unpaired last part is dropped, and an empty string gives an empty list.
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    QString Description = Parts[I].trimmed();
    QStringList Patterns = Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& Pattern : Patterns) {
      Pattern = Pattern.trimmed();
      // To Qt "*.*" matches only names with a dot.
      if (Pattern == QLatin1String("*.*")) Pattern = QStringLiteral("*");
    }
    // Qt reads the patterns from the description's last parentheses.
    const int Open = Description.lastIndexOf(QLatin1Char('('));
    if (Open >= 0 && Description.endsWith(QLatin1Char(')'))) Description.truncate(Open);
    Result << Description.trimmed() + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return Result;
}

}  // namespace pq
