#pragma once
// The current user's registry values live in an INI file of the user's
// ($XDG_CONFIG_HOME, else $HOME/.config, then "Pelmora/registry.ini"), one section per key
// path, named exactly as the key ("Control Panel\International\"). A value is kept as
// given, blanks included.

#include <QString>

namespace platform {

QString RegistryFileName();

// Creates the file, its folder and the key when missing; false when it cannot be written.
bool WriteRegistryString(const QString& keyPath, const QString& name, const QString& value);

} // namespace platform
