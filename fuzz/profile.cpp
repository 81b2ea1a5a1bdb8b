// SPDX-License-Identifier: GPL-3.0-or-later
// The profile reader: any file contents. A file it takes must come back the same through the
// program's own writing and reading, and fill the fields without harm; a file it refuses must
// say where.

#include "config/profile.h"
#include "config/fieldrules.h"
#include "config/fields.h"
#include "config/fieldvalues.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ProfileError error;
    const std::optional<Profile> profile = Profile::parse(bytes, QStringLiteral("fuzz"), &error);
    if (!profile) {
        check(!error.reason.isEmpty());
        check(error.line >= 0 && error.line <= bytes.count('\n') + 1);
        return 0;
    }

    // Written by the program and read again: every key reads as it did, and a second writing
    // gives the same bytes.
    const QByteArray written = profile->toUtf8(QStringLiteral("fuzz"));
    const std::optional<Profile> again = Profile::parse(written, QStringLiteral("fuzz"), &error);
    check(again.has_value());
    for (const Profile::Key &key : Profile::keys())
        check(again->value(key.name) == profile->value(key.name));
    check(again->toUtf8(QStringLiteral("fuzz")) == written);

    // With the window's rule run where the window runs it; a switch the file locks stays locked.
    FieldValues fields;
    profile->applyTo(fields, [&fields] { virtualGpsRule(fields); });
    for (const Profile::Key &key : Profile::keys()) {
        if (key.field && Fields::row(*key.field).kind == Fields::Kind::LockableSwitch &&
            profile->value(key.name) == QStringLiteral("locked"))
            check(isModelLocked(fields, *key.field));
    }
    return 0;
}
