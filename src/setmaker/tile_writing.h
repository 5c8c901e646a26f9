// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Writing a new set's files into a run's work folder.

#include "setmaker/library_transaction.h"
#include "setmaker/make_set.h"

#include <QImage>
#include <QString>

#include <optional>

namespace slydra::makeset {

// Writes the new set's files into `work` and marks them complete.
std::optional<QString> writeNewFiles(const QString& name, const QImage& picture,
                                     const WorkFolders& work, const FileOps& ops);

}  // namespace slydra::makeset
