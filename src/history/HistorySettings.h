// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Zentrova developers
#pragma once
#include <QString>

#include <cstddef>
#include <string_view>

namespace zentrova {

class Settings;

// The history archive's settings, section [HISTORY] of the settings file.
struct HistorySettings {
    // "Database": empty for the default SQLite file, else an SQLite file's
    // path or a server's "postgresql://USER@HOST:PORT/DATABASE". A password
    // is not kept here (the file is readable by others): libpq takes it from
    // ~/.pgpass or $PGPASSFILE, $PGPASSWORD or a service of pg_service.conf.
    QString database;
    // "AddAfterReceive": every download is added to the archive once it is received.
    bool addAfterReceive = false;
    bool operator==(const HistorySettings&) const = default;
};

// Where the password of a server address "postgresql://USER:PASSWORD@HOST..."
// (or "postgres://") lies in `address`: its first byte and length. Length 0
// when the address names no password or is no server address.
struct PasswordSpan {
    size_t at = 0, length = 0;
};
PasswordSpan passwordSpan(std::string_view address);
PasswordSpan passwordSpan(const QString& address);

// `address` with a password shown as "***", for every message and window.
QString maskedArchiveAddress(const QString& address);
// `address` without its password (and the ":" before it).
QString archiveAddressWithoutPassword(const QString& address);

// The password file libpq reads: $PGPASSFILE, else ~/.pgpass.
QString passwordFilePath();
// Puts the line "host:port:database:user:password" for the server into the
// password file: a line for the same host, port, database and user is
// replaced, every other line is kept. The file is made readable by its owner
// only (mode 600), as libpq wants it. False with the reason when it cannot be
// written.
bool storeArchivePassword(const QString& host, int port, const QString& database, const QString& user,
                          const QString& password, QString* error);

HistorySettings loadHistorySettings(const Settings& settings);
void saveHistorySettings(const Settings& settings, const HistorySettings& history);

} // namespace zentrova
