// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// File filters for the shared file dialogs.
#include <QString>
#include <QStringList>

namespace pq {

// A filter written "Description|pattern;pattern|..." as Qt's name filters
// ("Description (pattern pattern)").
QStringList QtNameFilters(const QString& Filter);

}  // namespace pq
