// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/exitstatus.h"
#include "config/profile.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a profile holds that is taken otherwise than it reads: texts longer than their boxes
// (sent whole), and keys that name no field (kept, but they set nothing).
void tellNotes(const QList<ProfileError> &warnings, const QString &path = {},
               const QStringList &unknownKeys = {});

// Whether the profile can be saved to path (stdout when empty or "-"), known before anything
// else is done: a read whose file then fails has cost a restart of the tracker. When it cannot,
// says why and gives FileProblem. An existing file is replaced only when asked to, as the
// window's save dialog asks.
Status checkOutput(const QString &path, bool replace);

// What a write changes on a tracker that holds before, said before anything is sent: each
// setting, or that it changes nothing.
void tellChanges(const Profile &before, const Profile &after);

// A profile to a file, or to stdout when none is named.
Status output(const Profile &profile, const QString &path);
